#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/Imageboxproc.h"

using imgtest::SamePixels;

namespace {
struct Proc {
  TPlainImageHost host;
  TImageBoxProc proc;
  explicit Proc(TBitmap b) {
    proc.SetAttachedImageBox(&host);
    proc.AutoUndo = false;
    *host.GetFBitmap() = std::move(b);
  }
  TBitmap& bmp() { return *host.GetFBitmap(); }
};

TBitmap Image(int32_t w, int32_t h, bool mono, uint32_t seed) {
  return mono ? imgtest::Random1Bit(w, h, seed) : imgtest::Random24(w, h, seed);
}

const int kSizes[][2] = {{13, 7}, {8, 8}, {1, 1}, {33, 5}, {64, 65}, {3, 17}};
}  // namespace

TEST(Rotate, QuarterTurnsMoveEveryPixelWhole) {
  for (bool mono : {true, false})
    for (const auto& sz : kSizes) {
      const int32_t w = sz[0], h = sz[1];
      const TBitmap src = Image(w, h, mono, uint32_t(w * 100 + h));
      for (int angle : {90, -90, 180, 270, -270, 450}) {
        Proc p(src);
        p.proc.Rotate(angle, false);
        const TBitmap& d = p.bmp();
        const int turn = ((angle % 360) + 360) % 360;
        ASSERT_EQ(d.Width(), turn == 180 ? w : h);
        ASSERT_EQ(d.Height(), turn == 180 ? h : w);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) {
            const TRGB want = src.Pixel(x, y);
            // counter-clockwise 90: (x, y) -> (y, w-1-x); clockwise: (h-1-y, x)
            const TRGB got = turn == 90    ? d.Pixel(y, w - 1 - x)
                             : turn == 270 ? d.Pixel(h - 1 - y, x)
                                           : d.Pixel(w - 1 - x, h - 1 - y);
            ASSERT_EQ(got, want) << (mono ? "1-bit " : "24-bit ") << w << "x" << h << " by " << angle << " at "
                                 << x << "," << y;
          }
      }
    }
}

TEST(Rotate, TurnsThereAndBackRestoreTheImage) {
  for (bool mono : {true, false})
    for (const auto& sz : kSizes) {
      const TBitmap src = Image(sz[0], sz[1], mono, 3);
      for (auto [a, b] : {std::pair{90, -90}, std::pair{180, 180}, std::pair{360, 0}, std::pair{0, 0}}) {
        Proc p(src);
        p.proc.Rotate(a, false);
        p.proc.Rotate(b, false);
        EXPECT_TRUE(SamePixels(p.bmp(), src)) << sz[0] << "x" << sz[1] << " " << a << "," << b;
        EXPECT_EQ(p.host.updates, 2);
      }
    }
}

TEST(Rotate, OneBitQuarterTurnsMatchThePlainInverseMappingByteForByte) {
  for (const auto& sz : kSizes)
    for (double angle : {90.0, -90.0, 180.0, -180.0, 270.0, 360.0, 0.0, 720.0 + 90.0}) {
      TBitmap fast = imgtest::Random1Bit(sz[0], sz[1], 17);
      TBitmap slow = fast;
      TProgressRec none;
      _rotate1bit(fast, angle, 0, none);
      _rotate1bitByMapping(slow, angle, 0, none);
      ASSERT_EQ(fast.Width(), slow.Width());
      ASSERT_EQ(fast.Height(), slow.Height());
      // padding included: both leave it as a fresh bitmap has it
      EXPECT_EQ(std::vector<uint8_t>(fast.Bits(), fast.Bits() + fast.BitsSize()),
                std::vector<uint8_t>(slow.Bits(), slow.Bits() + slow.BitsSize()))
          << sz[0] << "x" << sz[1] << " by " << angle;
    }
}

TEST(Rotate, OneBitArbitraryAngleUsesTheOwnBackgroundBit) {
  for (TColor own : {TColor(0), TColor(0xFFFFFF)}) {
    TBitmap src(40, 20, TPixelFormat::pf1bit);
    src.Fill1(own == 0);  // image the opposite of the background
    Proc p(src);
    p.proc.Background = own;
    std::vector<int> reports;
    p.proc.OnProgress = [&](void*, int per) { reports.push_back(per); };
    p.proc.Rotate(30, false);
    const TBitmap& d = p.bmp();
    // cos and sin cut to four decimals: 0.866 and -0.4999
    EXPECT_EQ(d.Width(), int32_t(40 * 0.866 + 20 * 0.4999));
    EXPECT_EQ(d.Height(), int32_t(40 * 0.4999 + 20 * 0.866));
    const bool bg = own != 0;
    EXPECT_EQ(d.GetBit(0, 0), bg);
    EXPECT_EQ(d.GetBit(d.Width() - 1, d.Height() - 1), bg);
    EXPECT_EQ(d.GetBit(d.Width() / 2, d.Height() / 2), !bg);
    ASSERT_EQ(reports.size(), size_t(d.Height()));
    EXPECT_EQ(reports.back(), 100);
  }
}

TEST(Rotate, ThirtyDegreesAntialiasedGrowsWithBackgroundCorners) {
  TBitmap src(40, 30, TPixelFormat::pf24bit);
  const TRGB ink = CreateRGB(201, 51, 77);  // odd values: blending must not shift an even area
  src.Fill(ink);
  Proc p(src);
  const TRGB bg = CreateRGB(10, 200, 30);
  p.host.SetBackground(bg);  // the view's colour takes precedence
  p.proc.Background = 0x123456;
  std::vector<int> reports;
  p.proc.OnProgress = [&](void*, int per) { reports.push_back(per); };
  p.proc.Rotate(30, true);
  const TBitmap& d = p.bmp();
  // W1 = rnd(30 tan 15 + 41) = 49, D1 = rnd(4.5) = 4, H2 = rnd(55.5) = 56,
  // D2 = rnd(22 tan 15) = 6, H3 = 48, W3 = rnd(48 tan 15 + 38) = 51
  EXPECT_EQ(d.Width(), 51);
  EXPECT_EQ(d.Height(), 48);
  for (auto [x, y] : {std::pair{0, 0}, std::pair{50, 0}, std::pair{0, 47}, std::pair{50, 47}})
    EXPECT_EQ(d.GetRGB(x, y), bg) << x << "," << y;
  EXPECT_EQ(d.GetRGB(25, 24), ink);
  int covered = 0;  // the turned rectangle keeps its area, none of it cut off
  for (int32_t y = 0; y < d.Height(); ++y)
    for (int32_t x = 0; x < d.Width(); ++x) covered += d.GetRGB(x, y) == ink;
  EXPECT_NEAR(covered, 40 * 30, 120);
  // one report per row or column of the three passes: 30 + 49 + 48
  ASSERT_EQ(reports.size(), 127u);
  EXPECT_EQ(reports.back(), int(127 * 100 / 127.5));
  for (size_t i = 1; i < reports.size(); ++i) EXPECT_LE(reports[i - 1], reports[i]);
}

TEST(Rotate, PositiveAnglesTurnCounterClockwise) {
  // A block in the top-right corner ends near the top edge when turned
  // counter-clockwise, near the middle height when turned clockwise.
  for (int angle : {30, -30, 20, -40}) {
    TBitmap src(60, 40, TPixelFormat::pf24bit);
    src.Fill(CreateRGB(0, 0, 0));
    for (int32_t y = 0; y < 8; ++y)
      for (int32_t x = 52; x < 60; ++x) src.SetRGB(x, y, CreateRGB(255, 0, 0));
    Proc p(src);
    p.proc.Rotate(angle, false);
    const TBitmap& d = p.bmp();
    double sum = 0, count = 0;
    for (int32_t y = 0; y < d.Height(); ++y)
      for (int32_t x = 0; x < d.Width(); ++x)
        if (d.GetRGB(x, y) == CreateRGB(255, 0, 0)) {
          sum += y;
          ++count;
        }
    ASSERT_GT(count, 40);
    const double rel = sum / count / d.Height();
    if (angle > 0) EXPECT_LT(rel, 0.2) << angle;
    else EXPECT_GT(rel, 0.3) << angle;
  }
}

TEST(Flip, MirrorsRowsOrColumnsOfBothFormats) {
  for (bool mono : {true, false})
    for (const auto& sz : kSizes)
      for (TFlipDir dir : {fdVertical, fdHorizontal}) {
        const int32_t w = sz[0], h = sz[1];
        const TBitmap src = Image(w, h, mono, 23);
        Proc p(src);
        p.proc.Flip(dir);
        EXPECT_EQ(p.host.updates, 1);
        for (int32_t y = 0; y < h; ++y)
          for (int32_t x = 0; x < w; ++x) {
            const TRGB want = dir == fdVertical ? src.Pixel(x, h - 1 - y) : src.Pixel(w - 1 - x, y);
            ASSERT_EQ(p.bmp().Pixel(x, y), want) << w << "x" << h << " dir " << dir << " at " << x << "," << y;
          }
      }
}

TEST(ImageBoxProc, AutoUndoKeepsOneCopyOfTheImageBeforeTheChange) {
  const TBitmap a = imgtest::Random24(9, 5, 1);
  Proc p(a);
  p.proc.AutoUndo = true;
  p.proc.Rotate(90, false);
  ASSERT_TRUE(p.proc.UndoBitmap());
  EXPECT_TRUE(SamePixels(*p.proc.UndoBitmap(), a));
  const TBitmap turned = p.bmp();
  p.proc.Flip(fdHorizontal);
  EXPECT_TRUE(SamePixels(*p.proc.UndoBitmap(), turned));

  Proc off(a);
  off.proc.Flip(fdVertical);
  EXPECT_EQ(off.proc.UndoBitmap(), nullptr);
}

TEST(ImageBoxProc, BackgroundIsTheViewsWhenAttachedElseItsOwn) {
  TImageBoxProc proc;
  TBitmap b(4, 4, TPixelFormat::pf24bit);
  proc.SetAttachedBitmap(&b);
  proc.Background = 0x00336699;  // blue 0x33, green 0x66, red 0x99
  EXPECT_EQ(proc.GetReBackground(), CreateRGB(0x99, 0x66, 0x33));
  TPlainImageHost host;
  host.SetBackground(CreateRGB(1, 2, 3));
  proc.SetAttachedImageBox(&host);
  EXPECT_EQ(proc.GetReBackground(), CreateRGB(1, 2, 3));

  TImageBoxProc none;  // no target: no effect, no crash
  none.Rotate(90, false);
  none.Flip(fdVertical);
  none.ConvertTo(2);
}
