#include <gtest/gtest.h>

#include <random>

#include "view/BitmapImage.h"

namespace {
// Random pixels on a width that is a multiple of neither 8 nor 4, so the
// whole-byte, four-pixel and tail paths all run.
TBitmap NoisePage(TPixelFormat fmt) {
  TBitmap bmp(37, 11, fmt);
  std::mt19937 rng(3);
  for (int y = 0; y < bmp.Height(); ++y)
    for (int x = 0; x < bmp.Width(); ++x) {
      if (fmt == TPixelFormat::pf1bit) bmp.SetBit(x, y, rng() & 1);
      else bmp.SetRGB(x, y, CreateRGB(uint8_t(rng()), uint8_t(rng()), uint8_t(rng())));
    }
  return bmp;
}

// Every destination pixel must be the bitmap pixel under it.
void ExpectStretch(const TBitmap& bmp, const TViewRect& src, int dw, int dh) {
  QImage out;
  RenderStretched(bmp, src, dw, dh, out);
  ASSERT_EQ(out.size(), QSize(dw, dh));
  ASSERT_EQ(out.format(), QImage::Format_RGB32);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      const int sx = std::clamp(TViewLayout::StretchSource(x, src.Left, src.Width(), dw), 0, bmp.Width() - 1);
      const int sy = std::clamp(TViewLayout::StretchSource(y, src.Top, src.Height(), dh), 0, bmp.Height() - 1);
      const TRGB c = bmp.Pixel(sx, sy);
      ASSERT_EQ(out.pixel(x, y), qRgb(c.r, c.g, c.b))
          << bmp.BitsPerPixel() << " bit, source " << src.Left << "+" << src.Width() << " to " << dw << ", at " << x
          << "," << y;
    }
}
}  // namespace

TEST(BitmapImage, StretchTakesThePixelUnderEveryDestinationPixel) {
  for (TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    const TBitmap bmp = NoisePage(fmt);
    // 1:1 from every start column and every width that fits.
    for (int left = 0; left < 10; ++left)
      for (int w = 1; left + w <= bmp.Width(); ++w) ExpectStretch(bmp, {left, 2, left + w, 9}, w, 7);
    // Enlarged, reduced, and up to the last column and row.
    ExpectStretch(bmp, {5, 1, 17, 5}, 36, 12);
    ExpectStretch(bmp, {0, 0, 37, 11}, 9, 4);
    ExpectStretch(bmp, {30, 8, 37, 11}, 29, 10);
  }
}
