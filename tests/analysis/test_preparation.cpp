#include <gtest/gtest.h>

#include <random>

#include "Pages.h"
#include "analysis/Analysis.h"

using namespace pages;

namespace {

// Records what the run shows in the progress window.
struct TRecorder : TAnalysisProgress {
  std::map<TWorkBox, int64_t> counts;
  std::map<TWorkBox, double> speeds;
  void SetCount(TWorkBox box, int64_t v) override { counts[box] = v; }
  void SetSpeed(TWorkBox box, double v) override { speeds[box] = v; }
};

TBitmap OneRow8(const std::vector<uint8_t>& values) {
  TBitmap b = Page8(int32_t(values.size()), 1, 0);
  for (size_t i = 0; i < values.size(); ++i) b.ScanLine(0)[i] = values[i];
  return b;
}

uint32_t Background(TBitmap& b) {
  TAnalysis an;
  an.PreparePixelAccess(b);
  an.SeekBGColor();
  EXPECT_EQ(an.BGColor, an.PageBGColor);
  return an.BGColor;
}

}  // namespace

TEST(PixelAccess, ReadsAndWritesEveryDepth) {
  struct Case {
    int bpp;
    int32_t x;
    uint32_t value, readBack;
    std::vector<uint8_t> bytes;  // the row's first bytes after writing into a row of 0xFF
  } cases[] = {
      {1, 3, 0, 0, {0xEF, 0xFF}},
      {1, 3, 2, 0, {0xEF, 0xFF}},  // any value but 1 clears
      {4, 0, 0x3A, 0xA, {0xAF, 0xFF}},
      {4, 1, 0x3, 0x3, {0xF3, 0xFF}},
      {8, 1, 0x1234, 0x34, {0xFF, 0x34, 0xFF}},
      {16, 1, 0x123456, 0x3456, {0xFF, 0xFF, 0x56, 0x34, 0xFF}},
      {24, 1, 0xAB123456, 0x123456, {0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12, 0xFF}},
      {32, 1, 0xAB123456, 0xAB123456, {0xFF, 0xFF, 0xFF, 0xFF, 0x56, 0x34, 0x12, 0xAB, 0xFF}},
  };
  for (const Case& c : cases) {
    TBitmap b;
    b.SetSizeOther(8, 3, c.bpp);
    TAnalysis an;
    an.PreparePixelAccess(b);
    EXPECT_EQ(an.PixelAccess.depth, c.bpp);
    an.SetPoint(c.x, 1, c.value);
    EXPECT_EQ(an.GetPoint(c.x, 1), c.readBack) << c.bpp;
    EXPECT_EQ(std::vector<uint8_t>(b.ScanLine(1), b.ScanLine(1) + c.bytes.size()), c.bytes) << c.bpp;
    EXPECT_EQ(b.ScanLine(0)[0], 0xFF) << "row 0 is the top row and untouched";
  }
  TBitmap b = White1(9, 2);
  TAnalysis an;
  an.PreparePixelAccess(b);
  an.SetPoint(8, 0, 0);
  EXPECT_FALSE(b.GetBit(8, 0));
  EXPECT_EQ(an.GetPoint(8, 0), 0u);
  EXPECT_EQ(an.GetPoint(7, 0), 1u);
}

TEST(SeekBGColor, OneBitCountsWholeBytesOfTheFirstThirtyRows) {
  // 16 wide: black left half in rows 0-14, white elsewhere: a tie gives 0.
  TBitmap b = White1(16, 40);
  Ink1(b, 0, 0, 15, 14);
  EXPECT_EQ(Background(b), 0u);
  b.SetBit(0, 20, true);  // already white: still a tie
  b.SetBit(0, 29, false); // one more black in row 29
  EXPECT_EQ(Background(b), 0u);
  b.SetBit(0, 29, true);
  b.SetBit(0, 14, true);  // one more white among the counted rows
  EXPECT_EQ(Background(b), 1u);
  Ink1(b, 0, 30, 15, 39);  // rows below 30 do not count
  EXPECT_EQ(Background(b), 1u);

  // 12 wide: the bits of the partial last byte are not counted.
  TBitmap p = White1(12, 1);
  Ink1(p, 0, 0, 3, 0);  // 4 black, 4 white in byte 0; the last 4 white are ignored
  EXPECT_EQ(Background(p), 0u);
}

TEST(SeekBGColor, EightBitTallyOfHundredWithReplacement) {
  std::vector<uint8_t> v;
  for (int i = 1; i <= 100; ++i) v.push_back(uint8_t(i));  // a full tally
  v.insert(v.end(), {7, 7, 7});                             // 7 counts 4
  v.push_back(200);                                         // replaces value 1
  v.push_back(201);                                         // replaces 200 again (first least)
  v.insert(v.end(), {200, 200, 200});                       // 200 back, counts 3
  TBitmap b = OneRow8(v);
  EXPECT_EQ(Background(b), 7u);
  v.push_back(200);  // 4: a tie, and the earlier entry wins
  b = OneRow8(v);
  EXPECT_EQ(Background(b), 200u);
}

TEST(SeekBGColor, FourBitTalliesLowNibbleFirst) {
  // 0x11 adds 1 once; 0x23 adds 3 then 2; 0x32 adds one to each.
  TBitmap b;
  b.SetSizeOther(6, 1, 4);
  const uint8_t row[] = {0x11, 0x23, 0x32};
  std::copy(row, row + 3, b.ScanLine(0));
  EXPECT_EQ(Background(b), 3u);
}

TEST(KillColor, GreyTableMergesByRedDistance) {
  TBitmap b = Page8(256, 2, 0);
  for (int x = 0; x < 256; ++x) b.ScanLine(0)[x] = b.ScanLine(1)[x] = uint8_t(x);
  TAnalysis an;
  TRecorder rec;
  an.SetProgress(&rec);
  an.PreparePixelAccess(b);
  an.PhaseStart = an.Now();
  an.KillColor();
  for (int x = 0; x < 256; ++x) EXPECT_EQ(b.ScanLine(1)[x], x < 128 ? 0 : 128) << x;
  EXPECT_EQ(rec.counts[TWorkBox::ColEntCount], 256);
  EXPECT_EQ(rec.counts[TWorkBox::ColWorkCount], 254);
  EXPECT_GT(rec.speeds[TWorkBox::ColSpeed], 0);
  EXPECT_EQ(b.palette[5], CreateRGB(5, 5, 5)) << "the colour table itself is kept";
}

TEST(KillColor, RatioTestsAndSinglePair) {
  // Entry 1 is a slightly lighter entry 0; entry 2 differs in hue.
  TBitmap b = Page8(3, 1, 0);
  b.palette.assign({CreateRGB(100, 50, 20), CreateRGB(104, 52, 21), CreateRGB(100, 80, 20)});
  b.ScanLine(0)[0] = 0;
  b.ScanLine(0)[1] = 1;
  b.ScanLine(0)[2] = 2;
  TAnalysis an;
  TRecorder rec;
  an.SetProgress(&rec);
  an.PreparePixelAccess(b);
  an.KillColor();
  EXPECT_EQ((std::vector<uint8_t>(b.ScanLine(0), b.ScanLine(0) + 3)), (std::vector<uint8_t>{0, 0, 2}));
  EXPECT_EQ(rec.counts[TWorkBox::ColWorkCount], 1);
  EXPECT_EQ(rec.counts[TWorkBox::ColEntCount], 3);
}

TEST(KillColor, WithoutColourTableDoesNothing) {
  TBitmap b(4, 4, TPixelFormat::pf24bit);
  b.SetRGB(1, 1, CreateRGB(250, 250, 250));
  const TBitmap before = b;
  TAnalysis an;
  TRecorder rec;
  an.SetProgress(&rec);
  an.PreparePixelAccess(b);
  an.KillColor();
  EXPECT_TRUE(std::equal(b.Bits(), b.Bits() + b.BitsSize(), before.Bits()));
  EXPECT_TRUE(rec.counts.empty() && rec.speeds.empty());

  // A 1-bit page has the black-and-white table: two entries, no merge.
  TBitmap one = White1(8, 8);
  an.PreparePixelAccess(one);
  an.KillColor();
  EXPECT_EQ(rec.counts[TWorkBox::ColEntCount], 2);
  EXPECT_EQ(rec.counts[TWorkBox::ColWorkCount], 0);
}

TEST(ResetAndRemoveColors, ReplaceValues) {
  TBitmap b = Page8(4, 2, 9);
  b.ScanLine(0)[1] = 3;
  b.ScanLine(1)[2] = 4;
  TAnalysis an;
  an.PreparePixelAccess(b);
  an.ResetColors(3, 5);
  EXPECT_EQ(b.ScanLine(0)[1], 5);
  an.RemoveColors();
  EXPECT_EQ(an.BGColor, 9u);
  EXPECT_EQ(b.ScanLine(0)[1], 0);
  EXPECT_EQ(b.ScanLine(1)[2], 0);
  EXPECT_EQ(b.ScanLine(1)[3], 9);
}

TEST(ImageFilter, OneBitMajorityOfAboveRightBelow) {
  TBitmap b = White1(5, 5);
  b.SetBit(2, 2, false);  // lone black pixel: neighbours white
  Ink1(b, 1, 0, 1, 0);    // above (1,1)
  Ink1(b, 2, 1, 2, 1);    // right of (1,1)
  Ink1(b, 1, 2, 1, 2);    // below (1,1)
  TAnalysis an;
  an.PreparePixelAccess(b);
  an.ImageFilter();
  EXPECT_TRUE(b.GetBit(2, 2)) << "the lone black pixel turns white";
  EXPECT_FALSE(b.GetBit(1, 1)) << "a white pixel between three black ones turns black";
}

TEST(ImageFilter, OneBitAgreesWithPixelByPixelRule) {
  std::mt19937 rng(7);
  for (int32_t w : {1, 7, 8, 9, 33}) {
    TBitmap b = White1(w, 6);
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < w; ++x) b.SetBit(x, y, rng() % 2);
    TBitmap want = b;
    for (int32_t y = 1; y <= 4; ++y)
      for (int32_t x = 0; x <= w - 2; ++x)
        want.SetBit(x, y, int(want.GetBit(x, y - 1)) + int(want.GetBit(x + 1, y)) + int(want.GetBit(x, y + 1)) > 1);
    TAnalysis an;
    an.PreparePixelAccess(b);
    an.ImageFilter();
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < w; ++x) ASSERT_EQ(b.GetBit(x, y), want.GetBit(x, y)) << w << " " << x << "," << y;
  }
}

TEST(ImageFilter, OtherDepthsTakeTheMedianInPlace) {
  TBitmap b = Page8(3, 4, 50);
  // Column 0: above 10, right 200, below 90 -> 90; row 2 then sees 90 above.
  b.ScanLine(0)[0] = 10;
  b.ScanLine(1)[1] = 200;
  b.ScanLine(2)[0] = 90;
  b.ScanLine(2)[1] = 95;
  b.ScanLine(3)[0] = 100;
  TAnalysis an;
  an.PreparePixelAccess(b);
  an.ImageFilter();
  EXPECT_EQ(b.ScanLine(1)[0], 90);
  EXPECT_EQ(b.ScanLine(2)[0], 95);  // median of 90 (filtered above), 95, 100
  EXPECT_EQ(b.ScanLine(1)[2], 50) << "last column unchanged";

  for (auto [w, h] : {std::pair{1, 5}, std::pair{5, 2}}) {
    TBitmap s = Page8(w, h, 0);
    s.ScanLine(0)[0] = 255;
    const TBitmap before = s;
    an.PreparePixelAccess(s);
    an.ImageFilter();
    EXPECT_TRUE(std::equal(s.Bits(), s.Bits() + s.BitsSize(), before.Bits())) << w << "x" << h;
  }
}
