// The view at every zoom: pans that move the window's pixels and convert
// only the exposed strip must show what a fresh view shows; below 100 % the
// page is shown scale-to-grey and its one-pixel outlines stay visible.
#include <gtest/gtest.h>

#include <QBackingStore>
#include <QGuiApplication>
#include <QScreen>
#include <random>

#include "TestSupport.h"
#include "ViewTestApp.h"
#include "analysis/Analysis.h"
#include "pseudotext/Overlay.h"
#include "view/Imagebox.h"
#include "view/ViewRender.h"

namespace {
void SetUpView(TImageBox& box, int w, int h) {
  box.SetBorderStyle(TImageViewBase::bsNone);
  box.SetScrollBars(true);
  box.SetCenter(true);
  box.resize(w, h);
}

// Text-like blobs and noise, so every shift of the page shows.
void FillNoise(TBitmap& bmp, int w, int h, TPixelFormat fmt) {
  bmp.SetSize(w, h, fmt);
  std::mt19937 rng(5);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool ink = ((x / 9 + y / 5) % 4 == 0) ? (rng() % 4) != 0 : (rng() % 16) == 0;
      if (fmt == TPixelFormat::pf1bit) bmp.SetBit(x, y, !ink);
      else bmp.SetRGB(x, y, ink ? CreateRGB(uint8_t(rng()), uint8_t(rng() % 64), 40) : CreateRGB(250, 250, 240));
    }
}

// The page area of a view as painted from scratch by a new view of the same
// bitmap, zoom and origin.
QImage FreshPageArea(const TImageBox& box) {
  TImageBox fresh;
  SetUpView(fresh, box.width(), box.height());
  fresh.Assign(&box.Bitmap());
  fresh.SetZoom(box.Zoom());
  fresh.SetViewXY(box.ViewX(), box.ViewY());
  const TViewLayout& l = fresh.Layout();
  return fresh.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(l.OffsetX, l.OffsetY, l.DrawnWidth,
                                                                          l.DrawnHeight);
}

QImage PageArea(const QImage& whole, const TImageBox& box) {
  const TViewLayout& l = box.Layout();
  return whole.convertToFormat(QImage::Format_RGB32).copy(l.OffsetX, l.OffsetY, l.DrawnWidth, l.DrawnHeight);
}

struct TPan {
  int dx, dy;
};
// Small steps both ways, steps that turn the ring past its edge, and jumps
// larger than the view.
const TPan kPans[] = {{12, 12}, {12, 0}, {0, 12}, {-5, 3}, {-12, -12}, {37, -20}, {0, -1}, {190, 170},
                      {-7, 0},  {3, 9},  {-400, 0}, {450, 390}, {1, 1}, {-33, 41}, {12, 12}};
}  // namespace

TEST(ViewZoomed, PannedViewShowsWhatAFreshViewShows) {
  ViewTestApp();
  for (TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit})
    for (int zoom : {37, 100, 400}) {
      TImageBox box;
      SetUpView(box, 300, 220);
      FillNoise(*box.GetFBitmap(), 701, 523, fmt);
      box.Update();
      box.SetZoom(zoom);
      box.SetViewXY(60, 40);
      box.grab();
      for (const TPan& p : kPans) {
        box.SetViewXY(box.ViewX() + p.dx, box.ViewY() + p.dy);
        ASSERT_EQ(PageArea(box.grab().toImage(), box), FreshPageArea(box))
            << (fmt == TPixelFormat::pf1bit ? "1" : "24") << " bit at " << zoom << " %, origin " << box.ViewX() << ","
            << box.ViewY();
      }
    }
}

TEST(ViewZoomed, ScrolledWindowShowsWhatAFreshViewShows) {
  ViewTestApp();
  for (int zoom : {37, 100}) {
    TImageBox box;
    SetUpView(box, 300, 220);
    FillNoise(*box.GetFBitmap(), 701, 523, TPixelFormat::pf1bit);
    box.Update();
    box.SetZoom(zoom);
    box.show();
    QCoreApplication::processEvents();
    int step = 0;
    for (const TPan& p : kPans) {
      box.SetViewXY(box.ViewX() + p.dx, box.ViewY() + p.dy);
      // Now and then a second step before the window paints.
      if (++step % 3 == 0) box.SetViewXY(box.ViewX() + p.dy, box.ViewY() - p.dx);
      QCoreApplication::processEvents();  // the window's own paint, after its pixels moved
      const QImage shown = box.screen()->grabWindow(box.winId()).toImage();
      ASSERT_FALSE(shown.isNull());
      ASSERT_EQ(PageArea(shown, box), FreshPageArea(box)) << zoom << " %, origin " << box.ViewX() << "," << box.ViewY();
    }
  }
}

TEST(ViewZoomed, ReducedOneBitPageIsShownInGreyWithoutChangingIt) {
  ViewTestApp();
  TImageBox box;
  SetUpView(box, 200, 200);
  TBitmap& bmp = *box.GetFBitmap();
  bmp.SetSize(400, 400, TPixelFormat::pf1bit);
  for (int y = 0; y < 400; ++y) bmp.SetBit(101, y, false);  // a one-pixel line
  box.Update();
  const TBitmap before = bmp;
  box.SetZoom(25);
  const QImage img = PageArea(box.grab().toImage(), box);
  ASSERT_EQ(img.width(), 100);
  for (int y = 0; y < img.height(); ++y) {
    EXPECT_EQ(img.pixel(25, y), qRgb(127, 127, 127)) << y;  // a quarter of each 4 x 4 block
    EXPECT_EQ(img.pixel(24, y), qRgb(255, 255, 255)) << y;
  }
  EXPECT_TRUE(std::equal(bmp.Bits(), bmp.Bits() + bmp.BitsSize(), before.Bits()));
  box.SetZoom(100);
  EXPECT_EQ(PageArea(box.grab().toImage(), box).pixel(101, 0), qRgb(0, 0, 0));
}

TEST(ViewZoomed, AreaOutlinesStayVisibleAtFit) {
  const std::string path = testsupport::FixturePage("8087_054.3B.tif");
  SKIP_WITHOUT_FIXTURE(path);
  ViewTestApp();
  // The view of a large window (27 %) and of the window at its first size (10 %).
  for (QSize size : {QSize(1200, 900), QSize(620, 340)}) {
    TImageBox box;
    SetUpView(box, size.width(), size.height());
    box.LoadFromFile(path);
    box.Update();
    const TBitmap plain = box.Bitmap();
    TBitmap work = plain;
    TAnalysis an;
    an.Run(work);
    ASSERT_GT(an.AreaList.Count(), 5);
    ShowAreasRectangle(*box.GetFBitmap(), an.AreaList);
    box.Update();
    box.Fit();
    const QImage shown = PageArea(box.grab().toImage(), box);
    const TViewLayout& l = box.Layout();
    auto zoomedOf = [](int v, int len, int zlen) {
      int z = 0;
      while (int64_t(z + 1) * len / zlen <= v) ++z;
      return z;
    };
    auto blackIn = [&](const TBitmap& b, int zx, int zy) {
      const TZoomSpan xs = ZoomSpan(zx, l.BitmapWidth, l.ZoomedWidth), ys = ZoomSpan(zy, l.BitmapHeight, l.ZoomedHeight);
      int n = 0;
      for (int y = ys.Start; y < ys.End; ++y)
        for (int x = xs.Start; x < xs.End; ++x) n += !b.GetBit(x, y);
      return n;
    };
    // Every block that an outline's top or bottom edge crosses from side to
    // side on white paper must show clearly darker than the paper. (Sampling
    // the nearest pixel drops most of those rows.)
    int checked = 0;
    for (const TAreaRec& a : an.AreaList.Items())
      for (int y : {a.Top - 3, a.Bottom + 3}) {
        if (y < 0 || y >= l.BitmapHeight) continue;
        const int zy = zoomedOf(y, l.BitmapHeight, l.ZoomedHeight);
        const int z0 = zoomedOf(std::max(0, a.Left - 3), l.BitmapWidth, l.ZoomedWidth);
        const int z1 = zoomedOf(std::min(l.BitmapWidth - 1, a.Right + 3), l.BitmapWidth, l.ZoomedWidth);
        for (int zx = z0 + 1; zx < z1; ++zx) {
          // Outlines that lie on each other cancel in the page itself.
          if (blackIn(plain, zx, zy) != 0 || blackIn(box.Bitmap(), zx, zy) == 0) continue;
          ++checked;
          ASSERT_LE(qRed(shown.pixel(zx, zy)), 191) << "area " << a.Left << "," << a.Top << "-" << a.Right << ","
                                                    << a.Bottom << " edge row " << y << " at zoom " << box.Zoom();
        }
      }
    EXPECT_GT(checked, 500) << box.Zoom();
  }
}

TEST(ViewZoomed, ScrolledWindowAtTwiceTheDensityShowsWhatAFreshViewShows) {
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
  ViewTestApp();
  TImageBox box;
  SetUpView(box, 150, 110);  // 300 x 220 device pixels
  if (box.devicePixelRatioF() != 2.0) GTEST_SKIP() << "the application was created at another scale";
  FillNoise(*box.GetFBitmap(), 701, 523, TPixelFormat::pf24bit);
  box.Update();
  box.SetZoom(100);
  box.show();
  QCoreApplication::processEvents();
  // Even steps move the window's pixels; odd ones repaint the page area.
  for (const TPan& p : kPans) {
    box.SetViewXY(box.ViewX() + p.dx, box.ViewY() + p.dy);
    QCoreApplication::processEvents();
    // The window's own pixels (the offscreen screen's grab is cut to the
    // logical size when the scale is not 1).
    QPaintDevice* device = box.backingStore()->paintDevice();
    ASSERT_EQ(device->devType(), QInternal::Image);
    const QImage shown = *static_cast<QImage*>(device);
    ASSERT_EQ(shown.width(), 300);
    ASSERT_EQ(PageArea(shown, box), FreshPageArea(box)) << "origin " << box.ViewX() << "," << box.ViewY();
  }
}
