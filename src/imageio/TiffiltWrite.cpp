// TIFF writing: a new file or an image inserted into an existing chain,
// and the removal of an image (the file rebuilt around the others).
#include <algorithm>
#include <cstring>
#include <memory>
#include <set>

#include "Packbits.h"
#include "Tifccitt.h"
#include "Tiflzw.h"
#include "Tiffilt.h"
#include "TiffiltDir.h"
#include "imaging/Imageboxproc.h"

using namespace tiffdir;

namespace {

uint32_t Offset32(int64_t pos) {
  if (pos < 0 || pos > int64_t(UINT32_MAX)) throw EInvalidGraphic("TIFF file too large");
  return uint32_t(pos);
}

// One IFD being made. A value of up to four bytes sits in the entry (TIFF
// 6.0), a longer one is written to the stream at once, where the entry
// points to.
class TIfdWriter {
 public:
  explicit TIfdWriter(TStream& s) : s_(s) {}

  void Add(uint16_t tag, uint16_t type, uint32_t count, const std::vector<uint8_t>& bytes) {
    TOut e{tag, type, count, {0, 0, 0, 0}};
    if (bytes.size() <= 4) {
      std::copy(bytes.begin(), bytes.end(), e.value);
    } else {
      Put32(e.value, Offset32(s_.Position()));
      s_.Write(bytes.data(), bytes.size());
    }
    entries_.push_back(e);
  }
  void Short(uint16_t tag, uint16_t v) { Add(tag, ttShort, 1, {uint8_t(v), uint8_t(v >> 8)}); }
  void Long(uint16_t tag, uint32_t v) { Add(tag, ttLong, 1, Le32(v)); }
  void Shorts(uint16_t tag, const std::vector<uint16_t>& v) {
    std::vector<uint8_t> b;
    for (uint16_t x : v) b.insert(b.end(), {uint8_t(x), uint8_t(x >> 8)});
    Add(tag, ttShort, uint32_t(v.size()), b);
  }
  void Longs(uint16_t tag, const std::vector<uint32_t>& v) {
    std::vector<uint8_t> b;
    for (uint32_t x : v) {
      const auto le = Le32(x);
      b.insert(b.end(), le.begin(), le.end());
    }
    Add(tag, ttLong, uint32_t(v.size()), b);
  }
  void Rational(uint16_t tag, uint32_t num, uint32_t den) {
    std::vector<uint8_t> b = Le32(num);
    const auto d = Le32(den);
    b.insert(b.end(), d.begin(), d.end());
    Add(tag, ttRational, 1, b);
  }
  void Ascii(uint16_t tag, const std::string& text) {
    std::vector<uint8_t> b(text.begin(), text.end());
    b.push_back(0);
    Add(tag, ttAscii, uint32_t(b.size()), b);
  }

  // Pads to an even position and writes the IFD there; returns its position.
  uint32_t Finish(uint32_t next) {
    if (s_.Position() & 1) s_.WriteU8(0);
    const uint32_t at = Offset32(s_.Position());
    std::vector<uint8_t> b;
    b.reserve(2 + 12 * entries_.size() + 4);
    b.push_back(uint8_t(entries_.size()));
    b.push_back(uint8_t(entries_.size() >> 8));
    for (const TOut& e : entries_) {
      const uint8_t head[8] = {uint8_t(e.tag),   uint8_t(e.tag >> 8),    uint8_t(e.type),         uint8_t(e.type >> 8),
                               uint8_t(e.count), uint8_t(e.count >> 8), uint8_t(e.count >> 16), uint8_t(e.count >> 24)};
      b.insert(b.end(), head, head + 8);
      b.insert(b.end(), e.value, e.value + 4);
    }
    const auto n = Le32(next);
    b.insert(b.end(), n.begin(), n.end());
    s_.Write(b.data(), b.size());
    return at;
  }

  static std::vector<uint8_t> Le32(uint32_t v) {
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  }

 private:
  struct TOut {
    uint16_t tag, type;
    uint32_t count;
    uint8_t value[4];
  };
  static void Put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
  }
  TStream& s_;
  std::vector<TOut> entries_;
};

uint16_t CompressionTag(TIOTIFFCompression c, bool oneBit, uint32_t& t4Options) {
  t4Options = 0;
  uint16_t tag = 1;
  switch (c) {
    case ioTIFF_UNCOMPRESSED: tag = 1; break;
    case ioTIFF_CCITT1D: tag = 2; break;
    case ioTIFF_G3FAX1D: tag = 3; break;
    case ioTIFF_G3FAX2D:
      tag = 3;
      t4Options = 1;
      break;
    case ioTIFF_G4FAX: tag = 4; break;
    case ioTIFF_LZW: tag = 5; break;
    // There is no JPEG coder here: those requests are written as PackBits.
    case ioTIFF_OLDJPEG:
    case ioTIFF_JPEG:
    case ioTIFF_PACKBITS: tag = 32773; break;
  }
  if (!oneBit && tag >= 2 && tag <= 4) tag = 1;
  return tag;
}

// Writes the strip (every row, top to bottom) at the stream position and
// returns its length. An LZW strip of 24-bit rows holds their horizontal
// differences (Predictor 2), which LZW codes far better.
uint32_t WriteStrip(TStream& s, const TBitmap& bmp, uint16_t compression, bool g32d, TProgressRec& progress) {
  const int32_t w = bmp.Width(), h = bmp.Height();
  const bool oneBit = bmp.PixelFormat() == TPixelFormat::pf1bit;
  const size_t rowBytes = oneBit ? (size_t(w) + 7) / 8 : size_t(w) * 3;
  std::vector<uint8_t> out, rgb(oneBit ? 0 : rowBytes);
  std::unique_ptr<TCcittEncoder> enc;
  if (compression >= 2 && compression <= 4) {
    const auto kind = compression == 2 ? TCcittEncoder::ckMH
                      : compression == 4 ? TCcittEncoder::ckG4
                      : g32d             ? TCcittEncoder::ckG32D
                                         : TCcittEncoder::ckG3;
    enc = std::make_unique<TCcittEncoder>(kind, w);
  }
  std::unique_ptr<TTiffLzwEncoder> lzw;
  if (compression == 5) lzw = std::make_unique<TTiffLzwEncoder>();
  std::vector<uint8_t>& buf = enc ? enc->Out() : lzw ? lzw->Out() : out;
  uint64_t total = 0;
  const auto flush = [&](bool all) {
    if (buf.size() >= (all ? 1u : 65536u)) {
      s.Write(buf.data(), buf.size());
      total += buf.size();
      buf.clear();
    }
  };
  progress.per = h ? 100.0 / h : 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    if (!oneBit) {
      const TRGB* px = reinterpret_cast<const TRGB*>(row);
      if (lzw) {
        uint8_t r = 0, g = 0, b = 0;
        for (int32_t x = 0; x < w; ++x) {
          rgb[3 * size_t(x)] = uint8_t(px[x].r - r);
          rgb[3 * size_t(x) + 1] = uint8_t(px[x].g - g);
          rgb[3 * size_t(x) + 2] = uint8_t(px[x].b - b);
          r = px[x].r;
          g = px[x].g;
          b = px[x].b;
        }
      } else {
        for (int32_t x = 0; x < w; ++x) {
          rgb[3 * size_t(x)] = px[x].r;
          rgb[3 * size_t(x) + 1] = px[x].g;
          rgb[3 * size_t(x) + 2] = px[x].b;
        }
      }
      row = rgb.data();
    }
    if (enc) enc->PutRow(row);
    else if (lzw) lzw->Put(row, rowBytes);
    else if (compression == 32773) PackBitsEncodeRow(row, rowBytes, out);
    else out.insert(out.end(), row, row + rowBytes);
    flush(false);
    progress.Report(y + 1);
  }
  if (enc && compression != 2) enc->Finish();
  if (lzw) lzw->Finish();
  flush(true);
  if (total > UINT32_MAX) throw EInvalidGraphic("TIFF file too large");
  return uint32_t(total);
}

// Insert mode: where the new IFD is linked in.
struct TLink {
  int64_t field = 0;    // position of the offset field to point at the new IFD
  uint32_t oldValue = 0;  // what it held: the new IFD's next
  int32_t images = 0;   // images in the file before
};

TLink FindLink(TStream& stream, int32_t index) {
  const int64_t start = stream.Position();
  stream.Seek(0);
  const std::vector<uint8_t> file = stream.ReadUpTo(stream.Size());
  const size_t at = size_t(std::max<int64_t>(start, 0));
  if (file.size() < at + 8 || file[at] != 'I' || file[at + 1] != 'I')
    throw EInvalidGraphic("Multi image TIFF limited to Intel format");
  const TTiffData t(file.data(), file.size(), at);
  const std::vector<uint32_t> chain = t.Chain();
  TLink link;
  link.images = int32_t(chain.size());
  const size_t k = size_t(std::clamp<int64_t>(index, 0, int64_t(chain.size())));
  // Link k is the header's field (k = 0) or the next field of IFD k - 1.
  link.field = k == 0 ? int64_t(at) + 4 : int64_t(t.NextField(chain[k - 1]));
  // Past the last image the chain ends here, whatever a broken or looping
  // field held.
  link.oldValue = k < chain.size() ? chain[k] : 0;
  return link;
}

}  // namespace

int32_t TIFFWriteStream(TStream& stream, bool insert, TBitmap& bitmap, TIOParamsVals& params,
                        TProgressRec& progress) {
  // The image to write: 1-bit when asked for and possible, else 24-bit.
  const TBitmap* img = &bitmap;
  std::unique_ptr<TBitmap> converted;
  if (params.BitsPerSample == 1 && params.SamplesPerPixel == 1) {
    if (bitmap.PixelFormat() != TPixelFormat::pf1bit) {
      TRGB c0, c1;
      converted = _ConvertTo1bit(bitmap, c0, c1);
      if (converted) img = converted.get();
    }
  } else if (bitmap.PixelFormat() == TPixelFormat::pf1bit) {
    converted = std::make_unique<TBitmap>();
    TProgressRec none;
    _Conv1to24(bitmap, *converted, none);
    img = converted.get();
  }
  const bool oneBit = img->PixelFormat() == TPixelFormat::pf1bit;
  uint32_t t4 = 0;
  const uint16_t compression = CompressionTag(params.TIFF_Compression, oneBit, t4);

  const int64_t start = stream.Position();
  TLink link;
  if (insert) {
    link = FindLink(stream, params.TIFF_ImageIndex);
    stream.Seek(stream.Size());
  } else {
    const uint8_t zero[8] = {};
    stream.Write(zero, 8);
  }

  TIfdWriter ifd(stream);
  ifd.Long(tgImageWidth, uint32_t(img->Width()));
  ifd.Long(tgImageLength, uint32_t(img->Height()));
  if (oneBit) ifd.Short(tgBitsPerSample, 1);
  else ifd.Longs(tgBitsPerSample, {8, 8, 8});
  ifd.Short(tgCompression, compression);
  ifd.Short(tgPhotometric, oneBit ? 1 : 2);
  if (!params.TIFF_DocumentName.empty()) ifd.Ascii(tgDocumentName, params.TIFF_DocumentName);
  if (!params.TIFF_ImageDescription.empty()) ifd.Ascii(tgImageDescription, params.TIFF_ImageDescription);
  const uint32_t stripAt = Offset32(stream.Position());
  const uint32_t stripLen = WriteStrip(stream, *img, compression, t4 & 1, progress);
  ifd.Long(tgStripOffsets, stripAt);
  ifd.Short(tgSamplesPerPixel, oneBit ? 1 : 3);
  ifd.Long(tgRowsPerStrip, uint32_t(img->Height()));
  ifd.Long(tgStripByteCounts, stripLen);
  ifd.Rational(tgXResolution, uint32_t(params.DpiX), 1);
  ifd.Rational(tgYResolution, uint32_t(params.DpiY), 1);
  if (!params.TIFF_PageName.empty()) ifd.Ascii(tgPageName, params.TIFF_PageName);
  const auto position = [](int32_t v) { return uint32_t(std::clamp<int64_t>(int64_t(v) * 10000, 0, UINT32_MAX)); };
  ifd.Rational(tgXPosition, position(params.TIFF_XPos), 10000);
  ifd.Rational(tgYPosition, position(params.TIFF_YPos), 10000);
  if (compression == 3) ifd.Long(tgT4Options, t4);
  ifd.Short(tgResolutionUnit, 2);
  if (params.TIFF_PageNumber != 0 || params.TIFF_PageCount != 0)
    ifd.Shorts(tgPageNumber, {uint16_t(params.TIFF_PageNumber), uint16_t(params.TIFF_PageCount)});
  if (compression == 5 && !oneBit) ifd.Short(tgPredictor, 2);
  const uint32_t ifdAt = ifd.Finish(insert ? link.oldValue : 0);
  const int64_t end = stream.Position();

  if (insert) {
    stream.Seek(link.field);
    stream.WriteU32LE(ifdAt);
  } else {
    stream.Seek(start);
    const uint8_t head[4] = {'I', 'I', 42, 0};
    stream.Write(head, 4);
    stream.WriteU32LE(ifdAt);
  }
  stream.Seek(end);
  return insert ? link.images + 1 : 1;
}

// ---- deleting an image ----

namespace {

// The rebuilt file, in the byte order of the original.
class TRebuilt {
 public:
  TRebuilt(bool big, size_t base) : big_(big), base_(base) {}
  std::vector<uint8_t> bytes;

  uint32_t Pos() const { return Offset32(int64_t(base_ + bytes.size())); }
  void Even() {
    if (bytes.size() & 1) bytes.push_back(0);
  }
  uint32_t Append(const uint8_t* p, size_t n) {
    const uint32_t at = Pos();
    bytes.insert(bytes.end(), p, p + n);
    return at;
  }
  void Put16(uint16_t v) {
    if (big_) bytes.insert(bytes.end(), {uint8_t(v >> 8), uint8_t(v)});
    else bytes.insert(bytes.end(), {uint8_t(v), uint8_t(v >> 8)});
  }
  void Put32(uint32_t v) {
    const size_t at = bytes.size();
    bytes.resize(at + 4);
    Set32(at, v);
  }
  // At an index into `bytes`.
  void Set32(size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(big_ ? v >> (24 - 8 * i) : v >> (8 * i));
  }
  size_t Index(uint32_t pos) const { return size_t(pos) - base_; }

 private:
  bool big_;
  size_t base_;
};

struct TNewEntry {
  uint16_t tag, type;
  uint32_t count;
  uint8_t value[4];
  bool isOffset = false;  // value is a number to be written in the file's byte order
  uint32_t number = 0;
};

}  // namespace

int32_t _DeleteTIFFImStream(TStream& stream, int32_t index) {
  const int64_t start = stream.Position();
  stream.Seek(0);
  const std::vector<uint8_t> file = stream.ReadUpTo(stream.Size());
  const size_t at = size_t(std::max<int64_t>(start, 0));
  const TTiffData t(file.data(), file.size(), at);
  const std::vector<uint32_t> chain = t.Chain();

  TRebuilt out(t.BigEndian(), at);
  out.bytes.insert(out.bytes.end(), file.begin() + std::ptrdiff_t(at), file.begin() + std::ptrdiff_t(at) + 4);
  size_t link = out.bytes.size();  // index of the field that points at the next IFD
  out.Put32(0);

  for (size_t k = 0; k < chain.size(); ++k) {
    if (int64_t(k) == index) continue;
    const std::vector<TEntry> entries = t.Entries(chain[k]);
    // Strip (or tile) data first, offsets rewritten; both arrays written as LONG.
    std::vector<TNewEntry> made;
    std::vector<uint32_t> offsets, counts;
    const TEntry* offTag = nullptr;
    const TEntry* cntTag = nullptr;
    for (const TEntry& e : entries) {
      if (e.tag == tgStripOffsets || e.tag == tgTileOffsets) offTag = &e;
      if (e.tag == tgStripByteCounts || e.tag == tgTileByteCounts) cntTag = &e;
    }
    if (offTag && cntTag) {
      const std::vector<uint32_t> from = t.Ints(*offTag);
      const std::vector<uint32_t> len = t.Ints(*cntTag);
      for (size_t i = 0; i < from.size(); ++i) {
        const uint64_t o = std::min<uint64_t>(from[i], file.size());
        const uint64_t n = std::min<uint64_t>(i < len.size() ? len[i] : 0, file.size() - o);
        offsets.push_back(out.Append(file.data() + o, size_t(n)));
        counts.push_back(uint32_t(n));
      }
    }
    const auto putLongs = [&](const TEntry& e, const std::vector<uint32_t>& v) {
      TNewEntry n{e.tag, ttLong, uint32_t(v.size()), {0, 0, 0, 0}};
      n.isOffset = true;
      if (v.size() == 1) {
        n.number = v[0];
      } else {
        out.Even();
        n.number = out.Pos();
        for (uint32_t x : v) out.Put32(x);
      }
      made.push_back(n);
    };
    for (const TEntry& e : entries) {
      if (offTag && cntTag && &e == offTag) {
        putLongs(e, offsets);
        continue;
      }
      if (offTag && cntTag && &e == cntTag) {
        putLongs(e, counts);
        continue;
      }
      TNewEntry n{e.tag, e.type, e.count, {0, 0, 0, 0}};
      std::memcpy(n.value, file.data() + e.pos + 8, 4);
      uint64_t pos, bytes;
      if (t.ValueSpan(e, pos, bytes) && bytes > 4) {
        out.Even();
        n.isOffset = true;
        n.number = out.Append(file.data() + pos, size_t(bytes));
      }
      made.push_back(n);
    }
    out.Even();
    const uint32_t ifdAt = out.Pos();
    out.Set32(link, ifdAt);
    out.Put16(uint16_t(made.size()));
    for (const TNewEntry& n : made) {
      out.Put16(n.tag);
      out.Put16(n.type);
      out.Put32(n.count);
      if (n.isOffset) out.Put32(n.number);
      else out.bytes.insert(out.bytes.end(), n.value, n.value + 4);
    }
    link = out.bytes.size();
    out.Put32(0);
  }

  stream.Seek(start);
  stream.SetSize(start);
  stream.Write(out.bytes.data(), out.bytes.size());
  return int32_t(chain.size());
}
