// Marking regions: toggling on entering a region, the drag with Shift and
// the left button, the press of a double-click, the commands on the whole
// marking, and deleting marked regions from the page.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PseudoTextSupport.h"
#include "pseudotext/Marking.h"
#include "pseudotext/Overlay.h"

using namespace pttest;

namespace {

std::vector<uint8_t> Bytes(const TBitmap& b) { return {b.Bits(), b.Bits() + b.BitsSize()}; }

std::vector<int> Marks(const TRegionList& l) {
  std::vector<int> m;
  for (const TRegionRec& r : l.Items()) m.push_back(r.Marked);
  return m;
}

// Three letters of a word and one that overlaps the third.
TRegionList Word() {
  TRegionList l;
  l.Add(Region(10, 10, 19, 29));
  l.Add(Region(22, 10, 31, 29));
  l.Add(Region(34, 10, 43, 29));
  l.Add(Region(40, 20, 49, 35));
  return l;
}

}  // namespace

TEST(Marking, ARegionTogglesOnceOnEntryAndAgainOnlyAfterLeavingAllRegions) {
  TRegionList regions = Word();
  TLastToggled last;
  struct {
    int32_t x, y;
    std::vector<int32_t> toggled;
    std::vector<int> marks;
    bool anyMarked;
  } steps[] = {
      {12, 12, {0}, {1, 0, 0, 0}, true},     // enter the first letter
      {15, 20, {}, {1, 0, 0, 0}, true},      // still inside: nothing
      {20, 20, {}, {1, 0, 0, 0}, true},      // the gap forgets the last one
      {25, 20, {1}, {1, 1, 0, 0}, true},     // the second letter
      {21, 20, {}, {1, 1, 0, 0}, true},
      {18, 20, {0}, {0, 1, 0, 0}, true},     // back into the first: toggled again
      {42, 25, {2, 3}, {0, 1, 1, 1}, true},  // both overlapping letters
      {90, 90, {}, {0, 1, 1, 1}, true},
      {30, 11, {1}, {0, 0, 1, 1}, true},
  };
  for (const auto& s : steps) {
    const TMarkResult r = MarkRegion(regions, last, s.x, s.y);
    EXPECT_EQ(r.Toggled, s.toggled) << s.x << "," << s.y;
    EXPECT_EQ(Marks(regions), s.marks) << s.x << "," << s.y;
    EXPECT_EQ(r.AnyMarked, s.anyMarked) << s.x << "," << s.y;
  }
  MarkRegion(regions, last, 40, 30);                           // only the fourth
  EXPECT_FALSE(MarkRegion(regions, last, 35, 12).AnyMarked);  // only the third: none left
  EXPECT_EQ(Marks(regions), (std::vector<int>{0, 0, 0, 0}));
  TLastToggled fresh;
  MarkRegion(regions, fresh, 25, 12);
  EXPECT_EQ(fresh.Left, 22);
  EXPECT_EQ(fresh.Top, 10);
  EXPECT_EQ(fresh.Right, 31);
  EXPECT_EQ(fresh.Bottom, 29);
  MarkRegion(regions, fresh, 0, 0);
  EXPECT_EQ(fresh.Left, -1);
  EXPECT_EQ(fresh.Bottom, -1);
}

TEST(Marking, ShiftDragWithTheLeftButtonMarksAndAnyReleaseEndsIt) {
  TRegionList regions = Word();
  TMarkDrag drag;
  // A press without Shift: the hand, but no marking.
  TMarkAction a = drag.MouseDown(regions, 12, 12, true, false);
  EXPECT_EQ(a.Cursor, TMarkCursor::mcHand);
  EXPECT_FALSE(a.MarkRan);
  EXPECT_FALSE(drag.MarkDragActive);
  EXPECT_FALSE(drag.MouseMove(regions, 25, 12, true, true).MarkRan);  // no drag: moves do nothing
  EXPECT_EQ(drag.MouseUp().Cursor, TMarkCursor::mcArrow);

  a = drag.MouseDown(regions, 12, 12, true, true);
  EXPECT_TRUE(drag.MarkDragActive);
  ASSERT_TRUE(a.MarkRan);
  EXPECT_EQ(a.Mark.Toggled, std::vector<int32_t>{0});
  EXPECT_TRUE(a.Mark.AnyMarked);
  a = drag.MouseMove(regions, 25, 12, true, true);
  EXPECT_EQ(a.Mark.Toggled, std::vector<int32_t>{1});
  EXPECT_EQ(a.Cursor, TMarkCursor::mcKeep);
  // Shift let go: the drag ends and later moves mark nothing.
  a = drag.MouseMove(regions, 36, 12, true, false);
  EXPECT_FALSE(a.MarkRan);
  EXPECT_FALSE(drag.MarkDragActive);
  EXPECT_FALSE(drag.MouseMove(regions, 36, 12, true, true).MarkRan);
  EXPECT_EQ(Marks(regions), (std::vector<int>{1, 1, 0, 0}));
  // The release forgets the last toggled bounds: a new drag starting in
  // the same letter toggles it again.
  a = drag.MouseUp();
  EXPECT_EQ(a.Cursor, TMarkCursor::mcArrow);
  EXPECT_EQ(drag.Last.Left, -1);
  drag.MouseDown(regions, 25, 12, true, true);
  EXPECT_EQ(Marks(regions), (std::vector<int>{1, 0, 0, 0}));
  // Without the left button the drag ends as well.
  EXPECT_FALSE(drag.MouseMove(regions, 12, 12, false, true).MarkRan);
  EXPECT_FALSE(drag.MarkDragActive);
}

TEST(Marking, ThePressOfADoubleClickLeavesTheCursorAlone) {
  TRegionList regions = Word();
  TMarkDrag drag;
  EXPECT_EQ(drag.MouseDown(regions, 0, 0, true, false).Cursor, TMarkCursor::mcHand);
  drag.MouseUp();
  drag.DoubleClicked();
  EXPECT_EQ(drag.MouseDown(regions, 0, 0, true, false).Cursor, TMarkCursor::mcKeep);
  EXPECT_FALSE(drag.JustDoubleClicked);
  EXPECT_EQ(drag.MouseUp().Cursor, TMarkCursor::mcArrow);
  EXPECT_EQ(drag.MouseDown(regions, 0, 0, true, false).Cursor, TMarkCursor::mcHand);
}

TEST(Marking, TogglesInvertedWhileTheOverlayIsDrawnLeaveTheOverlayConsistent) {
  TBitmap page(60, 50, TPixelFormat::pf24bit);
  Scramble(page, 3);
  const TBitmap clean = page;
  TRegionList regions = Word();
  TAreaList areas;
  Highlight(page, regions, areas, {true, false});
  TMarkDrag drag;
  std::vector<TMarkAction> actions{drag.MouseDown(regions, 12, 12, true, true)};
  for (const auto& [x, y] : std::vector<std::pair<int32_t, int32_t>>{{25, 12}, {42, 25}, {18, 20}, {20, 20}, {15, 20}})
    actions.push_back(drag.MouseMove(regions, x, y, true, true));
  for (const TMarkAction& a : actions)
    for (const int32_t i : a.Mark.Toggled) {
      const TRegionRec& r = regions[i];
      ShowMarkRegion(page, r.Left, r.Top, r.Bottom, r.Right);
    }
  EXPECT_EQ(Marks(regions), (std::vector<int>{1, 1, 1, 1}));
  EXPECT_TRUE(AnyMarked(regions));
  // The overlay taken off by the same drawing: the clean page again.
  Highlight(page, regions, areas, {true, false});
  EXPECT_EQ(Bytes(page), Bytes(clean));
}

TEST(Marking, DeselectAndInvert) {
  TRegionList regions = Word();
  regions.At(1).Marked = 1;
  EXPECT_TRUE(AnyMarked(regions));
  EXPECT_TRUE(InvertMarks(regions));
  EXPECT_EQ(Marks(regions), (std::vector<int>{1, 0, 1, 1}));
  Deselect(regions);
  EXPECT_EQ(Marks(regions), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(AnyMarked(regions));
  EXPECT_TRUE(InvertMarks(regions));
  EXPECT_FALSE(InvertMarks(regions));
  EXPECT_FALSE(AnyMarked(TRegionList{}));
}

TEST(Marking, DeletingMarkedRegionsWhitensTheirRectanglesAndDropsThem) {
  for (const TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    TBitmap page(70, 50, fmt);
    Scramble(page, 11);
    const TBitmap before = page;
    TRegionList regions = Word();
    regions.At(0).Marked = 1;
    regions.At(2).Marked = 1;
    regions.Add(Region(-100, 45, INT32_MAX, INT32_MAX, true));  // beyond the page: clipped
    regions.Add(Region(5000, 5000, 6000, 6000, true));          // wholly off the page
    EXPECT_EQ(DeleteMarked(page, regions), 4);
    ASSERT_EQ(regions.Count(), 2);
    EXPECT_EQ(regions[0].Left, 22);
    EXPECT_EQ(regions[1].Left, 40);
    EXPECT_FALSE(AnyMarked(regions));
    for (int32_t y = 0; y < 50; ++y)
      for (int32_t x = 0; x < 70; ++x) {
        const bool cleared =
            (x >= 10 && x <= 19 && y >= 10 && y <= 29) || (x >= 34 && x <= 43 && y >= 10 && y <= 29) || y >= 45;
        if (cleared) ASSERT_TRUE(IsWhite(page, x, y)) << x << "," << y;
        else ASSERT_EQ(page.Pixel(x, y), before.Pixel(x, y)) << x << "," << y;
      }
  }
}

TEST(Marking, FillWhiteOnPaletteImagesUsesTheWhitestEntry) {
  TBitmap b;
  b.SetSizeOther(9, 3, 8);
  b.palette = {CreateRGB(0, 0, 0), CreateRGB(250, 250, 250), CreateRGB(128, 128, 128)};
  std::fill(b.Bits(), b.Bits() + b.BitsSize(), uint8_t(0));
  FillWhite(b, 2, 1, 5, 2);
  for (int32_t y = 0; y < 3; ++y)
    for (int32_t x = 0; x < 9; ++x) EXPECT_EQ(b.ScanLine(y)[x], (y == 1 && x >= 2 && x < 5) ? 1 : 0) << x << "," << y;
}
