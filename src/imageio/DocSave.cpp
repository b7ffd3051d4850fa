#include "DocSave.h"

#include "Giflzw.h"
#include "Tiflzw.h"

TDocFormat DocSaveFormat(const std::string& fileName) {
  const std::string ext = LowerFileExtension(fileName);
  if (ext == ".bmp") return TDocFormat::dfBMP;
  if (ext == ".gif") return TDocFormat::dfGIF;
  if (ext == ".pcx") return TDocFormat::dfPCX;
  if (ext == ".jpg") return TDocFormat::dfJPEG;
  if (ext == ".tif") return TDocFormat::dfTIFF;
  return TDocFormat::dfNone;
}

namespace {
// BMP and PCX: palette depths become 8 x 1, deeper ones 8 x 3.
void PaletteOrTrueColour(TIOParamsVals& p, int32_t bpp) {
  if (bpp > 1 && bpp < 24) {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 1;
  } else if (bpp > 24) {
    p.BitsPerSample = 8;
    p.SamplesPerPixel = 3;
  }
}
}  // namespace

void SetDocSaveParams(TIOParamsVals& p, TDocFormat format, int32_t bpp) {
  switch (format) {
    case TDocFormat::dfBMP:
      PaletteOrTrueColour(p, bpp);
      p.BMP_Compression = ioBMP_RLE;
      break;
    case TDocFormat::dfGIF:
      if (bpp > 1) {
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 1;
      }
      p.GIF_Interlaced = false;
      break;
    case TDocFormat::dfPCX:
      PaletteOrTrueColour(p, bpp);
      p.PCX_Compression = ioPCX_RLE;
      break;
    case TDocFormat::dfJPEG:
      p.JPEG_ColorSpace = bpp <= 1 ? ioJPEG_GRAYLEV : ioJPEG_RGB;
      p.JPEG_Quality = 50;
      p.JPEG_Progressive = true;
      break;
    case TDocFormat::dfTIFF:
      if (bpp > 1) {
        p.BitsPerSample = 8;
        p.SamplesPerPixel = 3;
      }
      // A 1-bit page is a fax page: Group 4 keeps it small; colour stays PackBits.
      p.TIFF_Compression = bpp <= 1 ? ioTIFF_G4FAX : ioTIFF_PACKBITS;
      p.TIFF_ImageIndex = 0;
      break;
    case TDocFormat::dfNone: break;
  }
}

void WriteDocument(TImageBoxIO& io, TDocFormat format, const std::string& fileName) {
  switch (format) {
    case TDocFormat::dfBMP: io.SaveToFileBMP(fileName); break;
    case TDocFormat::dfGIF: io.SaveToFileGif(fileName); break;
    case TDocFormat::dfPCX: io.SaveToFilePCX(fileName); break;
    case TDocFormat::dfJPEG: io.SaveToFileJpeg(fileName); break;
    case TDocFormat::dfTIFF: io.SaveToFileTIFF(fileName); break;
    case TDocFormat::dfNone: break;
  }
}

void InstallLZWCoders(TIOParamsVals& params) {
  params.GIF_LZWDecompress = GIFLZWDecompress;
  params.GIF_LZWCompress = GIFLZWCompress;
  params.TIFF_LZWDecompress = TIFFLZWDecompress;
}
