// The window's Qt-free rules: zoom box, step table, fitting, the zoom
// limit, caption, keys name, colour-depth list and print placement.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "app/logic/DocumentLogic.h"
#include "app/logic/ZoomLogic.h"

using namespace doclogic;

TEST(ZoomBox, ReadsWhatTheUserTyped) {
  struct Case {
    const char* text;
    const char* workText;
    int32_t n;
  } cases[] = {
      {"150", "150%", 150}, {"30", "30%", 30},  {" 75% ", "75%", 75}, {"", "100%", 100},
      {"   ", "100%", 100}, {"-5", "-5%", -5}, {"+40%", "+40%", 40}, {"0", "0%", 0},
      {"2147483647", "2147483647%", INT32_MAX},
  };
  for (const Case& c : cases) {
    const TZoomBoxValue v = ReadZoomBox(c.text);
    EXPECT_EQ(v.workText, c.workText) << c.text;
    EXPECT_EQ(v.n, c.n) << c.text;
  }
}

TEST(ZoomBox, TextThatIsNoWholeNumberRaisesTheConversionError) {
  for (const char* text : {"abc", "1.5", "15 %", "%", "1%5", "-", "2147483648", "99999999999%", "12a%"}) {
    try {
      ReadZoomBox(text);
      ADD_FAILURE() << "accepted " << text;
    } catch (const EConvertError& e) {
      EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos);
    }
  }
  try {
    ReadZoomBox("15 %");
  } catch (const EConvertError& e) {
    EXPECT_STREQ(e.what(), "'15 ' is not a valid integer value");
  }
}

TEST(ZoomSteps, FollowTheTable) {
  struct Case {
    int32_t n, in, out;
  } cases[] = {
      {-10, -10, -10}, {0, 25, 0},     {10, 25, 10},    {25, 50, 25},    {30, 50, 25},
      {50, 75, 25},    {60, 75, 50},   {75, 100, 50},   {90, 100, 75},   {100, 200, 75},
      {150, 200, 100}, {200, 400, 100}, {300, 400, 200}, {400, 800, 200}, {500, 800, 400},
      {800, 800, 400}, {1000, 1000, 800},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomInStep(c.n), c.in) << c.n;
    EXPECT_EQ(ZoomOutStep(c.n), c.out) << c.n;
  }
  EXPECT_EQ(ZoomText(62), "62%");
}

TEST(ZoomFit, WidthAndHeight) {
  EXPECT_EQ(FitWidthZoom(820, 2000), 40);   // trunc((800 / 2000) * 100)
  EXPECT_EQ(FitWidthZoom(619, 600), 99);    // 99.83 truncates
  EXPECT_EQ(FitHeightZoom(700, 3300), 21);  // 21.2
  EXPECT_EQ(FitWidthZoom(820, 0), 0);
  EXPECT_EQ(FitHeightZoom(700, 0), 0);
}

// A zoom whose zoomed page would not fit a 32-bit size is brought down to
// the largest one that does.
TEST(ZoomLimit, ZoomedPageStaysInside32Bits) {
  for (int32_t side : {1, 7, 2560, 3300, 65535, INT32_MAX}) {
    const int32_t z = MaxZoomFor(side, 10);
    EXPECT_LE(std::nearbyint((long double)side / 100.0L * z), (long double)INT32_MAX) << side;
    if (z < INT32_MAX) {
      EXPECT_GT(std::nearbyint((long double)side / 100.0L * (z + 1.0L)), (long double)INT32_MAX) << side;
    }
  }
  EXPECT_EQ(ClampZoom(INT32_MAX, 2560, 3300), MaxZoomFor(2560, 3300));
  EXPECT_EQ(ClampZoom(800, 2560, 3300), 800);
  EXPECT_EQ(ClampZoom(-5, 2560, 3300), -5);
  EXPECT_EQ(MaxZoomFor(0, 0), INT32_MAX);
}

TEST(DocumentNames, CaptionAndKeysFile) {
  EXPECT_EQ(DocCaption("scan/Page1.TIF"), "Pagorin:  Page1.TIF");
  EXPECT_EQ(DocCaption("page.tif"), "Pagorin:  page.tif");
  EXPECT_EQ(DocCaption("a/b.c/"), "Pagorin:  ");
  EXPECT_EQ(KeysFileName("scan/Page1.TIF"), "scan/Page1_keys.bmp");
  EXPECT_EQ(KeysFileName("x.tif"), "x_keys.bmp");
  // A name without an extension keeps its whole name: dropping four
  // characters would put "ab"'s keys image in the current folder.
  EXPECT_EQ(KeysFileName("ab"), "ab_keys.bmp");
  EXPECT_EQ(KeysFileName("dir/ab"), "dir/ab_keys.bmp");
  EXPECT_EQ(KeysFileName("scan.tiff"), "scan_keys.bmp");
  EXPECT_EQ(KeysFileName("скан/лист.тиф"), "скан/лист_keys.bmp");
}

TEST(ColourDepth, ListAndNoOpRule) {
  const int depths[] = {1, 4, 8, 16, 24, 32};
  for (int i = 0; i < kDepthItemCount; ++i) {
    EXPECT_EQ(DepthIndex(depths[i]), i);
    EXPECT_EQ(DepthOfIndex(i, 99), depths[i]);
  }
  EXPECT_STREQ(kDepthItems[0].listText, "1 bit ");
  EXPECT_STREQ(kDepthItems[5].listText, "32 bit");
  EXPECT_FALSE(DepthIndex(2).has_value());
  EXPECT_FALSE(DepthIndex(48).has_value());
  EXPECT_EQ(DepthOfIndex(-1, 24), 24);  // nothing selected: the document's depth
  EXPECT_EQ(ColorsForDepth(1), 2);
  EXPECT_EQ(ColorsForDepth(16), 65536);
  EXPECT_EQ(ColorsForDepth(32), int64_t(1) << 32);
  EXPECT_FALSE(DepthChangeNeeded(24, 24));
  EXPECT_TRUE(DepthChangeNeeded(8, 24));
}

TEST(PrintPlacement, ScalesToTouchThePageAndCentres) {
  struct Case {
    int32_t W, H, PW, PH, left, top, w, h;
  } cases[] = {
      {2480, 3508, 4960, 7016, 0, 0, 4960, 7016},  // scaled up, fills the page
      {3000, 1000, 2400, 3300, 0, 1250, 2400, 800},  // landscape on portrait
      {1000, 1000, 2400, 3300, 0, 450, 2400, 2400},
      {100, 1000, 2400, 3300, 1035, 0, 330, 3300},
  };
  for (const Case& c : cases) {
    const TPrintPlacement p = PrintPlacement(c.W, c.H, c.PW, c.PH);
    EXPECT_EQ(p.left, c.left) << c.W << "x" << c.H;
    EXPECT_EQ(p.top, c.top) << c.W << "x" << c.H;
    EXPECT_EQ(p.w, c.w) << c.W << "x" << c.H;
    EXPECT_EQ(p.h, c.h) << c.W << "x" << c.H;
  }
  const TPrintPlacement p = PrintPlacement(3000, 1000, 2400, 3300);
  EXPECT_EQ(p.Right(), 2399);
  EXPECT_EQ(p.Bottom(), 2049);
  EXPECT_EQ(PrintPlacement(0, 100, 2400, 3300).w, 0);
}
