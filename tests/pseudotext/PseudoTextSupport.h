// Pages, records and pixel helpers shared by the pseudo-text tests.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "analysis/Records.h"
#include "imageio/Imageboxio.h"
#include "imaging/Bitmap.h"
#include "imaging/ImageHost.h"

namespace pttest {

inline TRegionRec Region(int32_t l, int32_t t, int32_t r, int32_t b, bool marked = false, int32_t cellW = 0,
                         int32_t cellH = 0) {
  TRegionRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  rec.Marked = marked ? 1 : 0;
  rec.CharWidth = cellW ? cellW : int32_t(uint32_t(r) - uint32_t(l) + 1u);  // wraps for wild test records
  rec.CharHeight = cellH ? cellH : int32_t(uint32_t(b) - uint32_t(t) + 1u);
  return rec;
}

inline TAreaRec Area(int32_t l, int32_t t, int32_t r, int32_t b, int32_t cellW, int32_t cellH, int32_t count) {
  TAreaRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  rec.CharWidth = cellW;
  rec.CharHeight = cellH;
  rec.RegionCount = count;
  return rec;
}

inline TBitmap White(int32_t w, int32_t h, TPixelFormat fmt = TPixelFormat::pf1bit) { return TBitmap(w, h, fmt); }

// Black over the inclusive rectangle, clipped.
inline void Ink(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt) {
  for (int32_t y = std::max(t, 0); y <= std::min(bt, b.Height() - 1); ++y)
    for (int32_t x = std::max(l, 0); x <= std::min(r, b.Width() - 1); ++x) {
      if (b.PixelFormat() == TPixelFormat::pf1bit) b.SetBit(x, y, false);
      else b.SetRGB(x, y, TRGB{});
    }
}

inline bool IsWhite(const TBitmap& b, int32_t x, int32_t y) { return b.Pixel(x, y) == CreateRGB(255, 255, 255); }

// Black pixels in the rectangle [l, r) x [t, b), clipped.
inline int64_t BlackIn(const TBitmap& bmp, int64_t l, int64_t t, int64_t r, int64_t b) {
  int64_t n = 0;
  for (int64_t y = std::max<int64_t>(t, 0); y < std::min<int64_t>(b, bmp.Height()); ++y)
    for (int64_t x = std::max<int64_t>(l, 0); x < std::min<int64_t>(r, bmp.Width()); ++x)
      n += !IsWhite(bmp, int32_t(x), int32_t(y));
  return n;
}

inline int64_t BlackCount(const TBitmap& bmp) { return BlackIn(bmp, 0, 0, bmp.Width(), bmp.Height()); }

inline void Scramble(TBitmap& bmp, unsigned seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < bmp.BitsSize(); ++i) bmp.Bits()[i] = uint8_t(rng());
}

// A document page read the way the program reads one.
inline bool LoadPage(const std::string& path, TBitmap& out) {
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.LoadFromFile(path);
  out = *host.GetFBitmap();
  return !out.Empty();
}

}  // namespace pttest
