// The wheel's zoom steps and the status bar's texts.
#include <gtest/gtest.h>

#include "app/logic/StatusText.h"
#include "app/logic/ZoomLogic.h"

using namespace doclogic;

TEST(WheelZoom, NotchesWalkTheStepTableAndStopAtItsEnds) {
  struct Case {
    int32_t from, notches, to;
  } cases[] = {{100, 1, 200}, {100, 2, 400},  {100, -1, 75}, {100, -3, 25}, {100, -9, 25},
               {27, 1, 50},   {27, -1, 25},   {800, 1, 800}, {800, -1, 400}, {1000, 1, 1000},
               {1000, -1, 800}, {25, -1, 25}, {10, -1, 10},  {10, 1, 25},   {150, 0, 150}};
  for (const Case& c : cases) EXPECT_EQ(WheelZoomStep(c.from, c.notches), c.to) << c.from << " " << c.notches;
}

TEST(StatusText, ThePageSizeDepthAndResolution) {
  EXPECT_EQ(PageInfoText(2560, 3300, 1, 300, 300), "2560 × 3300 точек, 1 бит на точку, 300 dpi");
  EXPECT_EQ(PageInfoText(640, 480, 24, 96, 96), "640 × 480 точек, 24 бита на точку, 96 dpi");
  EXPECT_EQ(PageInfoText(1728, 2200, 1, 204, 196), "1728 × 2200 точек, 1 бит на точку, 204 × 196 dpi");
  EXPECT_EQ(PageInfoText(10, 20, 8, 0, 0), "10 × 20 точек, 8 битов на точку");
  struct Case {
    int32_t bits;
    const char* word;
  } words[] = {{1, "1 бит "}, {4, "4 бита "}, {8, "8 битов "}, {16, "16 битов "}, {32, "32 бита "},
               {11, "11 битов "}, {21, "21 бит "}, {12, "12 битов "}};
  for (const Case& c : words) EXPECT_NE(PageInfoText(1, 1, c.bits, 0, 0).find(c.word), std::string::npos) << c.bits;
}

TEST(StatusText, ThePagePositionAndThePointer) {
  EXPECT_EQ(PagePositionText(1, 3), "Стр. 2 из 3");
  EXPECT_EQ(PagePositionText(0, 1), "");
  EXPECT_EQ(PagePositionText(3, 3), "");
  EXPECT_EQ(PointerPanelText(0, 12, false, 5, 6), "Стр. 1 из 12");
  EXPECT_EQ(PointerPanelText(0, 12, true, 5, 6), "Стр. 1 из 12  x 5, y 6");
  EXPECT_EQ(PointerPanelText(0, 1, true, 2559, 0), "x 2559, y 0");
  EXPECT_EQ(PointerPanelText(0, 1, false, 2559, 0), "");
}
