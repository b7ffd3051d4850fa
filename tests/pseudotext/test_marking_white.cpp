// Deleting marked regions whitens with the same white as clearing an area,
// on every depth: a palette image takes the nearest entry its pixels can
// index, and a page without a colour table keeps all bits set.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "pseudotext/AreaEdit.h"
#include "pseudotext/Marking.h"

namespace {

uint32_t StoredAt(const TBitmap& b, int32_t x, int32_t y) {
  const uint8_t* row = b.ScanLine(y);
  switch (b.BitsPerPixel()) {
    case 4: return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
    case 8: return row[x];
    case 16: return uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
    default:
      return uint32_t(row[4 * x]) | uint32_t(row[4 * x + 1]) << 8 | uint32_t(row[4 * x + 2]) << 16 |
             uint32_t(row[4 * x + 3]) << 24;
  }
}

}  // namespace

TEST(MarkingWhite, DeleteMarkedWhitensLikeClearArea) {
  std::vector<TRGB> pastSixteen(20, CreateRGB(0, 0, 0));
  pastSixteen[5] = CreateRGB(200, 200, 200);
  std::fill(pastSixteen.begin() + 16, pastSixteen.end(), CreateRGB(255, 255, 255));
  const struct {
    int bpp;
    std::vector<TRGB> palette;
    uint32_t white;  // as stored, inside the rectangle (all bytes were 0x5A)
  } cases[] = {
      {4, {}, 0xF},  // no colour table: all bits, as fresh pixel memory
      {4, pastSixteen, 5},  // white only past what 4 bits can index
      {8, {CreateRGB(0, 0, 0), CreateRGB(250, 250, 250), CreateRGB(128, 128, 128)}, 1},
      {8, {}, 0xFF},
      {16, {}, 0x7FFF},       // 5-5-5
      {32, {}, 0x5AFFFFFF},   // the fourth byte carries no colour and stays
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bpp);
    TBitmap page;
    page.SetSizeOther(12, 6, c.bpp);
    page.palette = c.palette;
    std::fill(page.Bits(), page.Bits() + page.BitsSize(), uint8_t(0x5A));
    const TBitmap original = page;
    TBitmap cleared = page;

    TRegionRec r;
    r.Left = 3, r.Top = 1, r.Right = 7, r.Bottom = 3, r.Marked = 1;
    TRegionList regions;
    regions.Add(r);
    ASSERT_EQ(DeleteMarked(page, regions), 1);

    TAreaRec a;
    a.Left = 3, a.Top = 1, a.Right = 7, a.Bottom = 3;
    TRegionList none;
    TAreaList areas;
    areas.Add(a);
    ASSERT_TRUE(ClearArea(cleared, none, areas, 0).changed);

    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < 12; ++x) {
        const bool inside = x >= 3 && x <= 7 && y >= 1 && y <= 3;
        ASSERT_EQ(StoredAt(page, x, y), inside ? c.white : StoredAt(original, x, y)) << x << "," << y;
        ASSERT_EQ(StoredAt(page, x, y), StoredAt(cleared, x, y)) << x << "," << y;
      }
  }
}
