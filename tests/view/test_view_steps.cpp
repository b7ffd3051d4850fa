// The view's scroll steps, the wheel's gathering and zooming around a
// point, as plain arithmetic.
#include <gtest/gtest.h>

#include <cmath>

#include "view/ViewLayout.h"

namespace {
TViewLayout Shown(int bw, int bh, int outerW, int outerH, int zoom) {
  TViewLayout l;
  l.BitmapWidth = bw;
  l.BitmapHeight = bh;
  l.OuterWidth = outerW;
  l.OuterHeight = outerH;
  l.Zoom = zoom;
  l.Center = true;
  l.ScrollBars = true;
  l.BarExtent = 16;
  l.Update();
  return l;
}

// Device pixels between where bitmap point (bx, by) is shown now and (x, y).
double Drift(const TViewLayout& l, long double bx, long double by, int32_t x, int32_t y) {
  long double nx, ny;
  l.PointAt(x, y, nx, ny);
  const long double sx = (long double)l.ZoomedWidth / l.BitmapWidth, sy = (long double)l.ZoomedHeight / l.BitmapHeight;
  return double(std::max(std::fabs((nx - bx) * sx), std::fabs((ny - by) * sy)));
}
}  // namespace

TEST(ViewSteps, ALineIsATwentiethOfTheExtentAndAPageTheExtentLessALine) {
  struct Case {
    int32_t visible, line, page;
  } cases[] = {{0, 16, 16},    {10, 16, 16},   {100, 16, 84},  {330, 16, 314},
               {400, 20, 380}, {484, 24, 460}, {1000, 50, 950}, {3000, 150, 2850}};
  for (const Case& c : cases) {
    const TScrollSteps s = ScrollStepsFor(c.visible);
    EXPECT_EQ(s.Line, c.line) << c.visible;
    EXPECT_EQ(s.Page, c.page) << c.visible;
  }
  // The layout's steps are those of its client size (a shown bar takes its part).
  const TViewLayout l = Shown(3000, 3000, 816, 616, 100);
  ASSERT_TRUE(l.VertBar.Visible && l.HorzBar.Visible);
  EXPECT_EQ(l.HorzSteps(), ScrollStepsFor(800));
  EXPECT_EQ(l.VertSteps(), ScrollStepsFor(600));
  EXPECT_EQ(ScrollTarget(TScrollRequest::PageDown, 100, 0, 5000, l.VertSteps()), 100 + 570);
}

TEST(ViewSteps, TheWheelGathersPartsOfANotch) {
  TWheelGather g;
  EXPECT_EQ(g.Notches(120), 1);
  EXPECT_EQ(g.Notches(-240), -2);
  // A fine wheel: eight turns of 15 make one notch, the rest is kept.
  int notches = 0;
  for (int i = 0; i < 8; ++i) notches += g.Notches(15);
  EXPECT_EQ(notches, 1);
  EXPECT_EQ(g.Notches(60), 0);
  EXPECT_EQ(g.Notches(60), 1);
  // A turn back cancels what was gathered before it counts.
  EXPECT_EQ(g.Notches(100), 0);
  EXPECT_EQ(g.Notches(-100), 0);
  EXPECT_EQ(g.Notches(-20), 0);
  EXPECT_EQ(g.Notches(-100), -1);
  // Distances: a notch of 60 pixels in thirds.
  TWheelGather d;
  EXPECT_EQ(d.Distance(40, 60), 20);
  EXPECT_EQ(d.Distance(40, 60), 20);
  EXPECT_EQ(d.Distance(-120, 60), -60);
  EXPECT_EQ(d.Distance(1, 60), 0);
  EXPECT_EQ(d.Distance(1, 60), 1);
}

TEST(ViewSteps, ZoomingAtTheCentreKeepsTheCentrePoint) {
  struct Case {
    int bw, bh, from, to, viewX, viewY;
  } cases[] = {
      {2550, 3300, 24, 800, 0, 0},    // from the whole page: its centre stays in view
      {2550, 3300, 100, 400, 700, 1200}, {2550, 3300, 400, 200, 3000, 5000},
      {2550, 3300, 200, 75, 1500, 1800}, {2550, 3300, 37, 50, 100, 300},
      {2000, 300, 40, 150, 0, 0},     {640, 480, 100, 333, 0, 0},
  };
  for (const Case& c : cases) {
    TViewLayout l = Shown(c.bw, c.bh, 820, 500, c.from);
    l.ViewX = c.viewX;
    l.ViewY = c.viewY;
    l.Update();
    long double bx, by;
    l.PointAt(l.ClientWidth() / 2, l.ClientHeight() / 2, bx, by);
    l.ZoomAtCentre(c.to);
    EXPECT_EQ(l.Zoom, c.to);
    EXPECT_LE(Drift(l, bx, by, l.ClientWidth() / 2, l.ClientHeight() / 2), 1.0) << c.from << " -> " << c.to;
    // The pixel shown at the centre is the one that was, within one.
    int32_t px, py;
    ASSERT_TRUE(l.PixelAt(l.ClientWidth() / 2, l.ClientHeight() / 2, px, py));
    EXPECT_LE(std::fabs(px - double(bx)), 1.0);
    EXPECT_LE(std::fabs(py - double(by)), 1.0);
  }
}

TEST(ViewSteps, ZoomingAtAPointKeepsItUnderThePointerOrAtThePagesEdge) {
  struct Case {
    int from, to, viewX, viewY, x, y;
  } cases[] = {{100, 200, 500, 900, 300, 200}, {200, 400, 1000, 1500, 0, 0},   {400, 800, 2000, 3000, 790, 470},
               {800, 400, 8000, 9000, 123, 456}, {100, 75, 700, 700, 600, 100}, {24, 50, 0, 0, 410, 250}};
  for (const Case& c : cases) {
    TViewLayout l = Shown(2550, 3300, 820, 500, c.from);
    l.ViewX = c.viewX;
    l.ViewY = c.viewY;
    l.Update();
    long double bx, by;
    l.PointAt(c.x, c.y, bx, by);
    l.ZoomAt(c.to, c.x, c.y);
    EXPECT_LE(Drift(l, bx, by, c.x, c.y), 1.0) << c.from << " -> " << c.to << " at " << c.x << "," << c.y;
  }
  // Near the top-left corner the origin stops at the page's edge.
  TViewLayout l = Shown(2550, 3300, 820, 500, 100);
  l.ZoomAt(25, 10, 10);
  EXPECT_EQ(l.ViewX, 0);
  EXPECT_EQ(l.ViewY, 0);
  l.ZoomAt(100, 0, 0);
  l.ZoomAt(400, 0, 0);
  EXPECT_EQ(l.ViewX, 0);
  EXPECT_EQ(l.ViewY, 0);
}

TEST(ViewSteps, PixelAtIsThePixelTheDisplayDraws) {
  // 300 % of 10 pixels: zoomed pixel z shows pixel z * 10 div 30.
  TViewLayout l = Shown(10, 10, 200, 200, 300);
  ASSERT_EQ(l.OffsetX, 85);
  int32_t x, y;
  EXPECT_FALSE(l.PixelAt(84, 100, x, y));
  ASSERT_TRUE(l.PixelAt(85, 85, x, y));
  EXPECT_EQ(x, 0);
  ASSERT_TRUE(l.PixelAt(85 + 29, 85 + 3, x, y));
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, 1);
  EXPECT_FALSE(l.PixelAt(85 + 30, 100, x, y));
}
