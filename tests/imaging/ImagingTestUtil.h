// Small image makers shared by the imaging tests.
#pragma once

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

// Every pixel of two bitmaps, 1-bit or 24-bit, equal.
inline bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.PixelFormat() != b.PixelFormat()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(a.Pixel(x, y) == b.Pixel(x, y))) return false;
  return true;
}

}  // namespace imgtest
