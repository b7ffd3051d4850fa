// The LZW encoders for GIF and TIFF: every code stream they make decodes to
// its input in the peers (giflib, libtiff without a warning) and here, also
// when the data ends right at a change of code width or a table reset.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>

#include "GifPeer.h"
#include "TestSupport.h"
#include "imageio/Giflzw.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"
#include "test_tiff_support.h"

namespace {

using gifpeer::Pattern;
using namespace tifftest;

// ---- GIF ----

// A one-image GIF around a coder's output, with a grey global table.
std::vector<uint8_t> GifFile(TGIFLZWCompFunc coder, int w, int h, int depth, bool interlaced,
                             const std::vector<uint8_t>& px, size_t* dataAt = nullptr) {
  TMemoryStream s;
  const uint8_t bits = uint8_t(depth - 1);
  const uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                            uint8_t(0x80 | bits << 4 | bits), 0, 0};
  s.WriteBuffer(head, 13);
  for (int i = 0; i < (1 << depth); ++i) {
    const uint8_t g = uint8_t(i * 255 / ((1 << depth) - 1));
    const uint8_t rgb[3] = {g, g, g};
    s.WriteBuffer(rgb, 3);
  }
  const uint8_t desc[10] = {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                            uint8_t(interlaced ? 0x40 : 0)};
  s.WriteBuffer(desc, 10);
  if (dataAt) *dataAt = size_t(s.Position());
  coder(s, w, h, interlaced, px.data(), depth);
  s.WriteU8(0x3B);
  return s.Data();
}

// giflib and our decoder both give back `px` from the LZW coder's file.
void ExpectGifRoundTrip(int w, int h, int depth, bool interlaced, const std::vector<uint8_t>& px) {
  size_t at = 0;
  const std::vector<uint8_t> file = GifFile(GIFLZWCompress, w, h, depth, interlaced, px, &at);
  const gifpeer::Decoded peer = gifpeer::Read(file);
  ASSERT_TRUE(peer.ok) << peer.error;
  ASSERT_EQ(peer.frames.size(), 1u);
  EXPECT_EQ(peer.frames[0].indices, px);
  TMemoryStream s(file);
  s.Seek(int64_t(at));
  std::vector<uint8_t> ours(px.size(), 0xEE);
  GIFLZWDecompress(s, w, h, interlaced, ours.data());
  EXPECT_EQ(ours, px);
  EXPECT_EQ(s.Position() + 1, s.Size()) << "the terminator ends the data";
}

TEST(GifLzwEncoder, GiflibAndOurDecoderGetTheIndicesBack) {
  const struct {
    const char* name;
    int w, h, depth;
    Pattern pattern;
    bool interlaced;
  } cases[] = {
      {"1 x 1", 1, 1, 1, Pattern::Solid, false},
      {"a page of one colour", 2000, 1500, 1, Pattern::Solid, false},
      {"1-bit runs", 700, 300, 1, Pattern::Runs, false},
      {"1-bit noise, many table resets", 900, 400, 1, Pattern::Noise, false},
      {"2-bit runs", 257, 190, 2, Pattern::Runs, false},
      {"3-bit bands", 129, 77, 3, Pattern::Bands, false},
      {"4-bit noise", 640, 480, 4, Pattern::Noise, false},
      {"5-bit noise", 99, 99, 5, Pattern::Noise, false},
      {"6-bit runs", 500, 301, 6, Pattern::Runs, false},
      {"7-bit bands", 512, 200, 7, Pattern::Bands, false},
      {"8-bit noise, many table resets", 1000, 300, 8, Pattern::Noise, false},
      {"8-bit runs", 2000, 300, 8, Pattern::Runs, false},
      {"8-bit one colour", 3000, 200, 8, Pattern::Solid, false},
      {"8-bit bands, interlaced", 211, 97, 8, Pattern::Bands, true},
      {"1-bit runs, interlaced", 300, 203, 1, Pattern::Runs, true},
      {"4-bit noise, interlaced, 3 rows", 50, 3, 4, Pattern::Noise, true},
  };
  uint32_t seed = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectGifRoundTrip(c.w, c.h, c.depth, c.interlaced, gifpeer::MakeIndices(c.w, c.h, 1 << c.depth, c.pattern, seed++));
  }
}

// Data of every length up to past the first table reset: the last code
// falls on every width change and on the reset itself.
TEST(GifLzwEncoder, DataEndingAtEveryStateOfTheTable) {
  for (int depth : {8, 1}) {
    const int longest = depth == 8 ? 4500 : 1500;
    const std::vector<uint8_t> noise = gifpeer::MakeIndices(longest, 1, 1 << depth, Pattern::Noise, 77);
    for (int n = 1; n <= longest; ++n) {
      SCOPED_TRACE("depth " + std::to_string(depth) + ", " + std::to_string(n) + " pixels");
      ExpectGifRoundTrip(n, 1, depth, false, std::vector<uint8_t>(noise.begin(), noise.begin() + n));
      if (HasFailure()) return;
    }
  }
}

TEST(GifLzwEncoder, IndicesAboveTheDepthAreMasked) {
  // The writer's contract: only the low bits of each index are coded.
  std::vector<uint8_t> px = gifpeer::MakeIndices(64, 8, 4, Pattern::Noise, 3);
  std::vector<uint8_t> dirty = px;
  for (size_t i = 0; i < dirty.size(); ++i) dirty[i] = uint8_t(dirty[i] | (i * 37 & 0xFC));
  EXPECT_EQ(GifFile(GIFLZWCompress, 64, 8, 2, false, dirty), GifFile(GIFLZWCompress, 64, 8, 2, false, px));
}

// ---- TIFF ----

// libtiff over a file in memory.
struct TMemFile {
  std::vector<uint8_t> data;
  toff_t pos = 0;
};
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TMemFile*>(h);
  const tmsize_t k = std::max<tmsize_t>(0, std::min<tmsize_t>(n, tmsize_t(m->data.size()) - tmsize_t(m->pos)));
  std::memcpy(buf, m->data.data() + m->pos, size_t(k));
  m->pos += toff_t(k);
  return k;
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TMemFile*>(h);
  m->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : m->data.size() + off;
  return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TMemFile*>(h)->data.size(); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

// An 8-bit grey TIFF of one row holding the LZW strip `strip`, `width` bytes.
std::vector<uint8_t> OneRowTiff(const std::vector<uint8_t>& strip, uint32_t width) {
  std::vector<uint8_t> f = {'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&](uint32_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8)}); };
  const auto put32 = [&](uint32_t v) { f.insert(f.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  const uint32_t entries = 8, dataAt = 8 + 2 + 12 * entries + 4;
  put16(entries);
  const auto entry = [&](uint16_t tag, uint16_t type, uint32_t value) {
    put16(tag);
    put16(type);
    put32(1);
    if (type == 3) {
      put16(value);
      put16(0);
    } else {
      put32(value);
    }
  };
  entry(256, 4, width);
  entry(257, 4, 1);
  entry(258, 3, 8);
  entry(259, 3, 5);
  entry(262, 3, 1);
  entry(273, 4, dataAt);
  entry(278, 4, 1);
  entry(279, 4, uint32_t(strip.size()));
  put32(0);
  f.insert(f.end(), strip.begin(), strip.end());
  return f;
}

// libtiff's decoding of one-row files, with its warnings and errors counted.
std::vector<uint8_t> LibtiffRow(const std::vector<uint8_t>& file) {
  TMemFile m{file, 0};
  TIFF* t = TIFFClientOpen("mem", "r", &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
  if (!t) return {};
  std::vector<uint8_t> row(size_t(TIFFScanlineSize(t)));
  if (TIFFReadEncodedStrip(t, 0, row.data(), tmsize_t(row.size())) < 0) row.clear();
  TIFFClose(t);
  return row;
}

std::vector<uint8_t> OursRow(const std::vector<uint8_t>& strip, size_t width) {
  void* state = nullptr;
  const uint8_t* row = TIFFLZWDecompress(strip.data(), strip.size(), int32_t(width), state);
  std::vector<uint8_t> out;
  if (row) out.assign(row, row + width);
  TIFFLZWDecompress(nullptr, 0, 0, state);
  return out;
}

std::vector<uint8_t> TiffEncode(const std::vector<uint8_t>& bytes) {
  TTiffLzwEncoder enc;
  enc.Put(bytes.data(), bytes.size());
  enc.Finish();
  return enc.Out();
}

std::vector<uint8_t> Noise(size_t n, uint32_t seed, unsigned mod = 256) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (uint8_t& b : v) b = uint8_t(rng() % mod);
  return v;
}

// Runs of white and black bytes of every length up to a few hundred, with
// other bytes between: the long-run shortcut on and off.
std::vector<uint8_t> Runs(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v;
  while (v.size() < n) {
    const unsigned kind = rng() % 4;
    const uint8_t b = kind == 0 ? 0x00 : kind == 1 ? 0xFF : uint8_t(rng());
    v.insert(v.end(), kind < 2 ? 1 + rng() % 400 : 1 + rng() % 3, b);
  }
  v.resize(n);
  return v;
}

// Every length up to past the first table reset, for noise (a code nearly
// every byte), for a few byte values (long strings) and for long runs
// (ending anywhere in a run).
TEST(TiffLzwEncoder, DataEndingAtEveryStateOfTheTable) {
  QuietLibtiff();
  const struct {
    const char* name;
    std::vector<uint8_t> all;
  } sources[] = {{"noise", Noise(4400, 11)}, {"3 values", Noise(3000, 11, 3)}, {"runs", Runs(6000, 12)}};
  for (const auto& source : sources) {
    const std::vector<uint8_t>& all = source.all;
    for (size_t n = 1; n <= all.size(); ++n) {
      SCOPED_TRACE(std::to_string(n) + " bytes of " + source.name);
      const std::vector<uint8_t> bytes(all.begin(), all.begin() + std::ptrdiff_t(n));
      const std::vector<uint8_t> strip = TiffEncode(bytes);
      Warnings() = 0;
      EXPECT_EQ(LibtiffRow(OneRowTiff(strip, uint32_t(n))), bytes);
      EXPECT_EQ(Warnings(), 0) << LastWarning();
      EXPECT_EQ(OursRow(strip, n), bytes);
      if (HasFailure()) return;
    }
  }
}

// Greedy LZW byte by byte with a map for the table: the strip the encoder
// must make, whatever shortcuts it takes.
std::vector<uint8_t> ReferenceStrip(const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int bits = 0, width = 9;
  const auto code = [&](uint32_t c) {
    acc = acc << width | c;
    bits += width;
    while (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
    }
  };
  std::map<std::pair<uint32_t, uint8_t>, uint32_t> table;
  uint32_t next = 258;
  const auto grow = [&](uint32_t made) {
    if (made == 4094) {
      code(256);
      table.clear();
      next = 258;
      width = 9;
    } else if (made == (1u << width)) {
      ++width;
    }
  };
  code(256);
  if (!bytes.empty()) {
    uint32_t cur = bytes[0];
    for (size_t i = 1; i < bytes.size(); ++i) {
      const auto it = table.find({cur, bytes[i]});
      if (it != table.end()) {
        cur = it->second;
        continue;
      }
      code(cur);
      table[{cur, bytes[i]}] = next++;
      grow(next);
      cur = bytes[i];
    }
    code(cur);
    grow(next + 1);
  }
  code(257);
  if (bits) out.push_back(uint8_t(acc << (8 - bits)));
  return out;
}

TEST(TiffLzwEncoder, PiecesMakeTheSameStripAsGreedyMatching) {
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"empty", {}},
      {"one byte", {42}},
      {"noise over many table resets", Noise(60000, 5)},
      {"two values", Noise(50000, 6, 2)},
      {"one value", std::vector<uint8_t>(100000, 0xFF)},
      {"smooth rows", ByteRows(80000)},
      {"runs of white and black", Runs(400000, 8)},
      {"runs of white and black, short", Runs(5000, 9)},
  };
  std::mt19937 rng(9);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> whole = TiffEncode(c.bytes);
    EXPECT_EQ(whole, ReferenceStrip(c.bytes));
    TTiffLzwEncoder enc;
    for (size_t at = 0; at < c.bytes.size();) {
      const size_t n = std::min<size_t>(c.bytes.size() - at, rng() % 3000);
      enc.Put(c.bytes.data() + at, n);
      at += n;
    }
    enc.Finish();
    EXPECT_EQ(enc.Out(), whole);
    if (!c.bytes.empty()) {
      EXPECT_EQ(OursRow(whole, c.bytes.size()), c.bytes);
      Warnings() = 0;
      QuietLibtiff();
      EXPECT_EQ(LibtiffRow(OneRowTiff(whole, uint32_t(c.bytes.size()))), c.bytes);
      EXPECT_EQ(Warnings(), 0) << LastWarning();
    }
  }
}

// The writer: 24-bit LZW strips carry horizontal differences (Predictor 2),
// 1-bit ones none; libtiff gives the pixels back without a word.
TEST(TiffLzwEncoder, WriterMarksThePredictorAndLibtiffReadsThePage) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tifflzw");
  for (bool oneBit : {true, false}) {
    SCOPED_TRACE(oneBit ? "1-bit" : "24-bit");
    const int w = oneBit ? 1733 : 611, h = oneBit ? 900 : 307;
    TBitmap b(w, h, oneBit ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
    if (oneBit) {
      const std::vector<uint8_t> rows = BilevelRows(w, h, 4);
      const size_t bpr = (size_t(w) + 7) / 8;
      for (int y = 0; y < h; ++y) std::memcpy(b.ScanLine(y), &rows[size_t(y) * bpr], bpr);
    } else {
      // A gradient with a little noise: what the predictor is for.
      std::mt19937 rng(2);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          b.SetRGB(x, y, CreateRGB(uint8_t(x / 3 + rng() % 4), uint8_t(y + x / 7), uint8_t(255 - x / 3)));
    }
    TIOParamsVals p;
    p.TIFF_Compression = ioTIFF_LZW;
    p.BitsPerSample = oneBit ? 1 : 8;
    p.SamplesPerPixel = oneBit ? 1 : 3;
    const std::string file = (dir / (oneBit ? "one.tif" : "rgb.tif")).string();
    {
      TFileStream f(file, TFileMode::fmCreate);
      TProgressRec progress;
      TIFFWriteStream(f, false, b, p, progress);
    }
    Warnings() = 0;
    TLibtiffImage info;
    const std::vector<uint8_t> raw = LibtiffDecode(file, 0, &info);
    EXPECT_EQ(Warnings(), 0) << LastWarning();
    EXPECT_EQ(info.compression, COMPRESSION_LZW);
    TIFF* t = TIFFOpen(file.c_str(), "r");
    ASSERT_NE(t, nullptr);
    uint16_t predictor = 0;
    TIFFGetFieldDefaulted(t, TIFFTAG_PREDICTOR, &predictor);
    TIFFClose(t);
    EXPECT_EQ(predictor, oneBit ? 1 : 2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        TRGB want;
        if (oneBit) {
          const bool bit = raw[size_t(y) * ((size_t(w) + 7) / 8) + size_t(x) / 8] & (0x80 >> (x % 8));
          want = bit ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0);
        } else {
          const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
          want = CreateRGB(raw[i], raw[i + 1], raw[i + 2]);
        }
        if (!(want == b.Pixel(x, y))) FAIL() << "libtiff differs at " << x << "," << y;
      }
    const TBitmap back = ReadOurs(ReadWholeFile(file));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (!(back.Pixel(x, y) == b.Pixel(x, y))) FAIL() << "our reader differs at " << x << "," << y;
  }
}

}  // namespace
