#include <gtest/gtest.h>

#include "imaging/Bitmap.h"

TEST(Bitmap, RowLengthsArePaddedToFourBytes) {
  struct Case { int w; TPixelFormat f; size_t row; };
  const Case cases[] = {
      {3, TPixelFormat::pf24bit, 12}, {33, TPixelFormat::pf1bit, 8}, {1, TPixelFormat::pf1bit, 4},
      {32, TPixelFormat::pf1bit, 4},  {4, TPixelFormat::pf24bit, 12}, {1, TPixelFormat::pf24bit, 4},
  };
  for (const auto& c : cases) {
    TBitmap b(c.w, 2, c.f);
    EXPECT_EQ(b.RowBytes(), c.row) << c.w;
    EXPECT_EQ(b.BitsSize(), c.row * 2);
  }
}

TEST(Bitmap, TopRowIsLastInMemoryAndSetBitIsWhite) {
  TBitmap b(16, 3, TPixelFormat::pf1bit);
  EXPECT_EQ(b.ScanLine(2), b.Bits());
  EXPECT_EQ(b.ScanLine(0), b.Bits() + 2 * b.RowBytes());
  b.ScanLine(0)[0] = 0x80;
  b.ScanLine(0)[1] = 0x00;
  EXPECT_TRUE(b.GetBit(0, 0));
  for (int x = 1; x < 16; ++x) EXPECT_FALSE(b.GetBit(x, 0)) << x;
  EXPECT_EQ(b.Pixel(0, 0), CreateRGB(255, 255, 255));
  EXPECT_EQ(b.Pixel(1, 0), CreateRGB(0, 0, 0));
}

TEST(Bitmap, NewPixelsAreWhite) {
  TBitmap b(5, 4, TPixelFormat::pf24bit);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(b.GetRGB(x, y), CreateRGB(255, 255, 255));
  b.SetSize(9, 2, TPixelFormat::pf1bit);
  for (int x = 0; x < 9; ++x) EXPECT_TRUE(b.GetBit(x, 1));
}

TEST(Bitmap, RefusesMoreThanOneGibibyteOfPixels) {
  TBitmap b(10, 10, TPixelFormat::pf24bit);
  EXPECT_THROW(b.SetSize(20000, 20000, TPixelFormat::pf24bit), EInvalidGraphic);
  EXPECT_EQ(b.Width(), 10);  // unchanged after the refusal
  EXPECT_THROW(b.SetSize(-1, 5, TPixelFormat::pf1bit), EInvalidGraphic);
  EXPECT_NO_THROW(b.SetSize(20000, 20000, TPixelFormat::pf1bit));
}

TEST(Imgdefs, GreyLevelAndPlatformColour) {
  EXPECT_EQ(GreyLevel(CreateRGB(255, 255, 255)), 255);
  EXPECT_EQ(GreyLevel(CreateRGB(100, 0, 0)), 30);
  EXPECT_EQ(GreyLevel(CreateRGB(1, 1, 1)), 1);
  const TRGB c = ColorToRGB(0x00332211);
  EXPECT_EQ(c.r, 0x11);
  EXPECT_EQ(c.g, 0x22);
  EXPECT_EQ(c.b, 0x33);
  EXPECT_EQ(RGBToColor(c), 0x00332211u);
}
