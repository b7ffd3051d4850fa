// The highlight overlay: exact outline and mark pixels, clipping of
// untrusted rectangles, and that every drawing undoes itself.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <vector>

#include "pseudotext/Overlay.h"

namespace {

TRegionRec Region(int32_t l, int32_t t, int32_t r, int32_t b, bool marked = false) {
  TRegionRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  rec.Marked = marked ? 1 : 0;
  return rec;
}

TAreaRec Area(int32_t l, int32_t t, int32_t r, int32_t b) {
  TAreaRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  return rec;
}

std::vector<uint8_t> Bytes(const TBitmap& bmp) { return {bmp.Bits(), bmp.Bits() + bmp.BitsSize()}; }

void Scramble(TBitmap& bmp, unsigned seed) {
  std::mt19937 rng(seed);
  for (size_t i = 0; i < bmp.BitsSize(); ++i) bmp.Bits()[i] = uint8_t(rng());
}

bool OnPerimeter(int x, int y, int l, int t, int r, int b) {
  const bool inX = x >= l && x <= r, inY = y >= t && y <= b;
  return (inX && (y == t || y == b)) || (inY && (x == l || x == r));
}

}  // namespace

TEST(Overlay, RegionOutlineTouchesEachPixelOnceTwoPixelsOut) {
  TBitmap bmp(20, 20, TPixelFormat::pf1bit);
  TRegionList regions;
  regions.Add(Region(5, 5, 8, 9));
  ShowRegionsRectangle(bmp, regions);
  // Outline through (3,3) and (11,12): a pixel touched twice would be white.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      EXPECT_EQ(bmp.GetBit(x, y), !OnPerimeter(x, y, 3, 3, 11, 12)) << x << "," << y;
}

TEST(Overlay, PensOnA24BitPage) {
  TBitmap bmp(30, 30, TPixelFormat::pf24bit);
  bmp.Fill(CreateRGB(10, 20, 30));
  TRegionList regions;
  regions.Add(Region(10, 10, 14, 15, true));
  TAreaList areas;
  areas.Add(Area(10, 10, 14, 15));
  Highlight(bmp, regions, areas, {true, true});
  const TRGB base = CreateRGB(10, 20, 30);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) {
      TRGB want = base;
      if (OnPerimeter(x, y, 8, 8, 17, 18)) want.g ^= 128;      // region: green
      if (OnPerimeter(x, y, 7, 7, 18, 19)) want.r ^= 255;      // area: red
      if (x >= 9 && x <= 15 && y >= 9 && y <= 16) {            // mark: inverted block
        want.r ^= 255;
        want.g ^= 255;
        want.b ^= 255;
      }
      ASSERT_EQ(bmp.GetRGB(x, y), want) << x << "," << y;
    }
}

TEST(Overlay, OutlinesFollowTheWantedFlags) {
  TBitmap bmp(30, 30, TPixelFormat::pf1bit);
  TRegionList regions;
  regions.Add(Region(10, 10, 12, 12));
  TAreaList areas;
  areas.Add(Area(10, 10, 12, 12));
  Highlight(bmp, regions, areas, {false, true});
  EXPECT_TRUE(bmp.GetBit(8, 8));    // no region outline
  EXPECT_FALSE(bmp.GetBit(7, 7));   // area outline
  Highlight(bmp, regions, areas, {false, false});
  EXPECT_FALSE(bmp.GetBit(7, 7));   // marks only: nothing removed
}

// Rectangles that leave the page, degenerate and reversed rectangles and
// extreme coordinates from a hostile list file: drawing stays on the page,
// never touches the row padding, and a second toggle restores every byte.
TEST(Overlay, TwoTogglesRestoreEveryPixelWhateverTheRectangles) {
  TRegionList regions;
  regions.Add(Region(0, 0, 2, 2, true));
  regions.Add(Region(-50, -50, 3, 4, true));
  regions.Add(Region(35, 20, 60, 90, true));
  regions.Add(Region(12, 12, 12, 12, true));
  regions.Add(Region(20, 5, 8, 1, true));  // reversed
  regions.Add(Region(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, true));
  regions.Add(Region(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, true));
  regions.Add(Region(5, 5, 9, 9, false));
  TAreaList areas;
  areas.Add(Area(-3, -3, 36, 23));
  areas.Add(Area(INT32_MIN, 0, INT32_MAX, 0));
  areas.Add(Area(4, 4, 10, 10));

  struct Page {
    const char* name;
    TBitmap bmp;
  };
  std::vector<Page> pages;
  pages.push_back({"1-bit, padded rows", TBitmap(37, 23, TPixelFormat::pf1bit)});
  pages.push_back({"24-bit, padded rows", TBitmap(37, 23, TPixelFormat::pf24bit)});
  TBitmap pal;
  pal.SetSizeOther(37, 23, 8);
  pal.palette = {CreateRGB(0, 0, 0), CreateRGB(255, 0, 0), CreateRGB(0, 128, 0), CreateRGB(255, 255, 255)};
  pages.push_back({"8-bit palette", pal});

  unsigned seed = 1;
  for (Page& p : pages) {
    SCOPED_TRACE(p.name);
    Scramble(p.bmp, seed++);
    const std::vector<uint8_t> before = Bytes(p.bmp);
    Highlight(p.bmp, regions, areas, {true, true});
    EXPECT_NE(Bytes(p.bmp), before);
    // Row padding is not part of the page.
    const size_t used = (size_t(p.bmp.Width()) * p.bmp.BitsPerPixel() + 7) / 8;
    for (int y = 0; y < p.bmp.Height(); ++y)
      for (size_t i = used; i < p.bmp.RowBytes(); ++i)
        ASSERT_EQ(p.bmp.ScanLine(y)[i], before[size_t(p.bmp.Height() - 1 - y) * p.bmp.RowBytes() + i]);
    Highlight(p.bmp, regions, areas, {true, true});
    EXPECT_EQ(Bytes(p.bmp), before);
  }
}

TEST(Overlay, PaletteOutlineXorsTheNearestEntry) {
  TBitmap bmp;
  bmp.SetSizeOther(16, 16, 8);
  bmp.palette = {CreateRGB(255, 255, 255), CreateRGB(0, 0, 0), CreateRGB(0, 120, 0)};
  std::fill(bmp.Bits(), bmp.Bits() + bmp.BitsSize(), 0);
  TRegionList regions;
  regions.Add(Region(5, 5, 6, 6));
  ShowRegionsRectangle(bmp, regions);
  EXPECT_EQ(bmp.ScanLine(3)[3], 2);  // green pen -> index 2
  EXPECT_EQ(bmp.ScanLine(4)[4], 0);
}
