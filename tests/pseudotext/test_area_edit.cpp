// Area editing: clearing, deleting with the column and row cuts, and
// compressing the margins, checked on the pixels and on the lists, which
// must go on describing the page.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>
#include <random>
#include <vector>

#include "analysis/Analysis.h"
#include "pseudotext/AreaEdit.h"
#include "pseudotext/PagePixels.h"

namespace {

TRegionRec Region(int32_t l, int32_t t, int32_t r, int32_t b, bool marked = false) {
  TRegionRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  rec.Marked = marked ? 1 : 0;
  rec.CharWidth = r - l + 1;
  rec.CharHeight = b - t + 1;
  return rec;
}

TAreaRec Area(int32_t l, int32_t t, int32_t r, int32_t b) {
  TAreaRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  rec.RegionCount = 1;
  return rec;
}

TBitmap White1(int32_t w, int32_t h) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  b.Fill1(true);
  return b;
}

void Ink(TBitmap& b, const TRegionRec& r) {
  for (int32_t y = r.Top; y <= r.Bottom; ++y)
    for (int32_t x = r.Left; x <= r.Right; ++x) b.SetBit(x, y, false);
}

// The page the lists describe: every region a black box on white. Test
// pages are made this way, so that their ink is exactly their regions.
TBitmap Render(int32_t w, int32_t h, const TRegionList& regions) {
  TBitmap b = White1(w, h);
  for (const TRegionRec& r : regions.Items()) Ink(b, r);
  return b;
}

bool SamePixels(const TBitmap& a, const TBitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int32_t y = 0; y < a.Height(); ++y)
    for (int32_t x = 0; x < a.Width(); ++x)
      if (!(a.Pixel(x, y) == b.Pixel(x, y))) return false;
  return true;
}

// Every pixel of `after` is the pixel of `before` that the cuts moved
// there: new x -> old x through the cut columns, likewise rows.
void ExpectMovedPixels(const TBitmap& before, const TBitmap& after, std::function<int32_t(int32_t)> oldX,
                       std::function<int32_t(int32_t)> oldY) {
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x)
      ASSERT_EQ(after.Pixel(x, y), before.Pixel(oldX(x), oldY(y))) << x << "," << y;
}

std::function<int32_t(int32_t)> Skip(int32_t first, int32_t last) {
  return [=](int32_t v) { return v < first ? v : v + (last - first + 1); };
}
std::function<int32_t(int32_t)> Keep() {
  return [](int32_t v) { return v; };
}

void Scramble(TBitmap& bmp, unsigned seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < bmp.BitsSize(); ++i) bmp.Bits()[i] = uint8_t(rng());
}

}  // namespace

// ---- list mapping through a cut ----

TEST(AreaEditLists, ExtentThroughACut) {
  struct Case {
    const char* what;
    int32_t first, last, lo, hi;
    std::optional<std::pair<int32_t, int32_t>> want;
  };
  const Case cases[] = {
      {"before the cut", 10, 14, 2, 8, std::pair{2, 8}},
      {"ends just before", 10, 14, 2, 9, std::pair{2, 9}},
      {"after the cut moves back", 10, 14, 20, 30, std::pair{15, 25}},
      {"starts just after", 10, 14, 15, 15, std::pair{10, 10}},
      {"spans the cut", 10, 14, 5, 20, std::pair{5, 15}},
      {"starts inside", 10, 14, 12, 20, std::pair{10, 15}},
      {"starts on the last cut column", 10, 14, 14, 15, std::pair{10, 10}},
      {"ends inside", 10, 14, 5, 12, std::pair{5, 9}},
      {"ends on the first cut column", 10, 14, 9, 10, std::pair{9, 9}},
      {"wholly inside", 10, 14, 11, 13, std::nullopt},
      {"exactly the cut", 10, 14, 10, 14, std::nullopt},
      {"cut at the page's start", 0, 4, 3, 7, std::pair{0, 2}},
      {"in the left margin", 0, 4, 0, 4, std::nullopt},
      {"far off the page", 10, 14, INT32_MAX - 1, INT32_MAX, std::pair{INT32_MAX - 6, INT32_MAX - 5}},
      {"negative coordinates stay", 10, 14, INT32_MIN, -5, std::pair{INT32_MIN, -5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t lo = c.lo, hi = c.hi;
    const bool kept = MapExtentThroughCut(lo, hi, c.first, c.last);
    ASSERT_EQ(kept, c.want.has_value());
    if (kept) {
      EXPECT_EQ(lo, c.want->first);
      EXPECT_EQ(hi, c.want->second);
    } else {
      EXPECT_EQ(lo, c.lo);
      EXPECT_EQ(hi, c.hi);
    }
  }
}

TEST(AreaEditLists, CutsMapBothListsAndKeepTheOtherFields) {
  TRegionList regions;
  regions.Add(Region(2, 3, 8, 9, true));    // before the cut columns
  regions.Add(Region(11, 40, 13, 45));      // wholly inside: removed
  regions.Add(Region(12, 3, 30, 9, true));  // starts inside
  regions.Items()[2].BackColor = 7;
  TAreaList areas;
  areas.Add(Area(0, 0, 9, 9));
  areas.Add(Area(10, 0, 14, 50));  // wholly inside: removed
  areas.Add(Area(5, 0, 40, 60));   // spans
  areas.Items()[2].CharWidth = 9;

  CutListColumns(regions, areas, 10, 14);
  ASSERT_EQ(regions.Count(), 2);
  EXPECT_EQ(regions[0].Left, 2);
  EXPECT_EQ(regions[0].Right, 8);
  EXPECT_EQ(regions[0].Marked, 1);
  EXPECT_EQ(regions[1].Left, 10);
  EXPECT_EQ(regions[1].Right, 25);
  EXPECT_EQ(regions[1].Marked, 1);
  EXPECT_EQ(regions[1].BackColor, 7u);
  EXPECT_EQ(regions[1].CharWidth, 19);  // cell sizes are not recomputed
  ASSERT_EQ(areas.Count(), 2);
  EXPECT_EQ(areas[1].Left, 5);
  EXPECT_EQ(areas[1].Right, 35);
  EXPECT_EQ(areas[1].CharWidth, 9);

  CutListRows(regions, areas, 0, 4);
  ASSERT_EQ(regions.Count(), 2);
  EXPECT_EQ(regions[0].Top, 0);
  EXPECT_EQ(regions[0].Bottom, 4);
  ASSERT_EQ(areas.Count(), 2);
  EXPECT_EQ(areas[0].Top, 0);
  EXPECT_EQ(areas[0].Bottom, 4);
  EXPECT_EQ(areas[1].Bottom, 55);
}

// ---- the band tests ----

TEST(AreaEditCuts, BandTestsDecideColumnsAndRows) {
  // The deleted area is columns 20..40, rows 20..40.
  struct Case {
    const char* what;
    std::vector<TAreaRec> others;
    bool columns, rows;
  };
  const Case cases[] = {
      {"no other area", {}, true, true},
      {"beside it at the same height", {Area(60, 20, 90, 40)}, true, false},
      {"beside it on the left", {Area(0, 25, 10, 35)}, true, false},
      {"above it in its columns", {Area(25, 0, 35, 10)}, false, true},
      {"below it in its columns", {Area(25, 50, 35, 60)}, false, true},
      {"above and beside", {Area(25, 0, 35, 10), Area(60, 20, 90, 40)}, false, false},
      {"touching its right edge", {Area(40, 0, 70, 60)}, true, false},
      {"touching its left edge", {Area(0, 0, 20, 60)}, true, false},
      {"touching its top edge", {Area(0, 0, 60, 20)}, false, true},
      {"touching its bottom edge", {Area(0, 40, 60, 60)}, false, true},
      {"diagonal", {Area(60, 60, 90, 90)}, true, true},
      {"a column band spanning the page", {Area(0, 0, 10, 100)}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TAreaList others;
    for (const TAreaRec& a : c.others) others.Add(a);
    const TCutDecision d = DecideAreaCuts(others, 20, 20, 40, 40);
    EXPECT_EQ(d.columns, c.columns);
    EXPECT_EQ(d.rows, c.rows);
  }
}

// ---- clear ----

TEST(AreaEditClear, BlanksTheRectangleAndDropsItsRegions) {
  TRegionList regions;
  regions.Add(Region(10, 10, 14, 14));
  regions.Add(Region(30, 10, 36, 16));  // sticks out of the area to the right
  regions.Add(Region(60, 60, 64, 64, true));
  TBitmap page = Render(100, 80, regions);
  const TBitmap before = page;
  TAreaList areas;
  areas.Add(Area(60, 60, 64, 64));
  areas.Add(Area(8, 8, 33, 20));

  const TAreaEditResult r = ClearArea(page, regions, areas, 1);
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(r.resized);
  ASSERT_EQ(areas.Count(), 1);
  EXPECT_EQ(areas[0].Left, 60);
  ASSERT_EQ(regions.Count(), 1);
  EXPECT_EQ(regions[0].Left, 60);
  EXPECT_EQ(regions[0].Marked, 1);
  for (int32_t y = 0; y < 80; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const bool inArea = x >= 8 && x <= 33 && y >= 8 && y <= 20;
      ASSERT_EQ(page.GetBit(x, y), inArea ? true : before.GetBit(x, y)) << x << "," << y;
    }
  // What stuck out of the rectangle stays on the page.
  EXPECT_FALSE(page.GetBit(35, 12));
}

TEST(AreaEditClear, WhiteOfEveryDepth) {
  struct Case {
    const char* what;
    std::function<TBitmap()> make;
    TRGB white;
  };
  const Case cases[] = {
      {"1 bit", [] { return TBitmap(40, 9, TPixelFormat::pf1bit); }, CreateRGB(255, 255, 255)},
      {"24 bits", [] { return TBitmap(40, 9, TPixelFormat::pf24bit); }, CreateRGB(255, 255, 255)},
      {"8-bit palette: nearest entry",
       [] {
         TBitmap b;
         b.SetSizeOther(40, 9, 8);
         b.palette = {CreateRGB(0, 0, 0), CreateRGB(250, 240, 250), CreateRGB(128, 128, 128), CreateRGB(255, 0, 0)};
         return b;
       },
       CreateRGB(250, 240, 250)},
      {"4-bit palette: nearest entry",
       [] {
         TBitmap b;
         b.SetSizeOther(41, 9, 4);
         b.palette = {CreateRGB(0, 0, 0), CreateRGB(200, 200, 200), CreateRGB(255, 255, 254), CreateRGB(255, 255, 0)};
         return b;
       },
       CreateRGB(255, 255, 254)},
      {"16 bits", [] {
         TBitmap b;
         b.SetSizeOther(40, 9, 16);
         return b;
       },
       CreateRGB(248, 248, 248)},
  };
  unsigned seed = 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TBitmap page = c.make();
    Scramble(page, seed++);
    if (page.BitsPerPixel() == 4 || page.BitsPerPixel() == 8)  // indexes inside the table
      for (int32_t y = 0; y < page.Height(); ++y)
        for (int32_t x = 0; x < page.Width(); ++x) PutStoredPixel(page, x, y, uint32_t(x + y) % 4);
    const TBitmap before = page;
    TRegionList regions;
    TAreaList areas;
    areas.Add(Area(3, 2, 30, 6));
    ClearArea(page, regions, areas, 0);
    for (int32_t y = 0; y < page.Height(); ++y)
      for (int32_t x = 0; x < page.Width(); ++x) {
        const bool inArea = x >= 3 && x <= 30 && y >= 2 && y <= 6;
        ASSERT_EQ(page.Pixel(x, y), inArea ? c.white : before.Pixel(x, y)) << x << "," << y;
      }
  }
}

TEST(AreaEditClear, UntrustedRectanglesAreClipped) {
  TRegionList regions;
  regions.Add(Region(1, 1, 3, 3));
  TBitmap page = Render(20, 10, regions);
  TAreaList areas;
  areas.Add(Area(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX));
  areas.Add(Area(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX));
  EXPECT_TRUE(ClearArea(page, regions, areas, 0).changed);
  EXPECT_TRUE(SamePixels(page, White1(20, 10)));
  EXPECT_EQ(regions.Count(), 0);
  TBitmap untouched = page;
  EXPECT_TRUE(DeleteArea(page, regions, areas, 0).changed);  // the area goes, no pixel
  EXPECT_TRUE(SamePixels(page, untouched));
  EXPECT_EQ(areas.Count(), 0);
}

TEST(AreaEditClear, NothingFoundChangesNothing) {
  TRegionList regions;
  regions.Add(Region(1, 1, 3, 3));
  TBitmap page = Render(20, 10, regions);
  const TBitmap before = page;
  TAreaList areas;
  TAreaEditAtResult r = ClearAreaAt(page, regions, areas, 2, 2);
  EXPECT_FALSE(r.found);
  EXPECT_FALSE(r.changed);
  areas.Add(Area(10, 0, 12, 2));  // diagonal to the point: not found
  r = DeleteAreaAt(page, regions, areas, 2, 8);
  EXPECT_FALSE(r.found);
  EXPECT_FALSE(r.changed);
  EXPECT_FALSE(ClearArea(page, regions, areas, 5).changed);
  EXPECT_EQ(areas.Count(), 1);
  EXPECT_EQ(regions.Count(), 1);
  EXPECT_TRUE(SamePixels(page, before));
}

// ---- delete ----

TEST(AreaEditDelete, TheOnlyAreaTakesItsColumnsAndRows) {
  const int32_t W = 100, H = 80, L = 20, T = 10, R = 49, B = 39;
  TRegionList regions;
  regions.Add(Region(25, 15, 30, 20));  // inside the area
  regions.Add(Region(70, 50, 75, 60));  // right of and below it
  regions.Add(Region(5, 35, 9, 45));    // left of it, starting in its rows
  regions.Add(Region(40, 60, 55, 70));  // below it, starting in its columns
  regions.Add(Region(5, 20, 9, 30));    // wholly in its rows: cut away
  TBitmap page = Render(W, H, regions);
  const TBitmap before = page;
  TAreaList areas;
  areas.Add(Area(L, T, R, B));

  const TAreaEditAtResult r = DeleteAreaAt(page, regions, areas, 30, 30);
  EXPECT_TRUE(r.found);
  EXPECT_TRUE(r.changed);
  EXPECT_TRUE(r.resized);
  EXPECT_EQ(page.Width(), W - (R - L + 1));
  EXPECT_EQ(page.Height(), H - (B - T + 1));
  EXPECT_EQ(areas.Count(), 0);
  ExpectMovedPixels(before, page, Skip(L, R), Skip(T, B));
  // The lists moved with the pixels.
  EXPECT_TRUE(SamePixels(page, Render(page.Width(), page.Height(), regions)));
  ASSERT_EQ(regions.Count(), 3);
  EXPECT_EQ(regions[0].Left, 40);  // 70 - 30
  EXPECT_EQ(regions[0].Top, 20);   // 50 - 30
  EXPECT_EQ(regions[1].Top, 10);   // starts inside the cut rows
  EXPECT_EQ(regions[1].Bottom, 15);
  EXPECT_EQ(regions[2].Left, 20);  // starts inside the cut columns
  EXPECT_EQ(regions[2].Right, 25);
  EXPECT_EQ(regions[2].Top, 30);
}

TEST(AreaEditDelete, EveryDepthMovesTheSamePixels) {
  std::vector<TBitmap> pages;
  pages.emplace_back(61, 23, TPixelFormat::pf1bit);
  pages.emplace_back(61, 23, TPixelFormat::pf24bit);
  for (int bpp : {4, 8, 16, 32}) {
    TBitmap b;
    b.SetSizeOther(61, 23, bpp);
    for (int i = 0; i < (bpp <= 8 ? (1 << bpp) : 0); ++i)
      b.palette.push_back(CreateRGB(uint8_t(i * 17), uint8_t(255 - i), uint8_t(i * 3)));
    b.palette.push_back(CreateRGB(255, 255, 255));
    pages.push_back(b);
  }
  unsigned seed = 11;
  for (TBitmap& page : pages) {
    SCOPED_TRACE(page.BitsPerPixel());
    Scramble(page, seed++);
    const TBitmap before = page;
    TRegionList regions;
    TAreaList areas;
    areas.Add(Area(13, 5, 29, 11));  // odd offsets, not on byte boundaries
    const TAreaEditResult r = DeleteArea(page, regions, areas, 0);
    EXPECT_TRUE(r.resized);
    ASSERT_EQ(page.Width(), 61 - 17);
    ASSERT_EQ(page.Height(), 23 - 7);
    ASSERT_EQ(page.BitsPerPixel(), before.BitsPerPixel());
    EXPECT_EQ(page.palette, before.palette);
    ExpectMovedPixels(before, page, Skip(13, 29), Skip(5, 11));
  }
}

TEST(AreaEditDelete, TwoColumnsKeepTheRowsAndCutTheColumnsOnlyWhenTheBandIsFree) {
  // Left column area A beside right column area K at the same height.
  TRegionList regions;
  regions.Add(Region(12, 12, 20, 20));  // in A
  regions.Add(Region(62, 12, 70, 28));  // in K
  regions.Add(Region(62, 50, 70, 58));  // in Z, below K
  TAreaList areas;
  areas.Add(Area(10, 10, 40, 30));  // A
  areas.Add(Area(60, 10, 90, 30));  // K
  areas.Add(Area(60, 50, 90, 60));  // Z: not in A's columns
  TBitmap page = Render(100, 70, regions);
  const TBitmap before = page;
  DeleteArea(page, regions, areas, 0);
  EXPECT_EQ(page.Height(), 70);        // rows kept: K stands beside
  EXPECT_EQ(page.Width(), 100 - 31);   // columns cut: nothing above or below
  ExpectMovedPixels(before, page, Skip(10, 40), Keep());
  ASSERT_EQ(areas.Count(), 2);
  EXPECT_EQ(areas[0].Left, 29);
  EXPECT_EQ(areas[0].Right, 59);
  EXPECT_TRUE(SamePixels(page, Render(page.Width(), page.Height(), regions)));

  // With an area above A in its columns, the columns stay too.
  regions.Clear();
  regions.Add(Region(12, 12, 20, 20));
  regions.Add(Region(15, 0, 25, 4));
  areas.Clear();
  areas.Add(Area(10, 10, 40, 30));
  areas.Add(Area(60, 10, 90, 30));
  areas.Add(Area(15, 0, 25, 5));  // above A, reaching into its columns
  page = Render(100, 70, regions);
  const TAreaEditResult r = DeleteArea(page, regions, areas, 0);
  EXPECT_TRUE(r.changed);
  EXPECT_FALSE(r.resized);
  EXPECT_EQ(page.Width(), 100);
  EXPECT_EQ(page.Height(), 70);
  EXPECT_TRUE(SamePixels(page, Render(100, 70, regions)));
}

TEST(AreaEditDelete, AnEdgeToEdgeNeighbourStillLetsTheColumnsGo) {
  // K starts on A's last column; the clear blanks that column of K.
  TRegionList regions;
  regions.Add(Region(45, 12, 50, 20));  // in K, right of A's rectangle
  TAreaList areas;
  areas.Add(Area(10, 10, 40, 30));  // A
  areas.Add(Area(40, 10, 70, 30));  // K: K.x1 == A.x2
  TBitmap page = Render(100, 50, regions);
  const TBitmap before = page;
  DeleteArea(page, regions, areas, 0);
  EXPECT_EQ(page.Width(), 100 - 31);
  EXPECT_EQ(page.Height(), 50);
  ExpectMovedPixels(before, page, Skip(10, 40), Keep());
  ASSERT_EQ(areas.Count(), 1);
  // K keeps what remains of it: its first column was cut, so it starts at
  // A's first column and ends where its last pixel went.
  EXPECT_EQ(areas[0].Left, 10);
  EXPECT_EQ(areas[0].Right, 39);
  ASSERT_EQ(regions.Count(), 1);
  EXPECT_EQ(regions[0].Left, 14);
  EXPECT_EQ(regions[0].Right, 19);
}

TEST(AreaEditDelete, AnAreaAsWideAsThePageKeepsAColumn) {
  TRegionList regions;
  regions.Add(Region(5, 40, 9, 45));
  TAreaList areas;
  areas.Add(Area(0, 10, 59, 20));
  TBitmap page = Render(60, 50, regions);
  const TAreaEditResult r = DeleteArea(page, regions, areas, 0);
  EXPECT_TRUE(r.resized);
  EXPECT_EQ(page.Width(), 60);  // cutting every column would leave no page
  EXPECT_EQ(page.Height(), 39);
  EXPECT_TRUE(SamePixels(page, Render(60, 39, regions)));

  areas.Add(Area(-5, -5, 100, 100));  // the whole page and more
  EXPECT_FALSE(DeleteArea(page, regions, areas, 0).resized);
  EXPECT_EQ(page.Width(), 60);
  EXPECT_EQ(page.Height(), 39);
  EXPECT_TRUE(SamePixels(page, White1(60, 39)));
}

TEST(AreaEditDelete, AnAreaPastThePageEdgeCutsOnlyThePageColumns) {
  TRegionList regions;
  regions.Add(Region(2, 2, 5, 5));
  TAreaList areas;
  areas.Add(Area(50, 30, 90, 80));  // the page is 60 x 40
  TBitmap page = Render(60, 40, regions);
  DeleteArea(page, regions, areas, 0);
  EXPECT_EQ(page.Width(), 50);
  EXPECT_EQ(page.Height(), 30);
  EXPECT_TRUE(SamePixels(page, Render(50, 30, regions)));
}

// ---- compress ----

TEST(AreaEditCompress, AreasAtColumnAndRowZeroChangeOnlyRightAndBottom) {
  TRegionList regions;
  regions.Add(Region(0, 5, 8, 12));
  regions.Add(Region(45, 0, 60, 9));
  regions.Add(Region(58, 20, 75, 30));  // runs into the right margin
  regions.Add(Region(80, 70, 85, 75));  // wholly in the margin corner
  TAreaList areas;
  areas.Add(Area(0, 5, 30, 20));
  areas.Add(Area(40, 0, 60, 25));
  TBitmap page = Render(100, 80, regions);
  const TBitmap before = page;
  const TAreaEditResult r = CompressMargins(page, regions, areas);
  EXPECT_TRUE(r.changed);
  EXPECT_TRUE(r.resized);
  EXPECT_EQ(page.Width(), 61);
  EXPECT_EQ(page.Height(), 26);
  ExpectMovedPixels(before, page, Keep(), Keep());
  EXPECT_EQ(areas[0].Left, 0);
  EXPECT_EQ(areas[1].Top, 0);
  ASSERT_EQ(regions.Count(), 3);
  EXPECT_EQ(regions[2].Right, 60);  // what is left of it
  EXPECT_TRUE(SamePixels(page, Render(61, 26, regions)));
}

TEST(AreaEditCompress, TheListsMoveWithThePixels) {
  TRegionList regions;
  regions.Add(Region(12, 9, 20, 15, true));
  regions.Add(Region(30, 40, 50, 48));
  regions.Add(Region(5, 20, 12, 25));   // starts in the left margin
  regions.Add(Region(70, 1, 80, 4));    // wholly in the top margin
  regions.Add(Region(55, 50, 61, 52));  // ends in the right margin
  TAreaList areas;
  areas.Add(Area(10, 7, 40, 30));
  areas.Add(Area(25, 35, 60, 50));
  TBitmap page = Render(100, 80, regions);
  const TBitmap before = page;
  const TAreaEditResult r = CompressMargins(page, regions, areas);
  EXPECT_TRUE(r.changed);
  EXPECT_EQ(page.Width(), 51);
  EXPECT_EQ(page.Height(), 44);
  ExpectMovedPixels(before, page, Skip(0, 9), Skip(0, 6));
  // The areas touch all four edges now.
  EXPECT_EQ(areas[0].Left, 0);
  EXPECT_EQ(areas[0].Top, 0);
  EXPECT_EQ(areas[1].Right, 50);
  EXPECT_EQ(areas[1].Bottom, 43);
  ASSERT_EQ(regions.Count(), 4);
  EXPECT_EQ(regions[0].Left, 2);
  EXPECT_EQ(regions[0].Top, 2);
  EXPECT_EQ(regions[0].Marked, 1);
  EXPECT_EQ(regions[2].Left, 0);
  EXPECT_EQ(regions[2].Right, 2);
  EXPECT_TRUE(SamePixels(page, Render(51, 44, regions)));
  // Nothing more to cut.
  const TAreaEditResult again = CompressMargins(page, regions, areas);
  EXPECT_FALSE(again.changed);
  EXPECT_FALSE(again.resized);
}

TEST(AreaEditCompress, WithoutAnAreaOnThePageNothingChanges) {
  TRegionList regions;
  regions.Add(Region(12, 9, 20, 15));
  TBitmap page = Render(40, 30, regions);
  const TBitmap before = page;
  TAreaList areas;
  EXPECT_FALSE(CompressMargins(page, regions, areas).changed);
  areas.Add(Area(50, 50, 60, 60));  // off the page
  areas.Add(Area(20, 10, 5, 3));    // reversed
  const TAreaEditResult r = CompressMargins(page, regions, areas);
  EXPECT_FALSE(r.changed);
  EXPECT_FALSE(r.resized);
  EXPECT_TRUE(SamePixels(page, before));
  EXPECT_EQ(regions.Count(), 1);
  EXPECT_EQ(areas.Count(), 2);
}

// The analysis finds the areas; after compressing, every region's box on
// the new page holds the pixels it held on the old one, which is what the
// pseudo-text of an area is made of.
TEST(AreaEditCompress, RegionsOfARealAnalysisStillHoldTheirPixels) {
  TBitmap page = White1(400, 300);
  std::mt19937 rng(5);
  for (int32_t line = 0; line < 6; ++line)
    for (int32_t ch = 0; ch < 14; ++ch) {
      const int32_t l = 60 + ch * 12, t = 50 + line * 20;
      const int32_t w = 4 + int32_t(rng() % 5), h = 8 + int32_t(rng() % 5);
      Ink(page, Region(l, t, l + w, t + h));
      Ink(page, Region(230 + ch * 9, t + 10, 230 + ch * 9 + 5, t + 19));
    }
  TAnalysis an;
  TBitmap scratch = page;
  an.Run(scratch);
  ASSERT_GT(an.AreaList.Count(), 0);
  const TRegionList oldRegions = an.RegionList;
  const TBitmap before = page;
  const TAreaEditResult r = CompressMargins(page, an.RegionList, an.AreaList);
  ASSERT_TRUE(r.resized);
  ASSERT_EQ(an.RegionList.Count(), oldRegions.Count());  // no region lay in a margin
  int32_t dx = -1, dy = -1;
  for (const TAreaRec& a : an.AreaList.Items()) {
    EXPECT_GE(a.Left, 0);
    EXPECT_GE(a.Top, 0);
    EXPECT_LT(a.Right, page.Width());
    EXPECT_LT(a.Bottom, page.Height());
  }
  for (int32_t i = 0; i < oldRegions.Count(); ++i) {
    const TRegionRec& o = oldRegions[i];
    const TRegionRec& n = an.RegionList[i];
    ASSERT_EQ(n.Right - n.Left, o.Right - o.Left);
    ASSERT_EQ(n.Bottom - n.Top, o.Bottom - o.Top);
    if (dx < 0) dx = o.Left - n.Left, dy = o.Top - n.Top;
    ASSERT_EQ(o.Left - n.Left, dx);
    ASSERT_EQ(o.Top - n.Top, dy);
    for (int32_t y = 0; y <= n.Bottom - n.Top; ++y)
      for (int32_t x = 0; x <= n.Right - n.Left; ++x)
        ASSERT_EQ(page.GetBit(n.Left + x, n.Top + y), before.GetBit(o.Left + x, o.Top + y));
  }
  EXPECT_GT(dx, 0);
  EXPECT_GT(dy, 0);
}
