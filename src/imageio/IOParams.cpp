#include "IOParams.h"

#include "Imageboxio.h"

TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC = nullptr;
TGIFLZWDecompFunc DefGIF_LZWDECOMPFUNC = nullptr;
TGIFLZWCompFunc DefGIF_LZWCOMPFUNC = nullptr;

int32_t gSystemDPIX = 96;
int32_t gSystemDPIY = 96;

TIOParamsVals::TIOParamsVals(TImageBoxIO* io) : IO(io) { SetDefaultParams(); }

void TIOParamsVals::SetDefaultParams() {
  FreeColorMap();
  FileName.clear();
  BitsPerSample = 8;
  SamplesPerPixel = 3;
  if (IO) IO->DefaultResolution(DpiX, DpiY);
  TIFF_Compression = ioTIFF_UNCOMPRESSED;
  TIFF_ImageIndex = 0;
  TIFF_PhotometInterpret = ioTIFF_RGB;
  TIFF_PlanarConf = 1;
  TIFF_XPos = 0;
  TIFF_YPos = 0;
  TIFF_DocumentName.clear();
  TIFF_ImageDescription.clear();
  TIFF_PageName.clear();
  TIFF_PageNumber = 0;
  TIFF_PageCount = 0;
  TIFF_LZWDecompress = DefTIFF_LZWDECOMPFUNC;
  GIF_Version = "GIF89a";
  GIF_ImageIndex = 0;
  GIF_XPos = 0;
  GIF_YPos = 0;
  GIF_DelayTime = 0;
  GIF_FlagTranspColor = false;
  GIF_TranspColor = TRGB{};
  GIF_Interlaced = false;
  GIF_WinWidth = 0;
  GIF_WinHeight = 0;
  GIF_Background = TRGB{};
  GIF_Ratio = 0;
  GIF_LZWDecompress = DefGIF_LZWDECOMPFUNC;
  GIF_LZWCompress = DefGIF_LZWCOMPFUNC;
  JPEG_ColorSpace = ioJPEG_RGB;
  JPEG_Quality = 50;
  JPEG_DCTMethod = ioJPEG_ISLOW;
  JPEG_OptimalHuffman = false;
  JPEG_Smooth = 0;
  JPEG_Progressive = false;
  PCX_Version = 5;
  PCX_Compression = ioPCX_RLE;
  BMP_Version = ioBMP_BM3;
  BMP_Compression = ioBMP_UNCOMPRESSED;
  ICO_Width = 16;
  ICO_Height = 16;
  CUR_Width = 16;
  CUR_Height = 16;
  Width = 0;
  Height = 0;
  if (IO) IO->DefaultSize(Width, Height);
}

void TIOParamsVals::Assign(const TIOParamsVals& s) {
  if (&s == this) return;
  TImageBoxIO* const keep = IO;
  BitsPerSample = s.BitsPerSample;
  SamplesPerPixel = s.SamplesPerPixel;
  DpiX = s.DpiX;
  DpiY = s.DpiY;
  TIFF_Compression = s.TIFF_Compression;
  TIFF_ImageIndex = s.TIFF_ImageIndex;
  TIFF_PhotometInterpret = s.TIFF_PhotometInterpret;
  TIFF_PlanarConf = s.TIFF_PlanarConf;
  TIFF_XPos = s.TIFF_XPos;
  TIFF_YPos = s.TIFF_YPos;
  TIFF_DocumentName = s.TIFF_DocumentName;
  TIFF_ImageDescription = s.TIFF_ImageDescription;
  TIFF_PageName = s.TIFF_PageName;
  TIFF_PageNumber = s.TIFF_PageNumber;
  TIFF_PageCount = s.TIFF_PageCount;
  TIFF_LZWDecompress = s.TIFF_LZWDecompress;
  GIF_Version = s.GIF_Version;
  GIF_ImageIndex = s.GIF_ImageIndex;
  GIF_XPos = s.GIF_XPos;
  GIF_YPos = s.GIF_YPos;
  GIF_DelayTime = s.GIF_DelayTime;
  GIF_FlagTranspColor = s.GIF_FlagTranspColor;
  GIF_TranspColor = s.GIF_TranspColor;
  GIF_Interlaced = s.GIF_Interlaced;
  GIF_WinWidth = s.GIF_WinWidth;
  GIF_WinHeight = s.GIF_WinHeight;
  GIF_Background = s.GIF_Background;
  GIF_Ratio = s.GIF_Ratio;
  GIF_LZWDecompress = s.GIF_LZWDecompress;
  GIF_LZWCompress = s.GIF_LZWCompress;
  JPEG_ColorSpace = s.JPEG_ColorSpace;
  JPEG_Quality = s.JPEG_Quality;
  JPEG_DCTMethod = s.JPEG_DCTMethod;
  JPEG_OptimalHuffman = s.JPEG_OptimalHuffman;
  JPEG_Smooth = s.JPEG_Smooth;
  JPEG_Progressive = s.JPEG_Progressive;
  PCX_Version = s.PCX_Version;
  PCX_Compression = s.PCX_Compression;
  BMP_Version = s.BMP_Version;
  BMP_Compression = s.BMP_Compression;
  ICO_Width = s.ICO_Width;
  ICO_Height = s.ICO_Height;
  CUR_Width = s.CUR_Width;
  CUR_Height = s.CUR_Height;
  FileName = s.FileName;
  Width = s.Width;
  Height = s.Height;
  ColorMap = s.ColorMap;
  ColorMapCount = s.ColorMapCount;
  IO = keep;
}
