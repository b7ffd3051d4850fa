// Rotation and flipping of the target bitmap, and the free routines behind them.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "Imageboxproc.h"

namespace {
constexpr int kTile = 64;  // pixels per side of a quarter-turn tile: keeps both images in cache

constexpr std::array<uint8_t, 256> MakeReverseTable() {
  std::array<uint8_t, 256> t{};
  for (int v = 0; v < 256; ++v) {
    int r = 0;
    for (int b = 0; b < 8; ++b)
      if (v & (1 << b)) r |= 0x80 >> b;
    t[size_t(v)] = uint8_t(r);
  }
  return t;
}
constexpr auto kReverse = MakeReverseTable();

// An 8 x 8 bit matrix, rows a[0..7], column 0 the most significant bit:
// t[j] gets column j, its bit k (from the top) taken from row k.
inline void Transpose8(const uint8_t a[8], uint8_t t[8]) {
  uint32_t x = uint32_t(a[0]) << 24 | uint32_t(a[1]) << 16 | uint32_t(a[2]) << 8 | a[3];
  uint32_t y = uint32_t(a[4]) << 24 | uint32_t(a[5]) << 16 | uint32_t(a[6]) << 8 | a[7];
  uint32_t u = (x ^ (x >> 7)) & 0x00AA00AAu;
  x = x ^ u ^ (u << 7);
  u = (y ^ (y >> 7)) & 0x00AA00AAu;
  y = y ^ u ^ (u << 7);
  u = (x ^ (x >> 14)) & 0x0000CCCCu;
  x = x ^ u ^ (u << 14);
  u = (y ^ (y >> 14)) & 0x0000CCCCu;
  y = y ^ u ^ (u << 14);
  u = (x & 0xF0F0F0F0u) | ((y >> 4) & 0x0F0F0F0Fu);
  y = ((x << 4) & 0xF0F0F0F0u) | (y & 0x0F0F0F0Fu);
  x = u;
  for (int i = 0; i < 4; ++i) {
    t[i] = uint8_t(x >> (24 - 8 * i));
    t[4 + i] = uint8_t(y >> (24 - 8 * i));
  }
}

// dst bit x = src bit width-1-x; the padding bits of the last byte become 1.
void ReverseBits(uint8_t* dst, const uint8_t* src, int32_t width) {
  const int32_t nb = (width + 7) / 8;
  const int s = 8 * nb - width;
  if (s == 0) {
    for (int32_t i = 0; i < nb; ++i) dst[i] = kReverse[src[nb - 1 - i]];
    return;
  }
  for (int32_t i = 0; i < nb; ++i) {
    const unsigned hi = kReverse[src[nb - 1 - i]];
    const unsigned lo = i + 1 < nb ? kReverse[src[nb - 2 - i]] : 0xFFu;
    dst[i] = uint8_t((hi << s) | (lo >> (8 - s)));
  }
}

template <typename T>
std::vector<T*> RowTable(TBitmap& b) {
  std::vector<T*> rows(size_t(b.Height()));
  for (int32_t y = 0; y < b.Height(); ++y) rows[size_t(y)] = reinterpret_cast<T*>(b.ScanLine(y));
  return rows;
}
template <typename T>
std::vector<const T*> RowTable(const TBitmap& b) {
  std::vector<const T*> rows(size_t(b.Height()));
  for (int32_t y = 0; y < b.Height(); ++y) rows[size_t(y)] = reinterpret_cast<const T*>(b.ScanLine(y));
  return rows;
}

// 24-bit quarter turn, tile by tile: dst(x', y') = src(map(x', y')). Each
// destination row of a tile walks one source column; four pixels go out as
// three 32-bit words. A pixel is read as a 32-bit word too, but for the
// last one of the buffer, whose fourth byte may lie past it.
template <bool Clockwise>
void QuarterTurn24(const TBitmap& src, TBitmap& dst) {
  const int32_t w = src.Width(), h = src.Height();
  TBitmap out(h, w, TPixelFormat::pf24bit);
  if (w == 0 || h == 0) {
    dst.Swap(out);
    return;
  }
  const uint8_t* const srcEnd = src.Bits() + src.BitsSize();
  // Rows are equidistant: ScanLine(y + 1) - ScanLine(y) is the same for all y.
  const ptrdiff_t down = h > 1 ? src.ScanLine(1) - src.ScanLine(0) : 0;
  const ptrdiff_t step = Clockwise ? -down : down;
  const auto load = [srcEnd](const uint8_t* p) {
    uint32_t v;
    if (p + 4 <= srcEnd) std::memcpy(&v, p, 4);
    else v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    return v;
  };
  for (int32_t ty = 0; ty < w; ty += kTile) {
    const int32_t yEnd = std::min(w, ty + kTile);
    for (int32_t tx = 0; tx < h; tx += kTile) {
      const int32_t xEnd = std::min(h, tx + kTile);
      for (int32_t y = ty; y < yEnd; ++y) {
        uint8_t* d = out.ScanLine(y) + 3 * size_t(tx);
        // cw: dst(x, y) = src(y, h-1-x), up the source column;
        // ccw: dst(x, y) = src(w-1-y, x), down it.
        const uint8_t* s = Clockwise ? src.ScanLine(h - 1 - tx) + 3 * size_t(y) : src.ScanLine(tx) + 3 * size_t(w - 1 - y);
        int32_t x = tx;
        for (; x + 4 <= xEnd; x += 4) {
          const uint32_t p0 = load(s), p1 = load(s + step), p2 = load(s + 2 * step), p3 = load(s + 3 * step);
          const uint32_t w0 = (p0 & 0xFFFFFF) | p1 << 24;
          const uint32_t w1 = (p1 >> 8 & 0xFFFF) | p2 << 16;
          const uint32_t w2 = (p2 >> 16 & 0xFF) | p3 << 8;
          std::memcpy(d, &w0, 4);
          std::memcpy(d + 4, &w1, 4);
          std::memcpy(d + 8, &w2, 4);
          d += 12;
          s += 4 * step;
        }
        for (; x < xEnd; ++x, d += 3, s += step) {
          d[0] = s[0];
          d[1] = s[1];
          d[2] = s[2];
        }
      }
    }
  }
  dst.Swap(out);
}

// Exact 1-bit quarter turns by 8 x 8 bit transposes. Pixels outside the
// source never occur; padding bits come out set, like a fresh bitmap.
void QuarterTurn1(const TBitmap& src, TBitmap& out, bool clockwise, TProgressRec& progress) {
  const int32_t w = src.Width(), h = src.Height();
  const int32_t srcBytes = (w + 7) / 8, dstBytes = (h + 7) / 8;
  const auto in = RowTable<uint8_t>(src);
  const auto rows = RowTable<uint8_t>(out);
  uint8_t a[8], t[8];
  const uint8_t* r[8];
  for (int32_t bx = 0; bx < dstBytes; ++bx) {
    for (int k = 0; k < 8; ++k) {
      // destination column 8 bx + k comes from source row sy
      const int32_t sy = clockwise ? h - 1 - (8 * bx + k) : 8 * bx + k;
      r[k] = (sy >= 0 && sy < h) ? in[size_t(sy)] : nullptr;
    }
    for (int32_t q = 0; q < srcBytes; ++q) {
      for (int k = 0; k < 8; ++k) a[k] = r[k] ? r[k][q] : 0xFF;
      Transpose8(a, t);
      const int32_t n = std::min(8, w - 8 * q);
      for (int j = 0; j < n; ++j) {
        const int32_t sx = 8 * q + j;
        rows[size_t(clockwise ? sx : w - 1 - sx)][bx] = t[j];
      }
    }
    progress.ReportPercent(int32_t(int64_t(std::min(h, 8 * bx + 8)) * 100 / h));
  }
}

void HalfTurn1(const TBitmap& src, TBitmap& out, TProgressRec& progress) {
  const int32_t h = src.Height();
  for (int32_t y = 0; y < h; ++y) {
    ReverseBits(out.ScanLine(y), src.ScanLine(h - 1 - y), src.Width());
    progress.ReportPercent(int32_t(int64_t(y + 1) * 100 / h));
  }
}

// Nearest with halves to even, as an int.
inline int32_t Rnd(double v) { return int32_t(std::nearbyint(v)); }

// (P F + C G) / 4096 rounded, limited to 0..255: adding half and shifting
// is the rounding; rounding the sum once more would lift every odd value of
// an even area by one.
inline uint8_t Blend(int p, int c, int32_t f, int32_t g) {
  return uint8_t(std::clamp((p * f + c * g + 2048) >> 12, 0, 255));
}
inline TRGB Blend(const TRGB& p, const TRGB& c, int32_t f, int32_t g) {
  TRGB o;
  o.b = Blend(p.b, c.b, f, g);
  o.g = Blend(p.g, c.g, f, g);
  o.r = Blend(p.r, c.r, f, g);
  return o;
}

// Places a line of n pixels at `start` in a line of dstLen pixels, blending
// each with its predecessor by the fraction F / 4096 when antialiasing.
void ShearLine(const TRGB* src, ptrdiff_t srcStride, int32_t n, TRGB* dst, ptrdiff_t dstStride, int32_t dstLen,
               int32_t start, bool antialias, int32_t f, const TRGB& bg) {
  if (!antialias) {
    const int32_t k0 = std::max(0, -start), k1 = std::min(n, dstLen - start);
    for (int32_t k = k0; k < k1; ++k) dst[(start + k) * dstStride] = src[k * srcStride];
    return;
  }
  const int32_t g = 4096 - f;
  TRGB prev = bg;
  for (int32_t k = 0; k < n; ++k) {
    const TRGB cur = src[k * srcStride];
    const int32_t pos = start + k;
    if (pos >= 0 && pos < dstLen) dst[pos * dstStride] = Blend(prev, cur, f, g);
    prev = cur;
  }
  const int32_t pos = start + n;
  if (f > 0 && pos >= 0 && pos < dstLen) dst[pos * dstStride] = Blend(prev, bg, f, g);
}

void CheckBuffer(int64_t w, int64_t h) {
  if (w < 0 || h < 0 || uint64_t(w) * uint64_t(h) * 3 > TBitmap::kMaxPixelBytes)
    throw EInvalidGraphic("Image too large (" + std::to_string(w) + " x " + std::to_string(h) + ")");
}

struct TShearSizes {
  double theta, t, sn;
  int32_t w1, d1, h2, d2, h3, w3;
};

// The sizes of the three passes; throws before anything is allocated when a
// buffer would be too large.
TShearSizes ShearSizes(int32_t w, int32_t h, double angle) {
  TShearSizes z;
  z.theta = angle * M_PI / 180.0;
  z.t = std::fabs(std::sin(z.theta / 2) / std::cos(z.theta / 2));
  z.sn = std::fabs(std::sin(z.theta));
  z.w1 = Rnd(h * z.t + w + 1);
  z.d1 = Rnd((z.w1 - w) * z.sn);
  z.h2 = Rnd(z.w1 * z.sn + h + 1);
  z.d2 = Rnd((z.h2 - h - z.d1) * z.t);
  z.h3 = Rnd(z.h2 - 2.0 * z.d1);
  z.w3 = Rnd(z.h3 * z.t + z.w1 + 1 - 2.0 * z.d2);
  CheckBuffer(z.w1, h);
  CheckBuffer(z.w1, z.h3);
  CheckBuffer(z.w3, z.h3);
  return z;
}

// Pixel formats the model does not hold become 24-bit before they turn.
void To24IfOther(TBitmap& b) {
  if (b.PixelFormat() != TPixelFormat::pfOther) return;
  TBitmap out(b.Width(), b.Height(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) out.SetRGB(x, y, b.Pixel(x, y));
  b.Swap(out);
}
}  // namespace

void _Rot90(const TBitmap& src, TBitmap& dst) { QuarterTurn24<false>(src, dst); }
void _Rot90o(const TBitmap& src, TBitmap& dst) { QuarterTurn24<true>(src, dst); }

namespace {
struct TCutAngle {
  double c, s;
  int32_t w, h;
};
// Cosine and sine cut to four decimals, and the size they give.
TCutAngle CutAngle(const TBitmap& b, double angle) {
  const double beta = angle / -57.295779513082320877;
  TCutAngle a;
  a.c = std::trunc(std::cos(beta) * 10000) / 10000;
  a.s = std::trunc(std::sin(beta) * 10000) / 10000;
  a.w = int32_t(std::trunc(std::fabs(b.Width() * a.c) + std::fabs(b.Height() * a.s)));
  a.h = int32_t(std::trunc(std::fabs(b.Width() * a.s) + std::fabs(b.Height() * a.c)));
  return a;
}
}  // namespace

void _rotate1bitByMapping(TBitmap& bmp, double angle, int bgBit, TProgressRec& progress) {
  const TCutAngle a = CutAngle(bmp, angle);
  TBitmap out(a.w, a.h, TPixelFormat::pf1bit);
  const int32_t w = bmp.Width(), h = bmp.Height();
  const double cx = w / 2.0 - 0.5, cy = h / 2.0 - 0.5;
  const double ocx = a.w / 2.0 - 0.5, ocy = a.h / 2.0 - 0.5;
  const auto in = RowTable<uint8_t>(static_cast<const TBitmap&>(bmp));
  for (int32_t y = 0; y < a.h; ++y) {
    uint8_t* d = out.ScanLine(y);
    const double v = y - ocy;
    for (int32_t x = 0; x < a.w; ++x) {
      const double u = x - ocx;
      const double fx = std::trunc(cx + a.c * u + a.s * v);
      const double fy = std::trunc(cy - a.s * u + a.c * v);
      const bool inside = fx >= 0 && fx < w && fy >= 0 && fy < h;
      _SetPixelbw(d, x, inside ? _GetPixelbw(in[size_t(fy)], int32_t(fx)) : bgBit);
    }
    progress.ReportPercent(int32_t(int64_t(y + 1) * 100 / a.h));
  }
  bmp.Swap(out);
}

void _rotate1bit(TBitmap& bmp, double angle, int bgBit, TProgressRec& progress) {
  const TCutAngle a = CutAngle(bmp, angle);
  // Where the cut values are exact quarter turns every destination pixel
  // has exactly one source pixel; move the bits eight by eight.
  const bool identity = a.c == 1.0 && a.s == 0.0;
  const bool ccw = a.c == 0.0 && a.s == -1.0, cw = a.c == 0.0 && a.s == 1.0;
  const bool half = a.c == -1.0 && a.s == 0.0;
  if (bmp.Empty() || !(identity || ccw || cw || half)) {
    _rotate1bitByMapping(bmp, angle, bgBit, progress);
    return;
  }
  if (identity) {
    progress.ReportPercent(100);
    return;
  }
  TBitmap out(a.w, a.h, TPixelFormat::pf1bit);
  if (half) HalfTurn1(bmp, out, progress);
  else QuarterTurn1(bmp, out, cw, progress);
  bmp.Swap(out);
}

void _ShearRotate(const TBitmap& src, TBitmap& dst, int32_t angle, bool antialias, const TRGB& bg,
                  TProgressRec& progress) {
  _ShearRotateBy(src, dst, double(angle), antialias, bg, progress);
}

void _ShearRotateBy(const TBitmap& src, TBitmap& dst, double angle, bool antialias, const TRGB& bg,
                    TProgressRec& progress) {
  const TShearSizes z = ShearSizes(src.Width(), src.Height(), angle);
  const double t = z.t, sn = z.sn, theta = z.theta;
  const int32_t w = src.Width(), h = src.Height();
  const int32_t w1 = z.w1, d1 = z.d1, d2 = z.d2, h3 = z.h3, w3 = z.w3;
  const bool positive = theta > 0;
  const double total = h + w1 + h3 + 0.5;
  int32_t done = 0;
  auto step = [&] { progress.ReportPercent(int32_t(++done * 100 / total)); };

  std::vector<TRGB> b1(size_t(w1) * size_t(h), bg);
  for (int32_t i = 0; i < h; ++i) {
    const double shift = (positive ? i : h - i) * t;
    const int32_t start = Rnd(shift);
    const int32_t f = int32_t(std::trunc((shift - start) * 4096));
    ShearLine(reinterpret_cast<const TRGB*>(src.ScanLine(i)), 1, w, b1.data() + size_t(i) * w1, 1, w1, start,
              antialias, f, bg);
    step();
  }
  std::vector<TRGB> b2(size_t(w1) * size_t(h3), bg);
  for (int32_t c = 0; c < w1; ++c) {
    const double shift = (positive ? w1 - c : c) * sn;
    const int32_t f = Rnd((shift - Rnd(shift)) * 4096);
    ShearLine(b1.data() + c, w1, h, b2.data() + c, w1, h3, Rnd(shift) - d1, antialias, f, bg);
    step();
  }
  b1 = {};
  TBitmap out(w3, h3, TPixelFormat::pf24bit);
  out.Fill(bg);
  for (int32_t r = 0; r < h3; ++r) {
    const double shift = (positive ? r : h3 - r) * t;
    const int32_t f = Rnd((shift - Rnd(shift)) * 4096);
    ShearLine(b2.data() + size_t(r) * w1, 1, w1, reinterpret_cast<TRGB*>(out.ScanLine(r)), 1, w3,
              Rnd(shift) - d2, antialias, f, bg);
    step();
  }
  dst.Swap(out);
}

void _FlipBitmap(TBitmap& bmp, TFlipDir dir) {
  const int32_t w = bmp.Width(), h = bmp.Height();
  if (dir == fdVertical) {
    std::vector<uint8_t> tmp(bmp.RowBytes());
    for (int32_t y = 0; y < h / 2; ++y) {
      uint8_t* a = bmp.ScanLine(y);
      uint8_t* b = bmp.ScanLine(h - 1 - y);
      std::memcpy(tmp.data(), a, tmp.size());
      std::memcpy(a, b, tmp.size());
      std::memcpy(b, tmp.data(), tmp.size());
    }
  } else if (bmp.PixelFormat() == TPixelFormat::pf1bit) {
    std::vector<uint8_t> tmp(bmp.RowBytes());
    for (int32_t y = 0; y < h; ++y) {
      ReverseBits(tmp.data(), bmp.ScanLine(y), w);
      std::memcpy(bmp.ScanLine(y), tmp.data(), size_t(w + 7) / 8);
    }
  } else {
    for (int32_t y = 0; y < h; ++y) {
      TRGB* row = reinterpret_cast<TRGB*>(bmp.ScanLine(y));
      std::reverse(row, row + w);
    }
  }
  bmp.Touch();
}

void TImageBoxProc::Rotate(int32_t angle, bool antialias) {
  if (!bitmap_ || bitmap_->Empty()) return;
  To24IfOther(*bitmap_);
  if (bitmap_->PixelFormat() == TPixelFormat::pf24bit) {
    Rotate24(angle, antialias);
  } else {
    SaveUndo();
    TProgressRec progress = MakeProgress();
    _rotate1bit(*bitmap_, angle, Background != 0 ? 1 : 0, progress);
  }
  Update();
}

void TImageBoxProc::Rotate24(int32_t angle, bool antialias) {
  int32_t n = angle % 360;
  // What is left after the quarter turns, and whether they swap the sides.
  int32_t rest = n, turns = 0;
  while (rest > 45) rest -= 90, ++turns;
  while (rest < -45) rest += 90, ++turns;
  // A shear too large is refused before the image is touched.
  if (rest != 0)
    (void)ShearSizes(turns % 2 ? bitmap_->Height() : bitmap_->Width(),
                     turns % 2 ? bitmap_->Width() : bitmap_->Height(), rest);
  SaveUndo();
  TBitmap s;
  // Quarter turns first; the scratch and the target trade places instead of
  // copying.
  if (n >= -45 && n <= 45) s.Swap(*bitmap_);
  while (n > 45) {
    _Rot90(*bitmap_, s);
    n -= 90;
    if (n <= 45) break;
    bitmap_->Swap(s);
  }
  while (n < -45) {
    _Rot90o(*bitmap_, s);
    n += 90;
    if (n >= -45) break;
    bitmap_->Swap(s);
  }
  if (n == 0) {
    bitmap_->Swap(s);
    return;
  }
  TProgressRec progress = MakeProgress();
  _ShearRotate(s, *bitmap_, n, antialias, GetReBackground(), progress);
}

void TImageBoxProc::Flip(TFlipDir dir) {
  if (!bitmap_ || bitmap_->Empty()) return;
  To24IfOther(*bitmap_);
  SaveUndo();
  _FlipBitmap(*bitmap_, dir);
  Update();
}
