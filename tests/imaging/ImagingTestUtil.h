// Small image makers shared by the imaging tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <random>

#include "imaging/Bitmap.h"

namespace imgtest {

inline TBitmap Random1Bit(int32_t w, int32_t h, uint32_t seed) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetBit(x, y, rng() & 1);
  return b;
}

inline TBitmap Random24(int32_t w, int32_t h, uint32_t seed) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  std::mt19937 rng(seed);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.SetRGB(x, y, CreateRGB(uint8_t(rng()), uint8_t(rng()), uint8_t(rng())));
  return b;
}

// Smooth colours like a photograph: many distinct values, no noise.
inline TBitmap Gradient24(int32_t w, int32_t h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      b.SetRGB(x, y, CreateRGB(uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x + y) * 127 / (w + h))));
  return b;
}

// A photograph-like page from integer arithmetic only (the same pixels on
// every machine): soft overlapping colour fields, a few hard-edged shapes,
// sensor-like noise and flat white margins.
inline TBitmap Photo24(int32_t w, int32_t h, uint32_t seed) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  uint32_t s = seed;
  const auto field = [](int32_t x, int32_t y, int32_t cx, int32_t cy, int32_t r) {
    const int64_t d2 = int64_t(x - cx) * (x - cx) + int64_t(y - cy) * (y - cy);
    const int64_t r2 = int64_t(r) * r;
    return d2 >= r2 ? 0 : int32_t(255 - d2 * 255 / r2);
  };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (y < h / 20 || x < w / 25) {
        b.SetRGB(x, y, CreateRGB(255, 255, 255));
        continue;
      }
      s = s * 1664525u + 1013904223u;
      const int32_t n = int32_t((s >> 27) & 7) - 4;
      const int32_t f1 = field(x, y, w / 3, h / 3, w / 2), f2 = field(x, y, 2 * w / 3, h / 2, w / 3);
      const int32_t f3 = field(x, y, w / 2, 4 * h / 5, w / 2);
      int32_t r = 40 + f1 * 3 / 4 + f3 / 5, g = 60 + f2 * 2 / 3 + (x * 40) / w, bl = 90 + f3 / 2 + (y * 60) / h;
      if ((x / (w / 7 + 1) + y / (h / 5 + 1)) % 4 == 1) {  // hard-edged blocks
        r = 200 - (y * 50) / h;
        g = 180 - f1 / 4;
        bl = 30;
      }
      const auto c = [n](int32_t v) { return uint8_t(std::clamp(v + n, 0, 255)); };
      b.SetRGB(x, y, CreateRGB(c(r), c(g), c(bl)));
    }
  return b;
}

// Every pixel of two bitmaps, 1-bit or 24-bit, equal.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(a.Pixel(x, y) == b.Pixel(x, y))) return false;
  return true;
}

}  // namespace imgtest
