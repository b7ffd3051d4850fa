#include <gtest/gtest.h>

#include <random>

#include "Differential.h"
#include "Pages.h"
#include "Reference.h"
#include "analysis/Analysis.h"

using namespace pages;

namespace {

// Area scanning works on rectangles only: pages here are region lists.
struct TTextPage {
  TAnalysis an;
  int32_t w = 1000, h = 1000;

  void Region(int32_t l, int32_t t, int32_t cw, int32_t ch) {
    TRegionRec r;
    r.Left = l;
    r.Top = t;
    r.Right = l + cw - 1;
    r.Bottom = t + ch - 1;
    r.CharWidth = cw;
    r.CharHeight = ch;
    an.RegionList.Add(r);
  }
  // `letters` letters of cw x ch, `pitch` apart, from (l, t).
  void Line(int32_t l, int32_t t, int letters, int32_t cw = 6, int32_t ch = 10, int32_t pitch = 9) {
    for (int i = 0; i < letters; ++i) Region(l + i * pitch, t, cw, ch);
  }
  void Scan() { an.ScanGVArea(0, 0, w - 1, h - 1); }
};

}  // namespace

TEST(AreaScan, OneParagraphGivesOneTightArea) {
  TTextPage p;
  for (int line = 0; line < 5; ++line) p.Line(100, 200 + line * 16, 10);
  p.Scan();
  ASSERT_EQ(Boxes(p.an.AreaList), (std::vector<TBox>{{100, 200, 186, 273}}));
  const TAreaRec a = p.an.AreaList[0];
  EXPECT_EQ(a.RegionCount, 50);
  EXPECT_EQ(a.CharWidth, 6);
  EXPECT_EQ(a.CharHeight, 10);
  EXPECT_EQ(p.an.AreaFoundCount, 1);
  EXPECT_EQ(p.an.MedianList1.Count() + p.an.MedianList2.Count(), 0);
}

TEST(AreaScan, ParagraphGapsInSectionsAndBlocks) {
  // Two paragraphs of 10-row letters; `apart` is the next paragraph's first
  // row minus the last row of the one above, plus one.
  struct Case {
    int32_t apart;
    double spGY, spY;
    size_t areas;
  } cases[] = {
      {40, 3.0, 10.0, 2},  // 30 > 40 is false: two sections, however wide SpY
      {40, 4.5, 10.0, 1},  // 45 > 40: one section, and the lines join
      {25, 3.0, 2.0, 2},   // one section; 24 rows below the bottom is not within 20
      {25, 3.0, 3.0, 1},   // within 30: one block
  };
  for (const Case& c : cases) {
    TTextPage p;
    p.an.Options.SpGY = c.spGY;
    p.an.Options.SpY = c.spY;
    for (int line = 0; line < 3; ++line) p.Line(100, 100 + line * 16, 8);
    const int32_t lastBottom = 100 + 2 * 16 + 9;
    for (int line = 0; line < 3; ++line) p.Line(100, lastBottom + c.apart - 1 + line * 16, 8);
    p.Scan();
    EXPECT_EQ(p.an.AreaList.Count(), int32_t(c.areas)) << c.apart << " " << c.spGY << " " << c.spY;
    if (c.areas == 2) {
      EXPECT_EQ(p.an.AreaList[0].Bottom, lastBottom) << c.apart;
    }
  }
}

TEST(AreaScan, ColumnGaps) {
  // Letters 10 wide and SpX 2: columns part when 20 > gap fails. The gap is
  // the next column's first occupied column minus the last occupied one plus one.
  for (auto [gap, areas] : {std::pair{30, 2}, std::pair{15, 1}, std::pair{20, 2}, std::pair{19, 1}}) {
    TTextPage p;
    for (int line = 0; line < 4; ++line) {
      p.Line(100, 100 + line * 16, 5, 10, 10, 12);  // columns 100 .. 157
      p.Line(157 + gap - 1, 100 + line * 16, 5, 10, 10, 12);
    }
    p.Scan();
    EXPECT_EQ(p.an.AreaList.Count(), areas) << "gap " << gap;
  }
}

TEST(AreaScan, LetterHeightDecidesWhetherALineJoins) {
  {  // A heading of height 20 over body lines of 10: two areas.
    TTextPage p;
    p.Line(100, 100, 6, 12, 20, 14);
    for (int line = 0; line < 4; ++line) p.Line(100, 128 + line * 16, 10);
    p.Scan();
    EXPECT_EQ(Boxes(p.an.AreaList), (std::vector<TBox>{{100, 100, 181, 119}, {100, 128, 186, 185}}));
    EXPECT_EQ(p.an.AreaList[0].CharHeight, 20);
    EXPECT_EQ(p.an.RegionList[0].CharHeight, 20) << "the regions take their area's medians";
    EXPECT_EQ(p.an.RegionList[10].CharHeight, 10);
  }
  {  // A body line of 10, then lines of 12: 10 lies within 12 +- 6.
    TTextPage p;
    p.Line(100, 100, 10, 6, 10);
    for (int line = 0; line < 3; ++line) p.Line(100, 116 + line * 18, 10, 6, 12);
    p.Scan();
    EXPECT_EQ(p.an.AreaList.Count(), 1);
  }
}

TEST(AreaScan, EmptyBoxStoresNothingAndCallsNothing) {
  TTextPage p;
  p.Line(100, 100, 5);
  p.an.ScanGVArea(500, 500, 900, 900);
  EXPECT_EQ(p.an.AreaScanCount, 1);
  EXPECT_EQ(p.an.AreaList.Count(), 0);
}

TEST(AreaScan, ColumnWithMarginsIsTrimmedBeforeItIsStored) {
  TTextPage p;
  for (int line = 0; line < 3; ++line) p.Line(300, 400 + line * 16, 4);
  // The box leaves blank columns on both sides: not stored at once, but
  // handed back to ScanGVArea, whose next pass spans the group exactly.
  p.an.ScanHArea(200, 400, 500, 441);
  EXPECT_EQ(p.an.AreaScanCount, 1);
  EXPECT_EQ(Boxes(p.an.AreaList), (std::vector<TBox>{{300, 400, 332, 441}}));
}

TEST(AreaScan, WorkingListQueries) {
  TTextPage p;
  p.Region(10, 10, 5, 10);   // rows 10-19, columns 10-14
  p.Region(20, 15, 5, 10);   // rows 15-24
  p.Region(100, 12, 5, 4);   // outside the columns 0-50
  const TAnalysis::TWorkList list = p.an.WorkingList(0, 0, 50, 50);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(TAnalysis::GetAreaRegCount(16, 0, 50, list), 2);
  EXPECT_EQ(TAnalysis::GetAreaRegCount(16, 0, 12, list), 1);
  EXPECT_TRUE(TAnalysis::SeekYRegions(24, 0, 50, true, list));
  EXPECT_TRUE(TAnalysis::SeekYRegions(25, 0, 50, false, list));
  EXPECT_TRUE(TAnalysis::SeekXRegions(17, 0, 50, false, list));
  EXPECT_TRUE(TAnalysis::SeekXRegions(14, 0, 50, true, list));
  EXPECT_TRUE(TAnalysis::SeekXRegions(20, 0, 14, false, list)) << "rows 0-14 miss the second region";
  const TAnalysis::TDYm d = p.an.GetAreaDYm(0, 0, 50, 50, list);
  EXPECT_EQ(d.medianHeight, 10);
  EXPECT_EQ(d.medianBottom, 24);
}

// ---- agreement with the plain recursive reading of the rules ----

TEST(AreaScan, AgreesWithThePlainRecursiveReading) {
  std::mt19937 rng(99);
  auto r = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
  int stored = 0;
  for (int round = 0; round < 400; ++round) {
    TTextPage p;
    p.w = 700;
    p.h = 900;
    if (round % 2) {
      p.an.Options.SpY = 1.0 + r(30) / 10.0;
      p.an.Options.SpGY = 1.5 + r(30) / 10.0;
      p.an.Options.SpX = 1.0 + r(30) / 10.0;
      p.an.Options.SpChar = r(10) / 10.0;
    }
    // Blocks of lines in columns, headings, stray specks.
    const int blocks = 2 + r(6);
    for (int k = 0; k < blocks; ++k) {
      const int32_t x = r(500), y = r(750), ch = 6 + r(16), lines = 1 + r(6), step = ch + 2 + r(12);
      for (int32_t line = 0; line < lines; ++line)
        for (int32_t lx = x; lx < x + 60 + r(140); lx += 4 + r(12))
          p.Region(lx, y + line * step + r(3), 2 + r(10), ch - r(4));
    }
    for (int k = r(8); k > 0; --k) p.Region(r(690), r(890), 1 + r(5), 1 + r(5));
    // Records as a damaged list file may hold: ends before starts, repeats.
    if (round % 4 == 3) {
      for (int k = 1 + r(4); k > 0; --k) {
        TRegionRec odd;
        odd.Left = r(700), odd.Top = r(900);
        odd.Right = r(2) ? odd.Left - 1 - r(40) : odd.Left + r(40);
        odd.Bottom = odd.Right < odd.Left && r(2) ? odd.Top + r(40) : odd.Top - 1 - r(40);
        p.an.RegionList.Add(odd);
      }
      p.an.RegionList.Add(p.an.RegionList[r(p.an.RegionList.Count())]);
    }

    reference::TAreaReference ref;
    ref.regions = p.an.RegionList;
    ref.o = p.an.Options;
    // The scan from the page, or from a box that cuts through regions, at
    // each of the three steps.
    const int32_t x1 = r(3) ? 0 : r(300), y1 = r(3) ? 0 : r(400);
    const int32_t x2 = r(3) ? p.w - 1 : x1 + r(400), y2 = r(3) ? p.h - 1 : y1 + r(500);
    const bool whole = r(2);
    const int step = round % 3;
    if (step == 0) ref.GV(x1, y1, x2, y2), p.an.ScanGVArea(x1, y1, x2, y2);
    if (step == 1) ref.H(x1, y1, x2, y2), p.an.ScanHArea(x1, y1, x2, y2);
    if (step == 2) ref.V(x1, y1, x2, y2, whole), p.an.ScanVArea(x1, y1, x2, y2, whole);
    ASSERT_EQ(p.an.AreaScanCount, ref.gv) << "round " << round << " step " << step;
    ASSERT_EQ(differential::AreaBytes(p.an.AreaList), differential::AreaBytes(ref.areas)) << "round " << round;
    ASSERT_EQ(differential::RegionBytes(p.an.RegionList), differential::RegionBytes(ref.regions)) << "round " << round;
    stored += ref.areas.Count();
  }
  EXPECT_GT(stored, 1000);
}
