// TIFF reading: the IFD chain, the decoding record, strip decoding and the
// conversion of decoded rows into the 1-bit or 24-bit bitmap.
#include "Tiffilt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "CcittTables.h"
#include "Packbits.h"
#include "Tifccitt.h"
#include "TiffiltDir.h"

using namespace tiffdir;

namespace {

[[noreturn]] void Unsupported(const std::string& what) { throw EInvalidGraphic("TIFF " + what + " not supported"); }

struct TDecodingRecord {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t samples = 1;
  uint32_t bits = 1;
  uint32_t rowsPerStrip = 0;
  bool tiled = false;
  int photometric = -1;  // -1: no tag
  uint32_t planar = 1;
  uint32_t compression = 1;
  uint32_t predictor = 1;
  uint32_t resolutionUnit = 2;
  double xRes = 0, yRes = 0, xPos = 0, yPos = 0;
  uint32_t t4Options = 0;
  uint32_t fillOrder = 1;
  std::string documentName, imageDescription, pageName;
  uint32_t pageNumber = 0, pageCount = 0;
  std::vector<uint32_t> stripOffsets, stripByteCounts;
  std::vector<uint32_t> colorMap;
};

TDecodingRecord ReadRecord(const TTiffData& t, uint32_t ifd) {
  TDecodingRecord r;
  bool haveRows = false;
  for (const TEntry& e : t.Entries(ifd)) {
    switch (e.tag) {
      case tgImageWidth: r.width = t.Int(e); break;
      case tgImageLength: r.height = t.Int(e); break;
      case tgSamplesPerPixel: r.samples = t.Int(e); break;
      case tgBitsPerSample: {
        const std::vector<uint32_t> v = t.Ints(e);
        if (std::any_of(v.begin(), v.end(), [&](uint32_t b) { return b != v[0]; }))
          throw EInvalidGraphic("Invalid TIFF stream");
        r.bits = v[0];
        break;
      }
      case tgRowsPerStrip:
        r.rowsPerStrip = t.Int(e);
        haveRows = true;
        break;
      case tgTileWidth:
      case tgTileLength:
      case tgTileOffsets:
      case tgTileByteCounts: r.tiled = true; break;
      case tgPhotometric: r.photometric = int(std::min<uint32_t>(t.Int(e), 0xFFFF)); break;
      case tgPlanarConfig: r.planar = t.Int(e); break;
      case tgCompression: r.compression = t.Int(e); break;
      case tgPredictor: r.predictor = t.Int(e); break;
      case tgResolutionUnit: r.resolutionUnit = t.Int(e); break;
      case tgXResolution: r.xRes = t.Number(e); break;
      case tgYResolution: r.yRes = t.Number(e); break;
      case tgXPosition: r.xPos = t.Number(e); break;
      case tgYPosition: r.yPos = t.Number(e); break;
      case tgT4Options: r.t4Options = t.Int(e); break;
      case tgFillOrder: r.fillOrder = t.Int(e); break;
      case tgDocumentName: r.documentName = t.Ascii(e); break;
      case tgImageDescription: r.imageDescription = t.Ascii(e); break;
      case tgPageName: r.pageName = t.Ascii(e); break;
      case tgPageNumber: {
        const std::vector<uint32_t> v = t.Ints(e);
        r.pageNumber = v[0];
        r.pageCount = v.size() > 1 ? v[1] : 0;
        break;
      }
      case tgStripOffsets: r.stripOffsets = t.Ints(e); break;
      case tgStripByteCounts: r.stripByteCounts = t.Ints(e); break;
      case tgColorMap: r.colorMap = t.Ints(e); break;
      default: break;
    }
  }
  if (!haveRows || r.rowsPerStrip == 0 || r.rowsPerStrip > r.height) r.rowsPerStrip = r.height;
  return r;
}

// How decoded rows become bitmap rows.
enum TConversion { cvBilevel, cvGrey, cvPalette, cvRGB, cvGrey16 };

struct TPlan {
  TConversion conversion = cvBilevel;
  bool invert = false;       // bilevel: flip bits; grey: 255 - level
  std::vector<TRGB> palette;  // palette images
  uint64_t rowBytes = 0;     // decoded bytes per row (per plane for planar 2)
  bool planes = false;       // planar configuration 2, RGB
};

// The photometric interpretation libtiff assumes when the tag is missing:
// RGB for three samples, else white-is-zero for CCITT data and
// black-is-zero otherwise.
int EffectivePhotometric(const TDecodingRecord& r) {
  if (r.photometric >= 0) return r.photometric;
  if (r.samples == 3) return 2;
  return (r.compression >= 2 && r.compression <= 4) ? 0 : 1;
}

TPlan MakePlan(const TDecodingRecord& r) {
  if (r.width == 0 || r.height == 0 || r.width > uint32_t(INT32_MAX) || r.height > uint32_t(INT32_MAX))
    throw EInvalidGraphic("Invalid TIFF image size");
  if (r.tiled && r.stripOffsets.empty()) Unsupported("tiled image");
  if (r.stripOffsets.empty()) throw EInvalidGraphic("TIFF image without strips");
  switch (r.compression) {
    case 1: case 2: case 3: case 4: case 5: case 32773: break;
    case 6: case 7: Unsupported("JPEG compression");
    default: Unsupported("compression " + std::to_string(r.compression));
  }
  const int photometric = EffectivePhotometric(r);
  const bool ccitt = r.compression >= 2 && r.compression <= 4;
  if (ccitt && (r.bits != 1 || r.samples != 1)) Unsupported("CCITT compression of more than one bit per pixel");
  if (r.fillOrder != 1 && r.fillOrder != 2) Unsupported("fill order " + std::to_string(r.fillOrder));

  TPlan plan;
  const auto unsupported = [&] {
    Unsupported("image of photometric " + std::to_string(photometric) + " with " + std::to_string(r.samples) +
                " samples of " + std::to_string(r.bits) + " bits");
  };
  if (r.samples == 1 && (photometric == 0 || photometric == 1)) {
    plan.invert = photometric == 0;
    if (r.bits == 1) plan.conversion = cvBilevel;
    else if (r.bits == 4 || r.bits == 8) plan.conversion = cvGrey;
    else if (r.bits == 16 && r.compression == 1) plan.conversion = cvGrey16;
    else unsupported();
  } else if (r.samples == 1 && photometric == 3 && (r.bits == 1 || r.bits == 4 || r.bits == 8)) {
    const size_t n = size_t(1) << r.bits;
    if (r.colorMap.size() < 3 * n) throw EInvalidGraphic("TIFF palette image without its colour map");
    plan.palette.resize(n);
    for (size_t i = 0; i < n; ++i)
      plan.palette[i] = CreateRGB(uint8_t(r.colorMap[i] >> 8), uint8_t(r.colorMap[n + i] >> 8),
                                  uint8_t(r.colorMap[2 * n + i] >> 8));
    if (r.bits == 1) {
      // A two-colour palette goes into the black-and-white bitmap: the
      // lighter entry becomes white.
      plan.conversion = cvBilevel;
      plan.invert = GreyLevel(plan.palette[1]) < GreyLevel(plan.palette[0]);
    } else {
      plan.conversion = cvPalette;
    }
  } else if ((r.samples == 3 || r.samples == 4) && photometric == 2 && r.bits == 8) {
    // Samples past the third (alpha, say) are passed over.
    plan.conversion = cvRGB;
    plan.planes = r.planar == 2;
  } else {
    unsupported();
  }
  const uint64_t samplesPerRow = plan.planes ? 1 : r.samples;
  plan.rowBytes = (uint64_t(r.width) * samplesPerRow * r.bits + 7) / 8;
  return plan;
}

// ---- strips ----

// The bytes of one strip: from its offset, its byte count (or, when there
// is none, the rest of the data), cut at the end of the data. Fill order 2
// gets its bits reversed once here, so every decoder reads fill order 1.
class TStripData {
 public:
  TStripData(const TTiffData& t, const TDecodingRecord& r, size_t i) {
    const uint64_t offset = r.stripOffsets[i];
    if (offset >= t.Size()) return;
    uint64_t len = t.Size() - offset;
    if (i < r.stripByteCounts.size() && r.stripByteCounts[i] != 0) len = std::min<uint64_t>(len, r.stripByteCounts[i]);
    data_ = t.Data() + offset;
    size_ = size_t(len);
    if (r.fillOrder == 2) {
      copy_.resize(size_);
      for (size_t k = 0; k < size_; ++k) copy_[k] = ccitt::kReversedBits[data_[k]];
      data_ = copy_.data();
    }
  }
  const uint8_t* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t> copy_;
};

// Hands out the decoded rows of one strip, one at a time. Next returns
// false when the strip cannot deliver the whole row.
class TRowSource {
 public:
  TRowSource(const TStripData& strip, const TDecodingRecord& r, uint64_t rowBytes, TTIFFLZWDecompFunc lzw)
      : strip_(strip), compression_(r.compression), g32d_(r.t4Options & 1), rowBytes_(rowBytes), lzw_(lzw) {
    if (compression_ >= 2 && compression_ <= 4)
      ccitt_ = std::make_unique<TCcittDecoder>(strip.Data(), strip.Size(), int32_t(r.width), false);
  }
  ~TRowSource() {
    if (lzwState_) lzw_(nullptr, 0, 0, lzwState_);
  }
  TRowSource(const TRowSource&) = delete;
  TRowSource& operator=(const TRowSource&) = delete;

  // Raw bytes of the next row (uncompressed, PackBits, LZW); PackBits
  // decodes into `buffer` (rowBytes bytes).
  const uint8_t* NextBytes(uint8_t* buffer) {
    const uint8_t* data = strip_.Data();
    const size_t size = strip_.Size();
    switch (compression_) {
      case 1:
        if (pos_ + rowBytes_ > size) return nullptr;
        pos_ += size_t(rowBytes_);
        return data + pos_ - rowBytes_;
      case 32773: {
        if (pos_ >= size) return nullptr;
        // A row the strip stops short of is not delivered.
        size_t filled = 0;
        pos_ = PackBitsDecodeRow(data, size, pos_, buffer, size_t(rowBytes_), &filled);
        return filled == rowBytes_ ? buffer : nullptr;
      }
      case 5:
        if (!data || ended_) return nullptr;
        {
          const uint8_t* row = lzw_(data, size, int32_t(rowBytes_), lzwState_);
          if (!row) ended_ = true;
          return row;
        }
      default:
        return nullptr;
    }
  }

  // A bilevel row straight into the bitmap row; false at the strip's end.
  bool NextBits(uint8_t* row, bool invert) {
    // A row the data ends in keeps what it got; the rest of it is white.
    if (!ccitt_ || ccitt_->AtEnd()) return false;
    if (compression_ == 2) ccitt_->DecodeMH(row, invert);
    else if (compression_ == 3 && !g32d_) ccitt_->Decode1D(row, invert);
    else ccitt_->Decode2D(row, invert);
    return true;
  }

 private:
  const TStripData& strip_;
  uint32_t compression_;
  bool g32d_;
  uint64_t rowBytes_;
  TTIFFLZWDecompFunc lzw_;
  void* lzwState_ = nullptr;
  bool ended_ = false;
  size_t pos_ = 0;
  std::unique_ptr<TCcittDecoder> ccitt_;
};

// ---- conversion of one decoded row ----

void InvertBytes(uint8_t* p, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    w = ~w;
    std::memcpy(p + i, &w, 8);
  }
  for (; i < n; ++i) p[i] = uint8_t(~p[i]);
}

struct TConverter {
  const TDecodingRecord& r;
  const TPlan& plan;
  bool bigEndian;
  // Written before it is read; left uninitialised so that a huge row the
  // data never fills costs no memory.
  std::unique_ptr<uint8_t[]> samples;

  TConverter(const TDecodingRecord& rec, const TPlan& p, bool big) : r(rec), plan(p), bigEndian(big) {
    samples = std::make_unique_for_overwrite<uint8_t[]>(size_t(r.width) * (plan.planes ? 1 : r.samples));
  }

  // Bytes of the row as one sample per byte, after the predictor.
  const uint8_t* Samples(const uint8_t* raw, uint32_t samplesPerPixel) {
    const size_t n = size_t(r.width) * samplesPerPixel;
    if (r.bits == 4) {
      for (size_t i = 0; i < n; ++i) samples[i] = (i & 1) ? raw[i >> 1] & 0x0F : raw[i >> 1] >> 4;
      return samples.get();
    }
    if (r.bits == 8 && r.predictor == 2) {
      uint8_t* out = samples.get();
      if (samplesPerPixel == 3) {
        // The running sums in registers: each byte depends on the one three
        // before it, which through memory would wait on every store.
        uint8_t a = 0, b = 0, c = 0;
        for (size_t i = 0; i + 3 <= n; i += 3) {
          out[i] = a = uint8_t(a + raw[i]);
          out[i + 1] = b = uint8_t(b + raw[i + 1]);
          out[i + 2] = c = uint8_t(c + raw[i + 2]);
        }
      } else {
        std::memcpy(out, raw, n);
        for (size_t i = samplesPerPixel; i < n; ++i) out[i] = uint8_t(out[i] + out[i - samplesPerPixel]);
      }
      return out;
    }
    return raw;
  }

  void Row(const uint8_t* raw, uint8_t* dst) {
    switch (plan.conversion) {
      case cvBilevel: {
        const size_t n = (size_t(r.width) + 7) / 8;
        std::memcpy(dst, raw, n);
        if (plan.invert) InvertBytes(dst, n);
        break;
      }
      case cvGrey: {
        const uint8_t* s = Samples(raw, 1);
        const int scale = r.bits == 4 ? 16 : 1;
        TRGB* out = reinterpret_cast<TRGB*>(dst);
        for (uint32_t x = 0; x < r.width; ++x) {
          int g = s[x] * scale;
          if (plan.invert) g = 255 - g;
          out[x] = CreateRGB(uint8_t(g), uint8_t(g), uint8_t(g));
        }
        break;
      }
      case cvGrey16: {
        TRGB* out = reinterpret_cast<TRGB*>(dst);
        const int high = bigEndian ? 0 : 1;
        for (uint32_t x = 0; x < r.width; ++x) {
          int g = raw[2 * size_t(x) + size_t(high)];
          if (plan.invert) g = 255 - g;
          out[x] = CreateRGB(uint8_t(g), uint8_t(g), uint8_t(g));
        }
        break;
      }
      case cvPalette: {
        const uint8_t* s = Samples(raw, 1);
        TRGB* out = reinterpret_cast<TRGB*>(dst);
        for (uint32_t x = 0; x < r.width; ++x) out[x] = plan.palette[s[x]];
        break;
      }
      case cvRGB: {
        const size_t n = r.samples;
        const uint8_t* s = Samples(raw, r.samples);
        TRGB* out = reinterpret_cast<TRGB*>(dst);
        for (uint32_t x = 0; x < r.width; ++x) out[x] = CreateRGB(s[n * x], s[n * x + 1], s[n * x + 2]);
        break;
      }
    }
  }

  // Planar RGB: one plane at a time into the bitmap row.
  void Plane(const uint8_t* raw, int plane, uint8_t* dst) {
    const uint8_t* s = Samples(raw, 1);
    uint8_t* o = dst + (2 - plane);  // red is the third byte of a pixel
    for (uint32_t x = 0; x < r.width; ++x) o[3 * size_t(x)] = s[x];
  }
};

void SetParams(TIOParamsVals& p, const TDecodingRecord& r, int photometric) {
  p.BitsPerSample = int32_t(r.bits);
  p.SamplesPerPixel = int32_t(r.samples);
  p.Width = int32_t(r.width);
  p.Height = int32_t(r.height);
  switch (r.compression) {
    case 1: p.TIFF_Compression = ioTIFF_UNCOMPRESSED; break;
    case 2: p.TIFF_Compression = ioTIFF_CCITT1D; break;
    case 3: p.TIFF_Compression = (r.t4Options & 1) ? ioTIFF_G3FAX2D : ioTIFF_G3FAX1D; break;
    case 4: p.TIFF_Compression = ioTIFF_G4FAX; break;
    case 5: p.TIFF_Compression = ioTIFF_LZW; break;
    case 6: p.TIFF_Compression = ioTIFF_OLDJPEG; break;
    case 7: p.TIFF_Compression = ioTIFF_JPEG; break;
    case 32773: p.TIFF_Compression = ioTIFF_PACKBITS; break;
    default: break;
  }
  if (photometric >= 0 && photometric <= 6) p.TIFF_PhotometInterpret = TIOTIFFPhotometInterpret(photometric);
  else if (photometric == 8) p.TIFF_PhotometInterpret = ioTIFF_CIELAB;
  p.TIFF_PlanarConf = int32_t(r.planar);
  p.TIFF_DocumentName = r.documentName;
  p.TIFF_ImageDescription = r.imageDescription;
  p.TIFF_PageName = r.pageName;
  p.TIFF_PageNumber = int32_t(r.pageNumber);
  p.TIFF_PageCount = int32_t(r.pageCount);
  p.FreeColorMap();
  if (!r.colorMap.empty() && r.bits <= 8) {
    const size_t n = size_t(1) << r.bits;
    if (r.colorMap.size() >= 3 * n) {
      std::vector<TRGB> map(n);
      for (size_t i = 0; i < n; ++i)
        map[i] = CreateRGB(uint8_t(r.colorMap[i] >> 8), uint8_t(r.colorMap[n + i] >> 8),
                           uint8_t(r.colorMap[2 * n + i] >> 8));
      p.SetColorMap(map.data(), int32_t(n));
    }
  }
  const double factor = r.resolutionUnit == 3 ? 2.54 : 1.0;
  const auto toInt = [](double v) {
    if (!(v == v)) return int32_t(0);
    v = std::trunc(v);
    return int32_t(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
  };
  p.DpiX = toInt(r.xRes * factor);
  if (p.DpiX == 0) p.DpiX = gSystemDPIX;
  p.DpiY = toInt(r.yRes * factor);
  if (p.DpiY == 0) p.DpiY = gSystemDPIY;
  p.TIFF_XPos = toInt(r.xPos * factor);
  p.TIFF_YPos = toInt(r.yPos * factor);
}

void DecodeStrips(const TTiffData& t, const TDecodingRecord& r, const TPlan& plan, TBitmap& bitmap,
                  TTIFFLZWDecompFunc lzw, TProgressRec& progress) {
  TConverter conv(r, plan, t.BigEndian());
  // Only rows decoded whole leave it (see TConverter::samples).
  const std::unique_ptr<uint8_t[]> buffer = std::make_unique_for_overwrite<uint8_t[]>(size_t(plan.rowBytes));
  const uint32_t rps = r.rowsPerStrip;
  const uint64_t stripsNeeded = (uint64_t(r.height) + rps - 1) / rps;
  progress.per = 100.0 / r.height;

  if (!plan.planes) {
    const size_t strips = size_t(std::min<uint64_t>(stripsNeeded, r.stripOffsets.size()));
    for (size_t s = 0; s < strips; ++s) {
      const TStripData strip(t, r, s);
      TRowSource src(strip, r, plan.rowBytes, lzw);
      const uint32_t first = uint32_t(s) * rps;
      const uint32_t rows = std::min(rps, r.height - first);
      for (uint32_t k = 0; k < rows; ++k) {
        uint8_t* dst = bitmap.ScanLine(int32_t(first + k));
        if (r.compression >= 2 && r.compression <= 4) {
          if (!src.NextBits(dst, plan.invert)) break;
        } else if (plan.conversion == cvBilevel && r.compression == 32773) {
          // Straight into the bitmap row; a row the strip stops short of goes back to white.
          if (!src.NextBytes(dst)) {
            std::memset(dst, 0xFF, bitmap.RowBytes());
            break;
          }
          if (plan.invert) InvertBytes(dst, size_t(plan.rowBytes));
        } else {
          const uint8_t* raw = src.NextBytes(buffer.get());
          if (!raw) break;
          conv.Row(raw, dst);
        }
        progress.Report(int32_t(first + k + 1));
      }
    }
    return;
  }

  // Planar RGB: strips i, n + i and 2n + i hold the red, green and blue of
  // the same rows (further planes are passed over).
  const size_t n = r.stripOffsets.size() / r.samples;
  const size_t groups = size_t(std::min<uint64_t>(stripsNeeded, n));
  for (size_t g = 0; g < groups; ++g) {
    const TStripData s0(t, r, g), s1(t, r, n + g), s2(t, r, 2 * n + g);
    TRowSource src0(s0, r, plan.rowBytes, lzw), src1(s1, r, plan.rowBytes, lzw), src2(s2, r, plan.rowBytes, lzw);
    TRowSource* src[3] = {&src0, &src1, &src2};
    const uint32_t first = uint32_t(g) * rps;
    const uint32_t rows = std::min(rps, r.height - first);
    std::vector<uint8_t> row(size_t(r.width) * 3);
    for (uint32_t k = 0; k < rows; ++k) {
      bool complete = true;
      std::fill(row.begin(), row.end(), 0xFF);
      for (int c = 0; c < 3; ++c) {
        const uint8_t* raw = src[c]->NextBytes(buffer.get());
        if (!raw) {
          complete = false;
          break;
        }
        conv.Plane(raw, c, row.data());
      }
      if (!complete) break;
      std::memcpy(bitmap.ScanLine(int32_t(first + k)), row.data(), row.size());
      progress.Report(int32_t(first + k + 1));
    }
  }
}

}  // namespace

void TIFFReadStream(TBitmap* bitmap, TStream& stream, int32_t& numImages, TIOParamsVals* params,
                    TProgressRec& progress) {
  const int64_t start = stream.Position();
  // A stream held in memory is read where it lies; others are read whole.
  std::vector<uint8_t> copy;
  const std::vector<uint8_t>* file = nullptr;
  if (const auto* mem = dynamic_cast<const TMemoryStream*>(&stream)) {
    file = &mem->Data();
  } else {
    stream.Seek(0);
    copy = stream.ReadUpTo(stream.Size());
    stream.Seek(start);
    file = &copy;
  }
  const TTiffData t(file->data(), file->size(), size_t(std::max<int64_t>(start, 0)));
  const std::vector<uint32_t> chain = t.Chain();
  numImages = int32_t(chain.size());
  if (!params || !bitmap) return;
  if (chain.empty()) throw EInvalidGraphic("Invalid TIFF stream");
  const int32_t index = params->TIFF_ImageIndex;
  if (index < 0 || size_t(index) >= chain.size()) return;

  const TDecodingRecord r = ReadRecord(t, chain[size_t(index)]);
  const TPlan plan = MakePlan(r);
  if (r.compression == 5 && !params->TIFF_LZWDecompress) throw EInvalidGraphic("LZW Decompressor not found");
  SetParams(*params, r, EffectivePhotometric(r));
  const bool oneBit = r.bits == 1 && r.samples == 1;
  // The bitmap and the row buffers must fit the file's budget before any of them is made.
  const uint64_t rowBuffers = uint64_t(r.width) * (plan.planes ? 4 : r.samples) + plan.rowBytes;
  CheckImageBudget(r.width, r.height, BitmapBytesFor(r.width, r.height, oneBit ? 1 : 24) + rowBuffers, file->size());
  bitmap->SetSize(int32_t(r.width), int32_t(r.height), oneBit ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  DecodeStrips(t, r, plan, *bitmap, params->TIFF_LZWDecompress, progress);
  bitmap->Touch();
}

int32_t _EnumTIFFImStream(TStream& stream) {
  int32_t n = 0;
  TProgressRec none;
  TIFFReadStream(nullptr, stream, n, nullptr, none);
  return n;
}
