#include <filesystem>
#include <map>
#include <set>
#include <utility>

#include "Batch.h"
#include "CliCleanup.h"
#include "CliCommon.h"
#include "imageio/DocSave.h"
#include "imageio/Giflzw.h"

namespace {

const char kUsage[] =
    "usage: pagorin-cli convert IN OUT [--rotate DEG] [--flip h|v] [--colors N] [--bpp 1|4|8|24]\n"
    "       [--rle|--no-rle] [--compression none|packbits|lzw|mh|g3|g3-2d|g4] [--quality Q]\n"
    "       [--progressive] [--grey] [--page N] [--gif-coder lzw|rle] [--remove-border] [--deskew]\n"
    "   or: pagorin-cli convert IN... --out-dir DIR [--to EXT] [--jobs N] [OPTIONS]";

TIOTIFFCompression TiffCompression(const std::string& name) {
  static const std::map<std::string, TIOTIFFCompression> names = {
      {"none", ioTIFF_UNCOMPRESSED}, {"packbits", ioTIFF_PACKBITS}, {"lzw", ioTIFF_LZW},
      {"mh", ioTIFF_CCITT1D},        {"g3", ioTIFF_G3FAX1D},        {"g3-2d", ioTIFF_G3FAX2D},
      {"g4", ioTIFF_G4FAX}};
  const auto it = names.find(name);
  if (it == names.end()) throw EUsage("unknown --compression " + name);
  return it->second;
}

// --bpp as bits per sample and samples per pixel.
std::pair<int32_t, int32_t> Depth(long bpp) {
  switch (bpp) {
    case 1: return {1, 1};
    case 4: return {4, 1};
    case 8: return {8, 1};
    case 24: return {8, 3};
    default: throw EUsage("--bpp must be 1, 4, 8 or 24");
  }
}

}  // namespace

// Load, the cleaning flags (border, then deskew), the document commands in
// order (rotate, flip, colours), then the document's Save rules for OUT's
// extension with the options on top.
int CmdConvert(const TArgs& args) {
  return RunCommand([&] {
    const TParsedArgs a = ParseArgs(args, {"--rotate", "--flip", "--colors", "--bpp", "--compression", "--quality", "--page", "--gif-coder", "--jobs", "--out-dir", "--to"},
                                    {"--rle", "--no-rle", "--progressive", "--grey", kDeskewFlag, kRemoveBorderFlag});
    const bool batch = a.Has("--out-dir");
    if (batch ? a.positional.empty() : a.positional.size() != 2 || a.Has("--jobs") || a.Has("--to")) throw EUsage(kUsage);
    if (a.Has("--rle") && a.Has("--no-rle")) throw EUsage("--rle and --no-rle exclude each other");
    std::string flip;
    if (a.values.count("--flip")) {
      flip = a.values.at("--flip");
      if (flip != "h" && flip != "v") throw EUsage("--flip must be h or v");
    }
    const std::string gifCoder = a.values.count("--gif-coder") ? a.values.at("--gif-coder") : "lzw";
    if (gifCoder != "lzw" && gifCoder != "rle") throw EUsage("--gif-coder must be lzw or rle");
    const long quality = a.Int("--quality", 50);
    if (quality < 0 || quality > 100) throw EUsage("--quality must be 0..100");
    const long colours = a.Int("--colors", 0);
    if (a.Has("--colors") && colours < 2) throw EUsage("--colors must be at least 2");
    const auto depth = Depth(a.Int("--bpp", 24));
    const TIOTIFFCompression compression =
        a.values.count("--compression") ? TiffCompression(a.values.at("--compression")) : ioTIFF_PACKBITS;

    const int32_t page = int32_t(a.Int("--page", 0));
    const auto convert = [&](const std::string& in, const std::string& out) {
      TCliDocument doc;
      doc.Load(in, page);
      // The scan is cleaned before the document commands turn it.
      CleanPage(doc.Bitmap(), CleanupFlags(a));
      if (a.Has("--rotate")) doc.proc.Rotate(int32_t(a.Int("--rotate", 0)), false);
      if (!flip.empty()) doc.proc.Flip(flip == "h" ? fdHorizontal : fdVertical);
      if (a.Has("--colors")) doc.proc.ConvertTo(colours);

      // The save table for OUT's extension, at the depth the file was read
      // with, then the options on top.
      doc.doc.Export(out, [&](TIOParamsVals& p) {
        if (a.Has("--bpp")) {
          p.BitsPerSample = depth.first;
          p.SamplesPerPixel = depth.second;
        }
        if (a.Has("--rle") || a.Has("--no-rle")) {
          p.BMP_Compression = a.Has("--rle") ? ioBMP_RLE : ioBMP_UNCOMPRESSED;
          p.PCX_Compression = a.Has("--rle") ? ioPCX_RLE : ioPCX_UNCOMPRESSED;
        }
        if (a.Has("--compression")) p.TIFF_Compression = compression;
        if (a.Has("--quality")) p.JPEG_Quality = int32_t(quality);
        if (a.Has("--progressive")) p.JPEG_Progressive = true;
        if (a.Has("--grey")) p.JPEG_ColorSpace = ioJPEG_GRAYLEV;
        // The run-length coder makes larger files that any decoder reads.
        if (gifCoder == "rle") p.GIF_LZWCompress = GIFNONLZWCompress;
      });
    };

    if (!batch) {
      const std::string& out = a.positional[1];
      if (DocSaveFormat(out) == TDocFormat::dfNone) throw EUsage("OUT must end in .bmp, .gif, .pcx, .jpg or .tif: " + out);
      convert(a.positional[0], out);
      return 0;
    }
    // Each OUT is DIR/ and IN's file name, with its extension replaced by
    // --to's when given. Two inputs with one OUT are refused before any work.
    const std::string dir = a.values.at("--out-dir");
    std::map<std::string, std::string> outs;  // IN -> OUT
    std::set<std::string> taken;
    for (const std::string& in : a.positional) {
      std::filesystem::path name = std::filesystem::path(in).filename();
      if (a.Has("--to")) {
        std::string ext = a.values.at("--to");
        if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
        name.replace_extension("." + ext);
      }
      const std::string out = (std::filesystem::path(dir) / name).string();
      if (DocSaveFormat(out) == TDocFormat::dfNone)
        throw EUsage("OUT must end in .bmp, .gif, .pcx, .jpg or .tif (give --to EXT): " + out);
      if (!taken.insert(out).second) throw EUsage("two inputs would both be written to " + out);
      outs[in] = out;
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!std::filesystem::is_directory(dir)) throw EFOpenError("cannot make the folder \"" + dir + "\"");
    return RunBatch(a.positional, BatchJobs(a), [&](const std::string& in) {
      const std::string& out = outs.at(in);
      // Converting into the input's own folder must not replace the input.
      std::error_code same;
      if (std::filesystem::equivalent(in, out, same))
        throw EFOpenError("\"" + out + "\" is the input itself; give another --out-dir or --to");
      convert(in, out);
      return TBatchItem{"\"out\": " + JsonString(out)};
    });
  });
}
