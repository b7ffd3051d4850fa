// The I/O parameter record: readers fill it, writers take their options from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Imgdefs.h"

class TStream;
class TImageBoxIO;

enum TIOTIFFCompression : uint8_t {
  ioTIFF_UNCOMPRESSED,
  ioTIFF_CCITT1D,
  ioTIFF_G3FAX1D,
  ioTIFF_G3FAX2D,
  ioTIFF_G4FAX,
  ioTIFF_LZW,
  ioTIFF_OLDJPEG,
  ioTIFF_JPEG,
  ioTIFF_PACKBITS
};
enum TIOTIFFPhotometInterpret : uint8_t {
  ioTIFF_WHITEISZERO,
  ioTIFF_BLACKISZERO,
  ioTIFF_RGB,
  ioTIFF_RGBPALETTE,
  ioTIFF_TRANSPMASK,
  ioTIFF_CMYK,
  ioTIFF_YCBCR,
  ioTIFF_CIELAB
};
enum TIOJPEGColorspace : uint8_t { ioJPEG_RGB, ioJPEG_GRAYLEV };
enum TIOJPEGDctMethod : uint8_t { ioJPEG_ISLOW, ioJPEG_IFAST, ioJPEG_FLOAT };
enum TIOBMPVersion : uint8_t { ioBMP_BM, ioBMP_BM3, ioBMP_BMOS2V1, ioBMP_BMOS2V2 };
enum TIOBMPCompression : uint8_t { ioBMP_UNCOMPRESSED, ioBMP_RLE };
enum TIOPCXCompression : uint8_t { ioPCX_UNCOMPRESSED, ioPCX_RLE };

// TIFF LZW strip decoder. With `state` empty it starts a strip at `data`
// (`dataSize` bytes) and returns its first row; with `state` set it returns
// the next row of `bytesPerRow` bytes; with `data` null it releases the
// state. The row stays valid until the next call.
using TTIFFLZWDecompFunc = const uint8_t* (*)(const uint8_t* data, size_t dataSize, int32_t bytesPerRow,
                                              void*& state);
// GIF decoder: reads the code-size byte and the sub-blocks of one image and
// fills `pixels` (width * height indices, top row first).
using TGIFLZWDecompFunc = void (*)(TStream& stream, int32_t width, int32_t height, bool interlaced,
                                   uint8_t* pixels);
// GIF encoder: writes the code-size byte, the sub-blocks and the terminator.
using TGIFLZWCompFunc = void (*)(TStream& stream, int32_t width, int32_t height, bool interlaced,
                                 const uint8_t* pixels, int32_t bitsPerPixel);

// Process-wide codec hooks: empty, and never filled (the application
// installs the coders into its own parameter record instead).
extern TTIFFLZWDecompFunc DefTIFF_LZWDECOMPFUNC;
extern TGIFLZWDecompFunc DefGIF_LZWDECOMPFUNC;
extern TGIFLZWCompFunc DefGIF_LZWCOMPFUNC;

// Screen resolution used when a file gives none; set once at start-up.
extern int32_t gSystemDPIX;
extern int32_t gSystemDPIY;

class TIOParamsVals {
 public:
  explicit TIOParamsVals(TImageBoxIO* io = nullptr);
  TIOParamsVals(const TIOParamsVals& other) { Assign(other); }
  TIOParamsVals& operator=(const TIOParamsVals& other) {
    Assign(other);
    return *this;
  }

  void SetDefaultParams();
  // Every field but IO; ColorMap is duplicated.
  void Assign(const TIOParamsVals& source);

  TImageBoxIO* IO = nullptr;
  int32_t BitsPerSample = 8;
  int32_t SamplesPerPixel = 3;
  int32_t DpiX = 0;
  int32_t DpiY = 0;
  TIOTIFFCompression TIFF_Compression = ioTIFF_UNCOMPRESSED;
  int32_t TIFF_ImageIndex = 0;
  TIOTIFFPhotometInterpret TIFF_PhotometInterpret = ioTIFF_RGB;
  int32_t TIFF_PlanarConf = 1;
  int32_t TIFF_XPos = 0;
  int32_t TIFF_YPos = 0;
  std::string TIFF_DocumentName;
  std::string TIFF_ImageDescription;
  std::string TIFF_PageName;
  int32_t TIFF_PageNumber = 0;
  int32_t TIFF_PageCount = 0;
  TTIFFLZWDecompFunc TIFF_LZWDecompress = nullptr;
  std::string GIF_Version = "GIF89a";
  int32_t GIF_ImageIndex = 0;
  int32_t GIF_XPos = 0;
  int32_t GIF_YPos = 0;
  int32_t GIF_DelayTime = 0;
  bool GIF_FlagTranspColor = false;
  TRGB GIF_TranspColor{};
  bool GIF_Interlaced = false;
  int32_t GIF_WinWidth = 0;
  int32_t GIF_WinHeight = 0;
  TRGB GIF_Background{};
  int32_t GIF_Ratio = 0;
  TGIFLZWDecompFunc GIF_LZWDecompress = nullptr;
  TGIFLZWCompFunc GIF_LZWCompress = nullptr;
  TIOJPEGColorspace JPEG_ColorSpace = ioJPEG_RGB;
  int32_t JPEG_Quality = 50;
  TIOJPEGDctMethod JPEG_DCTMethod = ioJPEG_ISLOW;
  bool JPEG_OptimalHuffman = false;
  int32_t JPEG_Smooth = 0;
  bool JPEG_Progressive = false;
  int32_t PCX_Version = 5;
  TIOPCXCompression PCX_Compression = ioPCX_RLE;
  TIOBMPVersion BMP_Version = ioBMP_BM3;
  TIOBMPCompression BMP_Compression = ioBMP_UNCOMPRESSED;
  int32_t ICO_Width = 16;
  int32_t ICO_Height = 16;
  int32_t CUR_Width = 16;
  int32_t CUR_Height = 16;
  std::string FileName;
  int32_t Width = 0;
  int32_t Height = 0;
  // Palette read or written; ColorMapCount entries.
  std::vector<TRGB> ColorMap;
  int32_t ColorMapCount = 0;

  void SetColorMap(const TRGB* colors, int32_t count) {
    ColorMap.assign(colors, colors + count);
    ColorMapCount = count;
  }
  void FreeColorMap() {
    ColorMap.clear();
    ColorMapCount = 0;
  }
};
