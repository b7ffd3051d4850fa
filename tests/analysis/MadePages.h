// Made pages for the skew and scan-border tests: lines of letter-like
// shapes, dithered photos, scanner bands, and the fixture pages by name.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "TestSupport.h"
#include "imageio/Imageboxio.h"
#include "imaging/Bitmap.h"

namespace made {

inline void Ink(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt) {
  for (int32_t y = std::max(0, t); y <= std::min(bt, b.Height() - 1); ++y)
    for (int32_t x = std::max(0, l); x <= std::min(r, b.Width() - 1); ++x) b.SetBit(x, y, false);
}

inline TBitmap White(int32_t w, int32_t h) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  b.Fill1(true);
  return b;
}

// One line of letter outlines (some with ascenders or descenders) between
// x0 and x1 on `baseline`, in words.
inline void TextLine(TBitmap& b, int32_t x0, int32_t x1, int32_t baseline, int32_t xh, std::mt19937& rng) {
  const int32_t stroke = std::max(2, xh / 8);
  int32_t x = x0;
  while (x < x1) {
    const int32_t letters = 2 + int32_t(rng() % 7);
    for (int32_t i = 0; i < letters && x < x1; ++i) {
      const int32_t w = std::min(xh / 2 + int32_t(rng() % uint32_t(xh)), x1 - x);
      int32_t top = baseline - xh, bottom = baseline;
      const uint32_t kind = rng() % 5;
      if (kind == 0) top = baseline - xh * 3 / 2;
      if (kind == 1) bottom = baseline + xh / 2;
      Ink(b, x, top, x + stroke - 1, bottom);
      Ink(b, x + w - stroke, top, x + w - 1, bottom);
      Ink(b, x, baseline - xh, x + w - 1, baseline - xh + stroke - 1);
      Ink(b, x, baseline - stroke + 1, x + w - 1, baseline);
      x += w + xh / 4;
    }
    x += xh;
  }
}

// Level lines of text filling the box, `pitch` apart.
inline void Text(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt, uint32_t seed, int32_t xh = 20,
                 int32_t pitch = 44) {
  std::mt19937 rng(seed);
  for (int32_t base = t + xh * 3 / 2; base + xh / 2 <= bt; base += pitch) TextLine(b, l, r, base, xh, rng);
}

// A photo: a smooth field of greys dithered at random, with a dark patch.
inline void Photo(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt, uint32_t seed) {
  std::mt19937 rng(seed);
  const double fx = 0.011 + (rng() % 7) * 0.002, fy = 0.017 + (rng() % 5) * 0.002;
  for (int32_t y = std::max(0, t); y <= std::min(bt, b.Height() - 1); ++y)
    for (int32_t x = std::max(0, l); x <= std::min(r, b.Width() - 1); ++x) {
      double v = 0.5 + 0.3 * std::sin(x * fx) * std::cos(y * fy);
      const double dx = x - (l + r) / 2.0, dy = y - (t + bt) / 2.0;
      v += 0.35 * std::exp(-(dx * dx + dy * dy) / (2.0 * 60 * 60));
      if (double(rng() % 1000) < std::clamp(v, 0.0, 1.0) * 1000) b.SetBit(x, y, false);
    }
}

// The same page as 24 bits: ink dark blue-grey, paper off-white.
inline TBitmap To24(const TBitmap& b) {
  TBitmap out(b.Width(), b.Height(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x)
      out.SetRGB(x, y, b.GetBit(x, y) ? CreateRGB(246, 244, 238) : CreateRGB(40, 36, 60));
  return out;
}

// A fixture page decoded by the program's own TIFF reader; empty when the
// fixtures folder is absent.
inline TBitmap Fixture(const std::string& name) {
  TBitmap b;
  const std::string path = testsupport::FixturePage(name);
  if (path.empty()) return b;
  TImageBoxIO io;
  io.SetAttachedBitmap(&b);
  io.LoadFromFile(path);
  return b;
}

inline TBitmap Crop(const TBitmap& b, int32_t l, int32_t t, int32_t w, int32_t h) {
  TBitmap out(w, h, b.PixelFormat());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      if (b.PixelFormat() == TPixelFormat::pf1bit) out.SetBit(x, y, b.GetBit(l + x, t + y));
      else out.SetRGB(x, y, b.GetRGB(l + x, t + y));
  return out;
}

}  // namespace made
