#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "CliCleanup.h"
#include "Batch.h"
#include "CliCommon.h"
#include "JsonText.h"
#include "analysis/Skew.h"

namespace {

std::string Colour(const TRGB& c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.r, c.g, c.b);
  return JsonString(buf);
}

const char* TiffCompressionName(TIOTIFFCompression c) {
  static const char* const names[] = {"ioTIFF_UNCOMPRESSED", "ioTIFF_CCITT1D", "ioTIFF_G3FAX1D",
                                      "ioTIFF_G3FAX2D",      "ioTIFF_G4FAX",   "ioTIFF_LZW",
                                      "ioTIFF_OLDJPEG",      "ioTIFF_JPEG",    "ioTIFF_PACKBITS"};
  return c < std::size(names) ? names[c] : "unknown";
}

const char* PhotometricName(TIOTIFFPhotometInterpret p) {
  static const char* const names[] = {"ioTIFF_WHITEISZERO", "ioTIFF_BLACKISZERO", "ioTIFF_RGB",
                                      "ioTIFF_RGBPALETTE",  "ioTIFF_TRANSPMASK",  "ioTIFF_CMYK",
                                      "ioTIFF_YCBCR",       "ioTIFF_CIELAB"};
  return p < std::size(names) ? names[p] : "unknown";
}

const char* BmpVersionName(TIOBMPVersion v) {
  static const char* const names[] = {"ioBMP_BM", "ioBMP_BM3", "ioBMP_BMOS2V1", "ioBMP_BMOS2V2"};
  return v < std::size(names) ? names[v] : "unknown";
}

}  // namespace

namespace {

// The members of FILE's JSON object: the common keys, then what the
// format's reader filled in.
std::string InfoFields(const TParsedArgs& a, const std::string& file) {
  TCliDocument doc;
  doc.Load(file, int32_t(a.Int("--page", 0)));
  const TIOParamsVals& p = doc.Params();
  const std::string format = FindFileFormat(file);
  std::vector<std::pair<std::string, std::string>> kv = {
      {"format", JsonString(format)},
      {"width", std::to_string(doc.Bitmap().Width())},
      {"height", std::to_string(doc.Bitmap().Height())},
      {"pixelFormat", JsonString(doc.Bitmap().PixelFormat() == TPixelFormat::pf1bit ? "1bit" : "24bit")},
      {"bitsPerSample", std::to_string(p.BitsPerSample)},
      {"samplesPerPixel", std::to_string(p.SamplesPerPixel)},
      {"dpiX", std::to_string(p.DpiX)},
      {"dpiY", std::to_string(p.DpiY)},
      {"colorMapCount", std::to_string(p.ColorMapCount)},
  };
  const auto add = [&](const char* k, std::string v) { kv.emplace_back(k, std::move(v)); };
  const auto flag = [](bool b) { return std::string(b ? "true" : "false"); };
  if (format == "BMP") {
    add("bmpVersion", JsonString(BmpVersionName(p.BMP_Version)));
    add("bmpCompression", JsonString(p.BMP_Compression == ioBMP_RLE ? "ioBMP_RLE" : "ioBMP_UNCOMPRESSED"));
  } else if (format == "PCX") {
    add("pcxVersion", std::to_string(p.PCX_Version));
  } else if (format == "TIF") {
    add("tiffCompression", JsonString(TiffCompressionName(p.TIFF_Compression)));
    add("tiffPhotometric", JsonString(PhotometricName(p.TIFF_PhotometInterpret)));
    add("tiffPlanarConf", std::to_string(p.TIFF_PlanarConf));
    add("tiffImages", std::to_string(EnumTIFFIm(file)));
    add("tiffPageNumber", std::to_string(p.TIFF_PageNumber));
    add("tiffPageCount", std::to_string(p.TIFF_PageCount));
    add("tiffXPos", std::to_string(p.TIFF_XPos));
    add("tiffYPos", std::to_string(p.TIFF_YPos));
    add("tiffDocumentName", JsonString(p.TIFF_DocumentName));
    add("tiffImageDescription", JsonString(p.TIFF_ImageDescription));
    add("tiffPageName", JsonString(p.TIFF_PageName));
  } else if (format == "GIF") {
    add("gifVersion", JsonString(p.GIF_Version));
    add("gifImages", std::to_string(EnumGifIm(file)));
    add("gifInterlaced", flag(p.GIF_Interlaced));
    add("gifWinWidth", std::to_string(p.GIF_WinWidth));
    add("gifWinHeight", std::to_string(p.GIF_WinHeight));
    add("gifXPos", std::to_string(p.GIF_XPos));
    add("gifYPos", std::to_string(p.GIF_YPos));
    add("gifDelayTime", std::to_string(p.GIF_DelayTime));
    add("gifFlagTranspColor", flag(p.GIF_FlagTranspColor));
    add("gifTranspColor", Colour(p.GIF_TranspColor));
    add("gifBackground", Colour(p.GIF_Background));
    add("gifRatio", std::to_string(p.GIF_Ratio));
  } else if (format == "JPG") {
    add("jpegColorSpace", JsonString(p.JPEG_ColorSpace == ioJPEG_GRAYLEV ? "ioJPEG_GRAYLEV" : "ioJPEG_RGB"));
    add("jpegProgressive", flag(p.JPEG_Progressive));
  }
  if (a.Has("--skew")) {
    // The measured angle of the text lines; null when no angle is reliable.
    const TSkew skew = MeasureSkew(doc.Bitmap());
    add("skew", skew.reliable ? FixedTwo(skew.angle) : "null");
    add("skewConfidence", FixedTwo(skew.confidence));
  }
  std::string json;
  for (size_t i = 0; i < kv.size(); ++i) json += (i ? ", " : "") + JsonString(kv[i].first) + ": " + kv[i].second;
  return json;
}

}  // namespace

// One JSON object; with several files (or --jobs) one line per file with
// "file" first.
int CmdInfo(const TArgs& args) {
  return RunCommand([&] {
    const TParsedArgs a = ParseArgs(args, {"--page", "--jobs"}, {"--skew"});
    if (a.positional.empty()) throw EUsage("usage: pagorin-cli info FILE... [--page N] [--skew] [--jobs N]");
    if (IsBatch(a, 1))
      return RunBatch(a.positional, BatchJobs(a), [&](const std::string& file) {
        return TBatchItem{InfoFields(a, file)};
      });
    std::fputs(("{" + InfoFields(a, a.positional[0]) + "}\n").c_str(), stdout);
    return 0;
  });
}
