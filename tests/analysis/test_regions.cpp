#include <gtest/gtest.h>
#include <pthread.h>

#include <functional>
#include <random>

#include "Pages.h"
#include "Reference.h"
#include "analysis/Analysis.h"

using namespace pages;

namespace {

constexpr uint8_t kWhite = 255, kBlack = 0, kYellow = 200;

}  // namespace

TEST(ScanRegion, BlankPageMakesOneScanAndNoRegion) {
  for (int depth : {1, 8}) {
    TBitmap b = depth == 1 ? White1(50, 40) : Page8(50, 40, kWhite);
    TAnalysis an;
    ScanRegions(an, b);
    EXPECT_EQ(an.RegScanCount, 1);
    EXPECT_EQ(an.RegionList.Count(), 0);
  }
}

TEST(ScanRegion, LettersLeftToRightAndLineByLine) {
  TBitmap b = Page8(60, 40, kWhite);
  Letter8(b, 30, 5, 6, 9, kBlack);   // line 1, right letter
  Letter8(b, 10, 5, 6, 9, kBlack);   // line 1, left letter
  Letter8(b, 10, 20, 6, 9, kBlack);  // line 2
  Letter8(b, 20, 22, 5, 7, kBlack);
  TAnalysis an;
  ScanRegions(an, b);
  EXPECT_EQ(Boxes(an.RegionList),
            (std::vector<TBox>{{10, 5, 15, 13}, {30, 5, 35, 13}, {10, 20, 15, 28}, {20, 22, 24, 28}}));
  const TRegionRec r = an.RegionList[0];
  EXPECT_EQ(r.CharWidth, 6);
  EXPECT_EQ(r.CharHeight, 9);
  EXPECT_EQ(r.BackColor, kWhite);
  EXPECT_EQ(r.Marked, 0);
  EXPECT_EQ(an.RegFoundCount, 4);
}

TEST(ScanRegion, RulesAndSpecks) {
  struct Case {
    const char* what;
    int32_t l, t, r, b;
    bool stored;
  } cases[] = {
      {"rule one pixel high", 5, 10, 80, 10, false},
      {"rule 3 x 100", 5, 10, 104, 12, false},
      {"speck 1 x 3", 5, 10, 5, 12, false},
      {"speck 2 x 2", 5, 10, 6, 11, true},
      {"bar 2 x 31", 5, 5, 6, 35, true},  // 31 / 2 = 15 is not above 15
      {"bar 2 x 32", 5, 5, 6, 36, false},
  };
  for (const Case& c : cases) {
    for (int depth : {1, 8}) {
      TBitmap b = depth == 1 ? White1(120, 50) : Page8(120, 50, kWhite);
      if (depth == 1) Ink1(b, c.l, c.t, c.r, c.b);
      else Fill8(b, c.l, c.t, c.r, c.b, kBlack);
      TAnalysis an;
      ScanRegions(an, b);
      EXPECT_EQ(an.RegionList.Count(), c.stored ? 1 : 0) << c.what << " depth " << depth;
    }
  }
}

TEST(ScanRegion, SolidSquaresOnEightAndOneBitPages) {
  struct Case {
    int depth;
    int32_t side;
    bool stored;
  } cases[] = {{8, 10, false}, {8, 8, true}, {1, 10, true}, {1, 8, true}};
  for (const Case& c : cases) {
    TBitmap b = c.depth == 1 ? White1(40, 40) : Page8(40, 40, kWhite);
    if (c.depth == 1) Ink1(b, 5, 5, 4 + c.side, 4 + c.side);
    else Fill8(b, 5, 5, 4 + c.side, 4 + c.side, kBlack);
    TAnalysis an;
    ScanRegions(an, b);
    EXPECT_EQ(an.RegionList.Count(), c.stored ? 1 : 0) << c.depth << "-bit " << c.side;
    // Page, square, and the 10 x 10 black square once more as an inverted block.
    if (c.depth == 8 && c.side == 10) {
      EXPECT_EQ(an.RegScanCount, 3);
    }
  }
}

TEST(ScanRegion, YellowBlockIsRescannedWithItsOwnBackground) {
  TBitmap b = Page8(80, 80, kWhite);
  Fill8(b, 10, 40, 60, 65, kYellow);
  Letter8(b, 15, 45, 6, 9, kBlack);
  Letter8(b, 25, 45, 6, 9, kBlack);
  TAnalysis an;
  ScanRegions(an, b);
  EXPECT_EQ(Boxes(an.RegionList), (std::vector<TBox>{{15, 45, 20, 53}, {25, 45, 30, 53}}));
  for (const TRegionRec& r : an.RegionList.Items()) EXPECT_EQ(r.BackColor, kYellow);
  EXPECT_EQ(an.BGColor, kWhite) << "restored after the rescan";
}

TEST(ScanRegion, FrameIsRescannedOnePixelIn) {
  for (int depth : {8, 1}) {
    TBitmap b = depth == 1 ? White1(80, 80) : Page8(80, 80, kWhite);
    // A 40 x 40 one-pixel frame with two letters inside.
    if (depth == 1) {
      Letter1(b, 10, 10, 40, 40);
      Letter1(b, 20, 20, 6, 9);
      Letter1(b, 30, 20, 6, 9);
    } else {
      Letter8(b, 10, 10, 40, 40, kBlack);
      Letter8(b, 20, 20, 6, 9, kBlack);
      Letter8(b, 30, 20, 6, 9, kBlack);
    }
    TAnalysis an;
    ScanRegions(an, b);
    EXPECT_EQ(Boxes(an.RegionList), (std::vector<TBox>{{20, 20, 25, 28}, {30, 20, 35, 28}})) << depth;
  }
}

TEST(ScanRegion, UnderlinedBoxIsStoredWholeByTheLineRescan) {
  // 200 x 19 with no blank column: text rows 0-16 (row 16 the lightest), a
  // solid line in rows 17-18.
  TBitmap b = Page8(220, 30, kWhite);
  const int32_t x0 = 10, y0 = 5;
  // Ink from the top of each column down: 10 rows everywhere, longer in a
  // few columns, so every row has ink and each is lighter than the last.
  for (int32_t x = x0; x < x0 + 200; ++x) {
    const int32_t k = (x - x0) % 20;
    const int32_t h = k == 0 ? 17 : (k <= 6 ? 10 + k : 10);
    Fill8(b, x, y0, x, y0 + h - 1, kBlack);
  }
  Fill8(b, x0, y0 + 17, x0 + 199, y0 + 18, kBlack);
  TAnalysis an;
  an.PreparePixelAccess(b);
  an.SeekBGColor();
  EXPECT_FALSE(an.AnalisRegion(x0, y0, x0 + 199, y0 + 18));
  EXPECT_EQ(an.RegScanCount, 1) << "one ExtScanRegion";
  EXPECT_EQ(Boxes(an.RegionList), (std::vector<TBox>{{x0, y0, x0 + 199, y0 + 18}}));
}

// ---- agreement with the plain recursive reading of the rules ----

namespace {

// A page of letters, frames, coloured blocks, underlines, rules and specks.
TBitmap RandomPage(std::mt19937& rng, int depth) {
  const int32_t w = 160 + int32_t(rng() % 80), h = 120 + int32_t(rng() % 60);
  TBitmap b = depth == 1 ? White1(w, h) : Page8(w, h, kWhite);
  const uint8_t colours[] = {kBlack, kYellow, 90, 30};
  auto rect = [&](int32_t l, int32_t t, int32_t r, int32_t bt, uint8_t v) {
    l = std::clamp(l, 0, w - 1), r = std::clamp(r, 0, w - 1), t = std::clamp(t, 0, h - 1), bt = std::clamp(bt, 0, h - 1);
    if (depth == 1) {
      for (int32_t y = t; y <= bt; ++y)
        for (int32_t x = l; x <= r; ++x) b.SetBit(x, y, v == kWhite);
    } else {
      Fill8(b, l, t, r, bt, v);
    }
  };
  auto ink = [&] { return colours[rng() % (depth == 1 ? 1 : 4)]; };
  auto pos = [&](int32_t span) { return int32_t(rng() % uint32_t(span)); };
  const int shapes = 6 + int(rng() % 10);
  for (int s = 0; s < shapes; ++s) {
    const int32_t x = pos(w), y = pos(h);
    switch (rng() % 6) {
      case 0: {  // a line of letters
        const int32_t lh = 4 + pos(10);
        for (int32_t lx = x; lx < std::min(w, x + 80); lx += 3 + pos(8)) {
          const int32_t lw = 1 + pos(6);
          const uint8_t v = ink();
          rect(lx, y, lx + lw - 1, y, v);
          rect(lx, y + lh - 1, lx + lw - 1, y + lh - 1, v);
          rect(lx, y, lx, y + lh - 1, v);
        }
        break;
      }
      case 1: {  // a frame
        const int32_t fw = 34 + pos(40), fh = 34 + pos(40);
        const uint8_t v = ink();
        const int32_t th = 1 + pos(2);
        rect(x, y, x + fw, y + th - 1, v);
        rect(x, y + fh - th + 1, x + fw, y + fh, v);
        rect(x, y, x + th - 1, y + fh, v);
        rect(x + fw - th + 1, y, x + fw, y + fh, v);
        break;
      }
      case 2:  // a block
        rect(x, y, x + 9 + pos(40), y + 9 + pos(30), ink());
        break;
      case 3:  // an underline
        rect(x, y, x + 60 + pos(60), y + 1 + pos(2), ink());
        break;
      case 4:  // a speck or small solid
        rect(x, y, x + pos(4), y + pos(4), ink());
        break;
      default:  // a hole in whatever is there
        rect(x, y, x + pos(8), y + pos(8), kWhite);
    }
  }
  return b;
}

}  // namespace

TEST(ScanRegion, AgreesWithThePlainRecursiveReading) {
  std::mt19937 rng(2024);
  int stored = 0;
  for (int round = 0; round < 120; ++round) {
    const int depth = round % 2 ? 8 : 1;
    TBitmap b = RandomPage(rng, depth);
    TAnalysis an;
    ScanRegions(an, b);
    reference::TRegionReference ref{an.PixelAccess, an.PageBGColor, an.PageBGColor, {}, 0};
    ref.Scan(0, 0, b.Width() - 1, b.Height() - 1);
    ASSERT_EQ(an.RegScanCount, ref.scans) << "round " << round;
    ASSERT_EQ(an.RegionList.Count(), int32_t(ref.out.size())) << "round " << round;
    for (size_t i = 0; i < ref.out.size(); ++i) {
      const TRegionRec& a = an.RegionList[int32_t(i)];
      const TRegionRec& e = ref.out[i];
      ASSERT_EQ((TBox{a.Left, a.Top, a.Right, a.Bottom}), (TBox{e.Left, e.Top, e.Right, e.Bottom}))
          << "round " << round << " region " << i;
      ASSERT_EQ(a.BackColor, e.BackColor) << "round " << round << " region " << i;
    }
    stored += an.RegionList.Count();
  }
  EXPECT_GT(stored, 500) << "the pages hold enough to compare";
}

namespace {

// Runs `fn` on a thread with a small stack.
void OnSmallStack(size_t bytes, std::function<void()> fn) {
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, bytes);
  pthread_t t;
  auto call = [](void* p) -> void* {
    (*static_cast<std::function<void()>*>(p))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&t, &attr, call, &fn), 0);
  pthread_join(t, nullptr);
  pthread_attr_destroy(&attr);
}

}  // namespace

TEST(ScanRegion, DeepCutsDoNotUseTheMachineStack) {
  // A staircase of nested cuts: each box holds a bar on its left (or top)
  // and the next box beyond a blank column (or row), so every level is one
  // nested scan deeper: a thousand levels on a 48 KiB stack.
  const int32_t levels = 1000, n = 3 * levels + 8;
  TBitmap b = White1(n, n);
  for (int32_t k = 0; k < levels; ++k) {
    const int32_t o = 3 * k;
    if (k % 2 == 0) Ink1(b, o, o, o + 1, n - 1);  // bar down the left, blank column after
    else Ink1(b, o, o, n - 1, o + 1);             // bar across the top, blank row after
  }
  Ink1(b, n - 4, n - 4, n - 1, n - 1);
  int32_t scans = 0, regions = 0;
  OnSmallStack(48 * 1024, [&] {
    TAnalysis an;
    ScanRegions(an, b);
    scans = an.RegScanCount;
    regions = an.RegionList.Count();
  });
  EXPECT_GT(scans, levels);
  EXPECT_GT(regions, 0);
}
