// Helpers shared by the fuzz targets that drive the core with structured
// input: a reader of the fuzzer's bytes, an invariant check that aborts,
// and small pages of every depth the image model holds.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/Bitmap.h"

[[noreturn]] inline void FuzzFail(const char* target, const char* what, int line) {
  std::fprintf(stderr, "%s: invariant broken at line %d: %s\n", target, line, what);
  std::abort();
}

// The harness's own pixel loops need no coverage feedback; leaving them
// uninstrumented keeps the fuzzer fast.
#if defined(__clang__)
#define HARNESS_LOOP __attribute__((no_sanitize("coverage")))
#else
#define HARNESS_LOOP
#endif

// Reads the input front to back; past its end every value is 0.
class TFuzzReader {
 public:
  TFuzzReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
  bool Empty() const { return n_ == 0; }
  uint8_t U8() {
    if (n_ == 0) return 0;
    --n_;
    return *p_++;
  }
  uint32_t U32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(U8()) << (8 * i);
    return v;
  }
  uint64_t U64() {
    uint64_t v = U32();
    return v | uint64_t(U32()) << 32;
  }
  double F64() {
    const uint64_t v = U64();
    double d;
    std::memcpy(&d, &v, sizeof d);
    return d;
  }
  // A coordinate against a side of `size` (>= 1): mostly near or on it,
  // sometimes any int32 or an extreme.
  int32_t Coord(int32_t size) {
    const uint8_t mode = U8();
    switch (mode & 3) {
      case 0: return int32_t(U8() % uint32_t(size + 4)) - 2;
      case 1: return int32_t(U8() % uint32_t(size));
      case 2: return int32_t(U32());
      default: {
        const int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1, 0, size - 1, size, INT32_MAX - 1, INT32_MAX};
        return extremes[U8() & 7];
      }
    }
  }
  // A 64-bit coordinate: like Coord, or any int64.
  int64_t Coord64(int32_t size) {
    const uint8_t mode = U8();
    if ((mode & 3) == 3) {
      const int64_t extremes[] = {INT64_MIN, INT64_MIN + 1, INT64_MAX, INT64_MAX - 1,
                                  int64_t(1) << 62, -(int64_t(1) << 62), int64_t(1) << 32, int64_t(INT32_MAX) + 1};
      return extremes[(mode >> 2) & 7];
    }
    if ((mode & 3) == 2) return int64_t(U64());
    return Coord(size);
  }

 private:
  const uint8_t* p_;
  size_t n_;
};

// A record's corners: either a rectangle wholly on a w x h page or four
// coordinates of any kind.
template <class R>
void ReadFuzzRect(TFuzzReader& in, R& r, int32_t w, int32_t h) {
  if (in.U8() & 1) {
    r.Left = in.U8() % w;
    r.Right = r.Left + in.U8() % (w - r.Left);
    r.Top = in.U8() % h;
    r.Bottom = r.Top + in.U8() % (h - r.Top);
  } else {
    r.Left = in.Coord(w);
    r.Top = in.Coord(h);
    r.Right = in.Coord(w);
    r.Bottom = in.Coord(h);
  }
}

// A small page (1 to maxSide pixels a side) of 1, 4, 8, 16, 24 or 32 bits,
// the palette of the palette depths of any length (none, a few, more than
// the depth can index), its bytes (padding included) a pattern.
inline void FuzzMakePage(TFuzzReader& in, TBitmap& page, int32_t maxSide) {
  const uint8_t kind = in.U8();
  const int32_t w = 1 + in.U8() % maxSide, h = 1 + in.U8() % maxSide;
  const TRGB colours[] = {CreateRGB(0, 0, 0),   CreateRGB(255, 255, 255), CreateRGB(250, 250, 250),
                          CreateRGB(255, 0, 0), CreateRGB(0, 128, 0),     CreateRGB(255, 255, 255)};
  const int depths[] = {1, 24, 8, 4, 16, 32, 1, 24};
  const int bpp = depths[kind & 7];
  if (bpp == 1) page.SetSize(w, h, TPixelFormat::pf1bit);
  else if (bpp == 24) page.SetSize(w, h, TPixelFormat::pf24bit);
  else page.SetSizeOther(w, h, bpp);
  if (bpp == 4 || bpp == 8) {
    // None, two, four, or twenty of which only those past the sixteenth
    // are white (more than a 4-bit pixel can index).
    const int n = (kind >> 3) % 4 == 3 ? 20 : (kind >> 3) % 4 * 2;
    for (int i = 0; i < n; ++i)
      page.palette.push_back(n == 20 ? (i >= 16 ? colours[1] : colours[(i + (kind >> 5)) % 2 * 3])
                                     : colours[(i + (kind >> 5)) % 6]);
  }
  const uint8_t seed = in.U8(), density = in.U8();
  // Mostly white (all bits set) with ink, so that ands and copies show.
  for (size_t i = 0; i < page.BitsSize(); ++i) {
    const uint8_t v = uint8_t(i * 131 + seed);
    page.Bits()[i] = (density & 1) ? v : uint8_t(v | ((i * 7 + density) % 5 ? 0xFF : 0x00));
  }
}

// A pixel as the bitmap stores it, whatever the depth.
HARNESS_LOOP inline uint32_t FuzzStored(const TBitmap& b, int32_t x, int32_t y) {
  const uint8_t* row = b.ScanLine(y);
  switch (b.BitsPerPixel()) {
    case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    case 24: return uint32_t(row[3 * x]) | uint32_t(row[3 * x + 1]) << 8 | uint32_t(row[3 * x + 2]) << 16;
    default:
      return uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
             uint32_t(row[4 * x + 3]) << 24;
  }
}

// Every bit of a pixel set: white paper, the identity of the and.
inline uint32_t FuzzAllOnes(int bpp) { return bpp >= 32 ? 0xFFFFFFFFu : (uint32_t(1) << bpp) - 1; }

// A page as stored values, row by row from the top.
struct TFuzzPixels {
  int32_t w = 0, h = 0;
  int bpp = 1;
  std::vector<uint32_t> px;
  uint32_t& At(int32_t x, int32_t y) { return px[size_t(y) * size_t(w) + size_t(x)]; }
  uint32_t At(int32_t x, int32_t y) const { return px[size_t(y) * size_t(w) + size_t(x)]; }
  bool operator==(const TFuzzPixels& o) const { return w == o.w && h == o.h && bpp == o.bpp && px == o.px; }
};

HARNESS_LOOP inline TFuzzPixels FuzzSnapshot(const TBitmap& b) {
  TFuzzPixels m;
  m.w = b.Width();
  m.h = b.Height();
  m.bpp = b.BitsPerPixel();
  m.px.resize(size_t(m.w) * size_t(m.h));
  for (int32_t y = 0; y < m.h; ++y)
    for (int32_t x = 0; x < m.w; ++x) m.At(x, y) = FuzzStored(b, x, y);
  return m;
}
