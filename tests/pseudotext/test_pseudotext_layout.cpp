// The pseudo-text display of an area: natural size, scaled, and the
// wrapping layout with its line step; the reflow of a whole page; lists
// with coordinates far outside the page.
#include <gtest/gtest.h>

#include <climits>

#include "PseudoTextSupport.h"
#include "TestSupport.h"
#include "analysis/Analysis.h"
#include "pseudotext/PseudoTextLayout.h"

using namespace pttest;

namespace {

constexpr double kFontSize = 14.0, kSpV = 2.1;  // the defaults: line step 29

// Solid letters 20 x 28 every 40 pixels: `count` of them on the row at `top`.
void Line(TBitmap& page, TRegionList& regions, int32_t top, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    Ink(page, 40 * k, top, 40 * k + 19, top + 27);
    regions.Add(Region(40 * k, top, 40 * k + 19, top + 27));
  }
}

TRegionList AreaRegions(const TRegionList& all, const TAreaRec& a) {
  TRegionList out;
  MakeAreaRegions(all, a.Left, a.Top, a.Right, a.Bottom, out);
  return out;
}

// Every region placed inside the image shows: its block is wholly black
// (the letters are solid) and lies above the image's bottom.
void ExpectNoRegionLost(const TPseudoTextDisplay& d, const TWrapLayout& layout) {
  for (const TRegionPlacement& p : layout.Placements) {
    if (p.To.Left < 0 || p.To.Right > d.Image.Width() || p.To.Width() <= 0 || p.To.Height() <= 0) continue;
    EXPECT_LE(p.To.Bottom, d.Image.Height()) << "region " << p.Region;
    EXPECT_EQ(BlackIn(d.Image, p.To.Left, p.To.Top, p.To.Right, p.To.Bottom), p.To.Width() * p.To.Height())
        << "region " << p.Region;
  }
}

}  // namespace

TEST(PseudoTextLayout, MedianHeight28IsShownAtHalfSizeAndAWrappedLineStartsOneLineStepLower) {
  TBitmap page = White(700, 300);
  TRegionList regions;
  Line(page, regions, 100, 16);  // letters 0 .. 15, reaching x = 619
  Line(page, regions, 160, 3);
  const TAreaRec area = Area(0, 100, 619, 187, 20, 28, regions.Count());
  const TRegionList inArea = AreaRegions(regions, area);
  const TPseudoTextDisplay d = PseudoTextDisplay(page, area, inArea, kFontSize, kSpV, 105);

  ASSERT_EQ(d.Kind, TPseudoTextKind::ptWrapped);
  EXPECT_DOUBLE_EQ(d.Scale, 0.5);
  const TWrapLayout layout = WrapLayout(area, inArea, 0.5, 100, 29, page);
  ASSERT_EQ(layout.Placements.size(), 19u);
  // Letters 0 .. 4 fit where they stand; 5 starts a new line 29 pixels
  // lower at the left edge and 6 .. 15 keep their distance to it, so
  // 10 .. 15 fall beyond the right edge: a line wraps only once. The next
  // line fits again but stays one line step lower.
  for (int32_t k = 0; k < 19; ++k) {
    const TStretchRect& to = layout.Placements[size_t(k)].To;
    const int64_t left = k < 5 ? 20 * k : (k < 16 ? 20 * k - 100 : 20 * (k - 16));
    const int64_t top = k < 5 ? 0 : (k < 16 ? 29 : 30 + 29);
    EXPECT_EQ(to.Left, left) << k;
    EXPECT_EQ(to.Top, top) << k;
    // Half of 20 x 28, one pixel narrower and lower.
    EXPECT_EQ(to.Width(), 9) << k;
    EXPECT_EQ(to.Height(), 13) << k;
  }
  EXPECT_EQ(layout.MaxBottom, 59 + 13);
  EXPECT_EQ(d.Image.Width(), 100);
  EXPECT_EQ(d.Image.Height(), 72 + 10);
  EXPECT_EQ(d.Image.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(d.HorzRange, 0);
  EXPECT_EQ(d.VertRange, 82);
  ExpectNoRegionLost(d, layout);
  // Nothing else is drawn: 13 letters of 9 x 13 show, the six beyond the
  // edge are cut off.
  EXPECT_EQ(BlackCount(d.Image), 13 * 9 * 13);
}

TEST(PseudoTextLayout, AScaledWidthEqualToTheImageWidthDoesNotWrapOnePixelMoreDoes) {
  TBitmap page = White(300, 100);
  TRegionList regions;
  Line(page, regions, 0, 5);  // x 0 .. 179
  const TAreaRec area = Area(0, 0, 199, 27, 20, 28, 5);
  const TRegionList inArea = AreaRegions(regions, area);
  struct {
    int32_t clientWidth;
    TPseudoTextKind kind;
    int32_t width, height;
  } cases[] = {
      {105, TPseudoTextKind::ptScaled, 100, 14},    // scaled width 100 = image width 100
      {104, TPseudoTextKind::ptWrapped, 99, 23},    // image width 99: region by region
  };
  for (const auto& c : cases) {
    const TPseudoTextDisplay d = PseudoTextDisplay(page, area, inArea, kFontSize, kSpV, c.clientWidth);
    EXPECT_EQ(d.Kind, c.kind) << c.clientWidth;
    EXPECT_EQ(d.Image.Width(), c.width) << c.clientWidth;
    EXPECT_EQ(d.Image.Height(), c.height) << c.clientWidth;
    if (c.kind == TPseudoTextKind::ptScaled) {
      EXPECT_EQ(d.HorzRange, 100);
      EXPECT_EQ(d.VertRange, 14);
      // The whole area in one copy onto 99 x 13: the last column and row stay white.
      TBitmap want = White(100, 14);
      StretchCopy(page, {0, 0, 199, 27}, want, {0, 0, 99, 13});
      EXPECT_EQ(std::vector<uint8_t>(d.Image.Bits(), d.Image.Bits() + d.Image.BitsSize()),
                std::vector<uint8_t>(want.Bits(), want.Bits() + want.BitsSize()));
      EXPECT_EQ(BlackIn(d.Image, 99, 0, 100, 14) + BlackIn(d.Image, 0, 13, 100, 14), 0);
      EXPECT_GT(BlackCount(d.Image), 0);
    } else {
      ExpectNoRegionLost(d, WrapLayout(area, inArea, 0.5, 99, 29, page));
    }
  }
}

TEST(PseudoTextLayout, AnAreaOfOneRegionIsShownAtNaturalSize) {
  TBitmap page(80, 90, TPixelFormat::pf24bit);
  Scramble(page, 5);
  const TAreaRec area = Area(10, 20, 39, 59, 30, 40, 1);
  TRegionList one;
  one.Add(Region(10, 20, 39, 59));
  for (const int32_t clientWidth : {1000, 20}) {  // also when larger than the view: it scrolls
    const TPseudoTextDisplay d = PseudoTextDisplay(page, area, one, kFontSize, kSpV, clientWidth);
    EXPECT_EQ(d.Kind, TPseudoTextKind::ptNatural);
    ASSERT_EQ(d.Image.Width(), 30);
    ASSERT_EQ(d.Image.Height(), 40);
    EXPECT_EQ(d.HorzRange, 30);
    EXPECT_EQ(d.VertRange, 40);
    EXPECT_EQ(d.Image.PixelFormat(), TPixelFormat::pf24bit);
    // (A.x1, A.y1) to (A.x2, A.y2) onto (0, 0) to (CW - 1, CH - 1): 1:1,
    // with the last column and row left white.
    for (int32_t y = 0; y < 40; ++y)
      for (int32_t x = 0; x < 30; ++x) {
        const TRGB want = (x < 29 && y < 39) ? page.GetRGB(10 + x, 20 + y) : CreateRGB(255, 255, 255);
        ASSERT_EQ(d.Image.GetRGB(x, y), want) << x << "," << y;
      }
  }
}

TEST(PseudoTextLayout, AWrapThatJumpsFarBelowTheImageLosesNoRegion) {
  // A wrapped first line, then a line far below that wraps as well: its
  // letters land well over one line step below the image as it stood
  // after the first line.
  TBitmap page = White(700, 900);
  TRegionList regions;
  Line(page, regions, 0, 8);
  Line(page, regions, 800, 8);
  const TAreaRec area = Area(0, 0, 299, 827, 20, 28, regions.Count());
  const TRegionList inArea = AreaRegions(regions, area);
  const TPseudoTextDisplay d = PseudoTextDisplay(page, area, inArea, kFontSize, kSpV, 105);
  ASSERT_EQ(d.Kind, TPseudoTextKind::ptWrapped);
  const TWrapLayout layout = WrapLayout(area, inArea, 0.5, 100, 29, page);
  // The second line: 400 + one step for the first wrap, its own wrap one more.
  EXPECT_EQ(layout.Placements[15].To.Top, 400 + 29 + 29);
  EXPECT_EQ(d.Image.Height(), 400 + 58 + 13 + 10);
  ExpectNoRegionLost(d, layout);
  EXPECT_EQ(BlackCount(d.Image), 16 * 9 * 13);
}

TEST(PseudoTextLayout, ReflowStacksEveryAreaWithALineStepBetween) {
  TBitmap page = White(700, 400);
  TRegionList regions;
  Line(page, regions, 0, 16);  // area 0: wraps at width 200
  Ink(page, 50, 300, 79, 339);
  regions.Add(Region(50, 300, 79, 339));  // area 1: one region, 30 x 40
  TAreaList areas;
  areas.Add(Area(0, 0, 619, 27, 20, 28, 16));
  areas.Add(Area(50, 300, 79, 339, 30, 40, 1));
  const TPseudoTextDisplay d0 = PseudoTextDisplay(page, areas[0], AreaRegions(regions, areas[0]), kFontSize, kSpV, 205);
  const TPseudoTextDisplay d1 = PseudoTextDisplay(page, areas[1], AreaRegions(regions, areas[1]), kFontSize, kSpV, 205);
  ASSERT_EQ(d0.Kind, TPseudoTextKind::ptWrapped);
  ASSERT_EQ(d1.Kind, TPseudoTextKind::ptNatural);

  const TBitmap all = PseudoTextReflow(page, areas, regions, kFontSize, kSpV, 205);
  ASSERT_EQ(all.Width(), 200);
  ASSERT_EQ(all.Height(), d0.Image.Height() + 29 + 40);
  for (int32_t y = 0; y < all.Height(); ++y)
    for (int32_t x = 0; x < all.Width(); ++x) {
      bool white = true;
      if (y < d0.Image.Height()) white = IsWhite(d0.Image, x, y);
      const int32_t y1 = y - d0.Image.Height() - 29;
      if (y1 >= 0 && x < 30) white = IsWhite(d1.Image, x, y1);
      ASSERT_EQ(IsWhite(all, x, y), white) << x << "," << y;
    }
  EXPECT_GT(BlackCount(all), 0);
  EXPECT_TRUE(PseudoTextReflow(page, TAreaList{}, regions, kFontSize, kSpV, 205).Empty());
}

TEST(PseudoTextLayout, ListsFarOutsideThePageAreClipped) {
  TBitmap page = White(600, 800);
  Ink(page, 0, 0, 599, 799);  // all black, so anything copied shows
  TRegionList wild;
  wild.Add(Region(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  wild.Add(Region(-50, -50, 10, 10));
  wild.Add(Region(590, 790, 5000, 5000));
  wild.Add(Region(3000, 3000, 3100, 3100));  // wholly off the page
  wild.Add(Region(40, 40, 20, 20));          // crossed edges
  wild.Add(Region(100, 100, 119, 127));
  struct {
    const char* name;
    TAreaRec area;
  } cases[] = {
      {"area over everything", Area(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 20, 28, 6)},
      {"zero median height", Area(-10, -10, 700, 900, 20, 0, 6)},
      {"negative median height", Area(0, 0, 599, 799, 20, -7, 6)},
      {"one region, huge cell", Area(0, 0, 599, 799, INT32_MAX, INT32_MAX, 1)},
      {"one region, negative cell", Area(0, 0, 10, 10, -5, INT32_MIN, 1)},
      {"area off the page", Area(5000, 5000, 6000, 6000, 20, 28, 6)},
      {"crossed area", Area(500, 500, 100, 100, 20, 28, 6)},
  };
  for (const auto& c : cases) {
    const TPseudoTextDisplay d = PseudoTextDisplay(page, c.area, wild, kFontSize, kSpV, 505);
    ASSERT_FALSE(d.Image.Empty()) << c.name;
    // Nothing larger than the page at the largest scale, FontSize per pixel.
    EXPECT_LE(int64_t(d.Image.Width()), int64_t(600 * kFontSize)) << c.name;
    EXPECT_LE(int64_t(d.Image.Height()), int64_t(800 * kFontSize + 29 * 6 + 10)) << c.name;
    if (d.Kind == TPseudoTextKind::ptWrapped) ExpectNoRegionLost(d, WrapLayout(c.area, wild, d.Scale, 500, 29, page));
  }
  TAreaList areas;
  for (const auto& c : cases) areas.Add(c.area);
  const TBitmap all = PseudoTextReflow(page, areas, wild, kFontSize, kSpV, 505);
  EXPECT_FALSE(all.Empty());
}

TEST(PseudoTextLayout, FixturePageLosesNoRegionAtANarrowWidth) {
  const std::string path = testsupport::FixturePage("8087_054.3B.tif");
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page;
  ASSERT_TRUE(LoadPage(path, page));
  TBitmap work = page;
  TAnalysis an;
  an.Run(work);
  ASSERT_GT(an.AreaList.Count(), 0);
  for (const int32_t clientWidth : {300, 400, 1000}) {
    for (int32_t i = 0; i < an.AreaList.Count(); ++i) {
      const TAreaRec& a = an.AreaList[i];
      an.MakeAreaRegions(a.Left, a.Top, a.Right, a.Bottom);
      const TPseudoTextDisplay d =
          PseudoTextDisplay(page, a, an.AreaRegionList, an.Options.FontSize, an.Options.SpV, clientWidth);
      if (d.Kind != TPseudoTextKind::ptWrapped) continue;
      const TWrapLayout layout = WrapLayout(a, an.AreaRegionList, d.Scale, clientWidth - 5,
                                            PseudoTextLineStep(an.Options.FontSize, an.Options.SpV), page);
      // Every region on the image keeps some of its ink.
      for (const TRegionPlacement& p : layout.Placements) {
        if (p.To.Left < 0 || p.To.Right > d.Image.Width() || p.To.Width() <= 0 || p.To.Height() <= 0) continue;
        ASSERT_LE(p.To.Bottom, d.Image.Height());
        const TRegionRec& r = an.AreaRegionList[p.Region];
        if (BlackIn(page, r.Left, r.Top, r.Right + 1, r.Bottom + 1) == 0) continue;
        ASSERT_GT(BlackIn(d.Image, p.To.Left, p.To.Top, p.To.Right, p.To.Bottom), 0)
            << "area " << i << " region " << p.Region << " width " << clientWidth;
      }
    }
  }
}
