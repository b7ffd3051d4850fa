#include <gtest/gtest.h>

#include "view/ViewLayout.h"

namespace {
TViewLayout Borderless(int bw, int bh, int cw, int ch, int zoom, bool center = true) {
  TViewLayout l;
  l.BitmapWidth = bw;
  l.BitmapHeight = bh;
  l.OuterWidth = cw;
  l.OuterHeight = ch;
  l.Zoom = zoom;
  l.Center = center;
  l.ScrollBars = true;
  l.BarExtent = 16;
  l.Update();
  return l;
}
}  // namespace

TEST(ViewLayout, NearestRoundsHalvesToEven) {
  EXPECT_EQ(ViewNearest(7.5L), 8);
  EXPECT_EQ(ViewNearest(6.5L), 6);
  EXPECT_EQ(ViewNearest(-0.5L), 0);
  EXPECT_EQ(ViewNearest(2.4999L), 2);
  EXPECT_EQ(ViewTrunc(-1.9L), -1);
  // Far outside int32: clamped, never undefined.
  EXPECT_EQ(ViewNearest(1e30L), INT32_MAX);
  EXPECT_EQ(ViewTrunc(-1e30L), INT32_MIN);
}

TEST(ViewLayout, FitCentresAThousandByFiveHundredPage) {
  TViewLayout l = Borderless(1000, 500, 500, 400, 100);
  EXPECT_EQ(l.FitZoom(), 50);
  l.Zoom = l.FitZoom();
  l.Update();
  EXPECT_EQ(l.DrawnWidth, 500);
  EXPECT_EQ(l.DrawnHeight, 250);
  EXPECT_EQ(l.OffsetX, 0);
  EXPECT_EQ(l.OffsetY, 75);
  EXPECT_FALSE(l.HorzBar.Visible);
  EXPECT_FALSE(l.VertBar.Visible);
  EXPECT_EQ(TViewLayout().FitZoom(), 0);  // empty bitmap: no zoom
}

TEST(ViewLayout, ThinPagesStayAtLeastOnePixelWide) {
  for (const auto& [bw, bh] : {std::pair{1, 20000}, std::pair{20000, 1}}) {
    TViewLayout l = Borderless(bw, bh, 600, 400, 100);
    l.Zoom = l.FitZoom();
    l.Update();
    EXPECT_GE(l.DrawnWidth, 1) << bw << "x" << bh;
    EXPECT_GE(l.DrawnHeight, 1) << bw << "x" << bh;
    const TViewRect src = l.SourceRect();
    EXPECT_GE(src.Right - src.Left, 1);
    EXPECT_LE(src.Right, bw);
    EXPECT_GE(src.Bottom - src.Top, 1);
    EXPECT_LE(src.Bottom, bh);
  }
}

TEST(ViewLayout, ScreenToBitmapRoundsToNearestEven) {
  TViewLayout l = Borderless(1000, 1000, 300, 300, 200, false);
  l.ViewX = 10;
  ASSERT_EQ(l.OffsetX, 0);
  EXPECT_EQ(l.XScr2Bmp(5), 8);   // nearest(0.5 * 15)
  EXPECT_EQ(l.XScr2Bmp(3), 6);   // nearest(0.5 * 13)
  EXPECT_EQ(l.YScr2Bmp(-40), -20);  // not clamped to the bitmap
}

TEST(ViewLayout, MaximaAndScrollBars) {
  struct Case {
    int bw, bh, cw, ch, zoom;
    int maxX, maxY;
    bool hbar, vbar;
  };
  const Case cases[] = {
      {400, 300, 500, 400, 100, 0, 0, false, false},      // fits: nothing to scroll
      {1000, 300, 500, 400, 100, 500, 0, true, false},     // wider only; no vertical bar
      {300, 1000, 500, 400, 100, 0, 600, false, true},     // taller only
      {1000, 1000, 500, 400, 100, 516, 616, true, true},   // both bars take 16 pixels each
      {0, 0, 500, 400, 100, 0, 0, false, false},
      {500, 400, 500, 400, 100, 0, 0, false, false},       // exactly the window
  };
  for (const Case& c : cases) {
    const TViewLayout l = Borderless(c.bw, c.bh, c.cw, c.ch, c.zoom);
    int mx, my;
    l.GetMaxViewXY(mx, my);
    SCOPED_TRACE(::testing::Message() << c.bw << "x" << c.bh);
    EXPECT_EQ(l.HorzBar.Visible, c.hbar);
    EXPECT_EQ(l.VertBar.Visible, c.vbar);
    EXPECT_EQ(mx, c.maxX);
    EXPECT_EQ(my, c.maxY);
    if (l.HorzBar.Visible) {
      EXPECT_EQ(l.HorzBar.Max, l.ClientWidth() + mx - 1);
      EXPECT_EQ(l.HorzBar.PageSize, l.ClientWidth());
    }
  }
}

TEST(ViewLayout, NarrowImageHasNoHorizontalBarAndOriginZero) {
  TViewLayout l = Borderless(200, 2000, 500, 400, 100);
  l.ViewX = 50;  // a stale origin from a wider page
  l.Update();
  EXPECT_FALSE(l.HorzBar.Visible);
  EXPECT_EQ(l.ViewX, 0);
  EXPECT_EQ(l.OffsetX, (l.ClientWidth() - 200) / 2);
}

TEST(ViewLayout, LoadingASmallerImageClampsTheOrigin) {
  TViewLayout l = Borderless(3000, 3000, 500, 400, 100);
  l.ViewX = 2400;
  l.ViewY = 2500;
  EXPECT_FALSE(l.Update());
  l.BitmapWidth = 800;
  l.BitmapHeight = 600;
  EXPECT_TRUE(l.Update());  // the clamp is reported (a scroll view change)
  int mx, my;
  l.GetMaxViewXY(mx, my);
  EXPECT_EQ(l.ViewX, mx);
  EXPECT_EQ(l.ViewY, my);
  EXPECT_LE(l.ViewX + l.ClientWidth(), l.ZoomedWidth);
  EXPECT_LE(l.ViewY + l.ClientHeight(), l.ZoomedHeight);
}

TEST(ViewLayout, SourceRectangleFollowsZoomAndOrigin) {
  TViewLayout l = Borderless(2560, 3300, 800, 600, 400, false);
  l.ViewX = 400;
  l.ViewY = 1000;
  l.Update();
  const TViewRect s = l.SourceRect();
  EXPECT_EQ(s.Left, 100);
  EXPECT_EQ(s.Top, 250);
  EXPECT_EQ(s.Width(), l.DrawnWidth / 4);
  EXPECT_EQ(s.Height(), l.DrawnHeight / 4);
  // At the far edge the width is cut back so it stays inside the bitmap.
  TViewLayout e = Borderless(3, 1, 100, 100, 150, false);  // zoomed 4.5 -> 4 (even)
  EXPECT_EQ(e.ZoomedWidth, 4);
  EXPECT_LE(e.SourceRect().Right, 3);
}

TEST(ViewLayout, BackgroundBandsCoverWhatTheImageDoesNot) {
  const TViewLayout centred = Borderless(100, 50, 300, 200, 100, true);
  long long covered = 0;
  for (const TViewRect& r : centred.BackgroundBands()) covered += (long long)r.Width() * r.Height();
  EXPECT_EQ(covered, 300LL * 200 - 100LL * 50);
  const TViewLayout corner = Borderless(100, 50, 300, 200, 100, false);
  const auto bands = corner.BackgroundBands();
  ASSERT_EQ(bands.size(), 2u);
  EXPECT_EQ(bands[0], (TViewRect{100, 0, 300, 200}));
  EXPECT_EQ(bands[1], (TViewRect{0, 50, 300, 200}));
}

TEST(ViewLayout, StretchTakesThePixelUnderTheDestination) {
  // Doubling repeats every column; halving keeps every other one.
  for (int d = 0; d < 8; ++d) EXPECT_EQ(TViewLayout::StretchSource(d, 0, 4, 8), d / 2);
  for (int d = 0; d < 4; ++d) EXPECT_EQ(TViewLayout::StretchSource(d, 10, 8, 4), 10 + 2 * d);
}

TEST(ViewLayout, ScrollSteps) {
  const TScrollSteps steps{20, 380};
  EXPECT_EQ(ScrollTarget(TScrollRequest::LineUp, 50, 0, 100, steps), 30);
  EXPECT_EQ(ScrollTarget(TScrollRequest::LineDown, 50, 0, 100, steps), 70);
  EXPECT_EQ(ScrollTarget(TScrollRequest::PageUp, 50, 0, 100, steps), -330);
  EXPECT_EQ(ScrollTarget(TScrollRequest::PageDown, 50, 0, 100, steps), 430);
  EXPECT_EQ(ScrollTarget(TScrollRequest::Top, 50, 0, 100, steps), 0);
  EXPECT_EQ(ScrollTarget(TScrollRequest::Bottom, 50, 0, 100, steps), 100);
  EXPECT_EQ(ScrollTarget(TScrollRequest::Other, 50, 0, 100, steps), 50);
  // Thumb positions past 16 bits are kept (a 400 % page is taller than 65535).
  EXPECT_EQ(ScrollTarget(TScrollRequest::Thumb, 0, 70000, 80000, steps), 70000);
}

TEST(ViewLayout, MouseInteractTable) {
  constexpr auto M = MouseInteractOf;
  struct Case {
    TMouseInteract current, requested, stored;
  };
  const Case cases[] = {
      {0, M(miScroll), M(miScroll)},
      {0, TMouseInteract(M(miScroll) | M(miSelect)), TMouseInteract(M(miScroll))},
      {M(miScroll), TMouseInteract(M(miScroll) | M(miSelect)), M(miSelect)},
      {0, TMouseInteract(M(miSelectPolygon) | M(miZoom)), M(miSelectPolygon)},
      {0, TMouseInteract(M(miSelectCircle) | M(miSelect)), TMouseInteract(M(miSelect))},
      {M(miSelect), TMouseInteract(M(miSelect) | M(miSelectCircle)), M(miSelectCircle)},
      {0, TMouseInteract(M(miSelectZoom) | M(miZoom)), TMouseInteract(M(miSelectZoom) | M(miZoom))},
      {M(miScroll), TMouseInteract(M(miScroll) | M(miZoom) | M(miSelectPolygon)), M(miSelectPolygon)},
      {M(miScroll), TMouseInteract(M(miScroll) | M(miZoom)), TMouseInteract(M(miScroll) | M(miZoom))},
      {M(miSelectPolygon), TMouseInteract(M(miSelectPolygon) | M(miZoom)), M(miZoom)},
      {TMouseInteract(M(miScroll) | M(miZoom)), M(miZoom), M(miZoom)},  // nothing added: stored as is
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResolveMouseInteract(c.current, c.requested), c.stored)
        << int(c.current) << " -> " << int(c.requested);
}

TEST(ViewLayout, HugeZoomStaysInsideThirtyTwoBits) {
  TViewLayout l = Borderless(2560, 3300, 800, 600, 2000000000, false);
  EXPECT_EQ(l.ZoomedWidth, INT32_MAX);
  EXPECT_EQ(l.ZoomedHeight, INT32_MAX);
  int mx, my;
  l.GetMaxViewXY(mx, my);
  EXPECT_EQ(mx, INT32_MAX - l.ClientWidth());
  l.ViewX = mx;
  l.Update();
  EXPECT_GE(l.HorzBar.Max, l.HorzBar.PageSize);
  const TViewRect s = l.SourceRect();
  EXPECT_GE(s.Left, 0);
  EXPECT_LE(s.Right, 2560);
  EXPECT_GE(l.XScr2Bmp(0), 0);
}
