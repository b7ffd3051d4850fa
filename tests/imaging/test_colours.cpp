#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/Imageboxproc.h"

using imgtest::Gradient24;
using imgtest::SamePixels;

namespace {
// Paints a row-major list of colour numbers into a 24-bit bitmap.
TBitmap Painted(int32_t w, int32_t h, const std::vector<TRGB>& colours, uint32_t seed) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  uint32_t s = seed;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      s = s * 1103515245u + 12345u;
      b.SetRGB(x, y, colours[(s >> 16) % colours.size()]);
    }
  return b;
}
}  // namespace

TEST(ConvertTo1bit, DarkerColourIsBitZeroWhicheverComesFirst) {
  const TRGB black = CreateRGB(0, 0, 0), white = CreateRGB(255, 255, 255);
  // Truncated greys of these two tie at 30; rounded, (102,0,0) is 31.
  const TRGB redA = CreateRGB(102, 0, 0), redB = CreateRGB(100, 0, 0);
  // Equal rounded greys (30): the first met stays colour 0.
  const TRGB green = CreateRGB(0, 51, 0);
  struct Case { TRGB first, second, dark, light; };
  const Case cases[] = {
      {black, white, black, white}, {white, black, black, white},
      {redA, redB, redB, redA},     {redB, green, redB, green},
      {green, redB, green, redB},
  };
  for (const auto& c : cases) {
    TBitmap img = Painted(13, 5, {c.first, c.second}, 7);
    img.SetRGB(0, 0, c.first);  // fixes which colour is met first
    TRGB c0, c1;
    auto mono = _ConvertTo1bit(img, c0, c1);
    ASSERT_TRUE(mono);
    EXPECT_EQ(c0, c.dark);
    EXPECT_EQ(c1, c.light);
    EXPECT_EQ(mono->PixelFormat(), TPixelFormat::pf1bit);
    for (int32_t y = 0; y < 5; ++y)
      for (int32_t x = 0; x < 13; ++x) EXPECT_EQ(mono->GetBit(x, y), img.GetRGB(x, y) == c.light) << x << "," << y;
  }
}

TEST(ConvertTo1bit, OneOrThreeColoursOrNot24BitGiveNoResult) {
  TRGB c0, c1;
  TBitmap one(9, 4, TPixelFormat::pf24bit);
  one.Fill(CreateRGB(10, 20, 30));
  EXPECT_FALSE(_ConvertTo1bit(one, c0, c1));
  // The third colour only in the last row still counts.
  TBitmap three = Painted(9, 4, {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)}, 3);
  three.SetRGB(8, 3, CreateRGB(1, 2, 3));
  EXPECT_FALSE(_ConvertTo1bit(three, c0, c1));
  TBitmap mono(9, 4, TPixelFormat::pf1bit);
  EXPECT_FALSE(_ConvertTo1bit(mono, c0, c1));
}

TEST(Conv1to24, ExpandsEveryColumnAndReportsPerRow) {
  const TBitmap src = imgtest::Random1Bit(13, 3, 11);
  TBitmap dst;
  std::vector<int> reports;
  TProgressRec p;
  p.fOnProgress = [&](void*, int per) { reports.push_back(per); };
  _Conv1to24(src, dst, p);
  ASSERT_EQ(dst.PixelFormat(), TPixelFormat::pf24bit);
  ASSERT_EQ(dst.Width(), 13);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 13; ++x) {
      const uint8_t v = src.GetBit(x, y) ? 255 : 0;
      EXPECT_EQ(dst.GetRGB(x, y), CreateRGB(v, v, v)) << x << "," << y;
    }
  EXPECT_EQ(reports, (std::vector<int>{28, 57, 85}));  // trunc(100 / 3.5 * rows)
}

TEST(ImageBoxProcColours, ConvertTo24BitAndConvertToNotifyOnlyWhenTheyApply) {
  TPlainImageHost host;
  TImageBoxProc proc;
  proc.SetAttachedImageBox(&host);
  proc.AutoUndo = false;
  *host.GetFBitmap() = imgtest::Random1Bit(21, 6, 5);
  const TBitmap before = *host.GetFBitmap();
  proc.ConvertTo(16);  // 1-bit: nothing, no notice
  EXPECT_EQ(host.updates, 0);
  EXPECT_EQ(host.GetFBitmap()->PixelFormat(), TPixelFormat::pf1bit);

  proc.ConvertTo24Bit();
  EXPECT_EQ(host.updates, 1);
  EXPECT_EQ(host.imageChanges, 1);
  EXPECT_EQ(host.GetFBitmap()->PixelFormat(), TPixelFormat::pf24bit);
  TBitmap expanded;
  _Conv1to24(before, expanded, TProgressRec{});
  EXPECT_TRUE(SamePixels(*host.GetFBitmap(), expanded));
  proc.ConvertTo24Bit();  // already 24-bit
  EXPECT_EQ(host.updates, 1);

  // Now black and white in 24 bits: the quantizer's palette holds both.
  const auto palette = proc.CalcImagePalette(2);
  ASSERT_EQ(palette.size(), 2u);
  EXPECT_NEAR(GreyLevel(palette[0]) + GreyLevel(palette[1]), 255, 8);
  EXPECT_GE(std::abs(GreyLevel(palette[0]) - GreyLevel(palette[1])), 240);
  *host.GetFBitmap() = imgtest::Random1Bit(8, 8, 1);
  EXPECT_TRUE(proc.CalcImagePalette(2).empty());
}

TEST(ImageBoxProcColours, ConvertToLeavesAtMostNColoursAndStays24Bit) {
  for (int n : {2, 16, 256}) {
    TPlainImageHost host;
    TImageBoxProc proc;
    proc.SetAttachedImageBox(&host);
    *host.GetFBitmap() = Gradient24(120, 90);
    std::vector<int> reports;
    proc.OnProgress = [&](void*, int per) { reports.push_back(per); };
    proc.ConvertTo(n);
    const TBitmap& b = *host.GetFBitmap();
    EXPECT_EQ(b.PixelFormat(), TPixelFormat::pf24bit);
    const int32_t count = _GetImageNumColors(b, 0, 0, b.Width() - 1, b.Height() - 1);
    EXPECT_LE(count, n);
    EXPECT_GT(count, 1);
    EXPECT_EQ(reports.size(), 90u);
    EXPECT_EQ(host.updates, 1);
    ASSERT_TRUE(proc.UndoBitmap());  // AutoUndo is on by default
    EXPECT_TRUE(SamePixels(*proc.UndoBitmap(), Gradient24(120, 90)));
  }
}

TEST(ImageBoxProcColours, LargeCountsReduceOnlyWhatA24BitPixelCannotHold) {
  // 300 x 300 pixels of distinct-ish colours: about 90000 of them.
  TBitmap many(300, 300, TPixelFormat::pf24bit);
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 300; ++x)
      many.SetRGB(x, y, CreateRGB(uint8_t(x), uint8_t(y), uint8_t(x * 7 + y * 3)));
  many.SetRGB(0, 0, CreateRGB(0, 0, 0));
  many.SetRGB(1, 0, CreateRGB(255, 255, 255));
  const int32_t manyCount = _GetImageNumColors(many, 0, 0, 299, 299);
  ASSERT_GT(manyCount, 65536);

  for (int64_t n : {int64_t(1) << 24, int64_t(1) << 32}) {
    TBitmap b = many;
    _ConvertTo(b, n, nullptr, {});
    EXPECT_TRUE(SamePixels(b, many)) << n;
  }
  TBitmap b = many;
  _ConvertTo(b, 65536, nullptr, {});
  const int32_t reduced = _GetImageNumColors(b, 0, 0, 299, 299);
  EXPECT_LE(reduced, 65536);
  EXPECT_GT(reduced, 1000);
  EXPECT_EQ(b.GetRGB(0, 0), CreateRGB(0, 0, 0));
  EXPECT_EQ(b.GetRGB(1, 0), CreateRGB(255, 255, 255));
  for (int32_t x = 0; x < 300; ++x) {  // each channel kept to its top 5 bits
    const TRGB o = many.GetRGB(x, 7), r = b.GetRGB(x, 7);
    EXPECT_EQ(r.r & 0xF8, o.r & 0xF8);
    EXPECT_EQ(r.g & 0xF8, o.g & 0xF8);
    EXPECT_EQ(r.b & 0xF8, o.b & 0xF8);
  }

  // An image that already fits is left exactly as it is.
  const TBitmap few = Gradient24(64, 40);
  ASSERT_GT(_GetImageNumColors(few, 0, 0, 63, 39), 256);
  for (int64_t n : {int64_t(2560), int64_t(65536)}) {
    TBitmap f = few;
    _ConvertTo(f, n, nullptr, {});
    EXPECT_TRUE(SamePixels(f, few)) << n;
  }
}

TEST(GetImageNumColors, CountsAnInclusiveClippedRectangle) {
  TBitmap b(10, 4, TPixelFormat::pf24bit);
  for (int32_t x = 0; x < 10; ++x) b.SetRGB(x, 2, CreateRGB(uint8_t(x), 0, 0));
  EXPECT_EQ(_GetImageNumColors(b, 0, 0, 9, 3), 11);      // ten reds (one black) plus white
  EXPECT_EQ(_GetImageNumColors(b, 2, 2, 4, 2), 3);
  EXPECT_EQ(_GetImageNumColors(b, 0, 0, 500, 500), 11);  // clipped
  EXPECT_EQ(_GetImageNumColors(TBitmap(8, 8, TPixelFormat::pf1bit), 0, 0, 7, 7), 0);
}

TEST(THash1, CollidingKeysChainInInsertionOrder) {
  THash1 h(13);
  EXPECT_EQ(h.Size(), 8192);
  EXPECT_EQ(h.HashFunc(0x123456), 0x123456 & 8191);
  EXPECT_TRUE(h.Insert(5));
  EXPECT_EQ(h.SlotState(5), 1);
  EXPECT_FALSE(h.Insert(5));
  EXPECT_TRUE(h.Insert(5 + 8192));
  EXPECT_EQ(h.SlotState(5), 2);
  EXPECT_TRUE(h.Insert(5 + 3 * 8192));
  EXPECT_FALSE(h.Insert(5 + 8192));
  EXPECT_FALSE(h.Insert(5 + 3 * 8192));
  EXPECT_EQ(h.ChainKeys(5), (std::vector<int32_t>{5, 5 + 8192, 5 + 3 * 8192}));
  EXPECT_EQ(h.Count(), 3);
  EXPECT_TRUE(h.KeyPresent(5 + 8192));
  EXPECT_FALSE(h.KeyPresent(5 + 2 * 8192));
  EXPECT_FALSE(h.KeyPresent(6));
  EXPECT_EQ(h.SlotState(6), 0);
}
