#include <gtest/gtest.h>

#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <QScrollBar>

#include "ViewTestApp.h"
#include "view/Imagebox.h"
#include "view/ViewRender.h"

namespace {
// A shown, borderless, centred view with scroll bars, as the main window has it.
struct TAppFirst {
  TAppFirst() { ViewTestApp(); }
};
struct TShownBox {
  TAppFirst app;
  TImageBox box;
  int viewChanges[2] = {0, 0};
  explicit TShownBox(int w = 500, int h = 400) {
    box.SetBorderStyle(TImageViewBase::bsNone);
    box.SetScrollBars(true);
    box.SetCenter(true);
    box.SetMouseInteract(MouseInteractOf(miScroll));
    box.resize(w, h);
    QObject::connect(&box, &TImageBoxView::OnViewChange, [this](int kind) { ++viewChanges[kind]; });
  }
  void Load(int w, int h, TPixelFormat f) {
    box.GetFBitmap()->SetSize(w, h, f);
    box.Update();
  }
  QImage Grab() { return box.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

void SendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), Qt::LeftButton, buttons, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}
}  // namespace

TEST(ImageBox, SetZoomIgnoresZeroAndTheCurrentZoom) {
  TShownBox t;
  t.Load(1000, 500, TPixelFormat::pf24bit);
  t.box.SetZoom(0);
  t.box.SetZoom(-5);
  t.box.SetZoom(100);
  EXPECT_EQ(t.box.Zoom(), 100);
  EXPECT_EQ(t.viewChanges[1], 0);
  t.box.SetZoom(37);
  EXPECT_EQ(t.box.Zoom(), 37);
  EXPECT_EQ(t.viewChanges[1], 1);
}

TEST(ImageBox, FitCentresThePageAndPaintsBackgroundBands) {
  TShownBox t;
  t.box.SetBackGround(CreateRGB(10, 200, 30));
  t.Load(1000, 500, TPixelFormat::pf1bit);  // white page
  t.box.GetFBitmap()->SetBit(0, 0, false);   // one black pixel top-left
  t.box.Fit();
  EXPECT_EQ(t.box.Zoom(), 50);
  const TViewLayout& l = t.box.Layout();
  EXPECT_EQ(l.DrawnWidth, 500);
  EXPECT_EQ(l.DrawnHeight, 250);
  EXPECT_EQ(l.OffsetY, 75);
  EXPECT_FALSE(t.box.HorzScrollBar()->isVisibleTo(&t.box));
  const QImage img = t.Grab();
  EXPECT_EQ(img.pixel(250, 10), qRgb(10, 200, 30));   // band above
  EXPECT_EQ(img.pixel(250, 390), qRgb(10, 200, 30));  // band below
  const int grey = GreyForShare(1, 4);                // the black pixel, a quarter of a 2 x 2 block
  EXPECT_EQ(img.pixel(0, 75), qRgb(grey, grey, grey));
  EXPECT_EQ(img.pixel(1, 75), qRgb(255, 255, 255));
}

TEST(ImageBox, OneBitRowsShowMostSignificantBitLeftmost) {
  TShownBox t(64, 16);
  t.Load(16, 1, TPixelFormat::pf1bit);
  uint8_t* row = t.box.GetFBitmap()->ScanLine(0);
  row[0] = 0x80;
  row[1] = 0x00;
  t.box.SetCenter(false);
  t.box.Update();
  const QImage img = t.Grab();
  EXPECT_EQ(img.pixel(0, 0), qRgb(255, 255, 255));
  for (int x = 1; x < 16; ++x) EXPECT_EQ(img.pixel(x, 0), qRgb(0, 0, 0)) << x;
}

TEST(ImageBox, TwentyFourBitPixelsKeepTheirColour) {
  TShownBox t(40, 40);
  t.Load(3, 2, TPixelFormat::pf24bit);
  t.box.GetFBitmap()->SetRGB(2, 1, CreateRGB(200, 100, 50));
  t.box.SetZoom(1000);
  t.box.SetCenter(false);
  t.box.Update();
  const QImage img = t.Grab();
  EXPECT_EQ(img.pixel(25, 15), qRgb(200, 100, 50));
  EXPECT_EQ(img.pixel(5, 5), qRgb(255, 255, 255));
}

TEST(ImageBox, PaintCacheIsRebuiltOnlyWhenTheViewOrPixelsChange) {
  TShownBox t;
  t.Load(2000, 2000, TPixelFormat::pf1bit);
  t.box.SetZoom(100);
  t.Grab();
  const int builds = t.box.CacheBuilds();
  t.Grab();
  t.Grab();
  EXPECT_EQ(t.box.CacheBuilds(), builds);  // exposes repaint from the cache
  t.box.SetViewXY(30, 40);
  t.Grab();
  EXPECT_EQ(t.box.CacheBuilds(), builds + 1);
  t.box.GetFBitmap()->SetBit(40, 50, false);  // written through ScanLine-like access
  t.box.Update();
  const QImage img = t.Grab();
  EXPECT_EQ(t.box.CacheBuilds(), builds + 2);
  const TViewLayout& l = t.box.Layout();
  EXPECT_EQ(img.pixel(40 - 30 + l.OffsetX, 50 - 40 + l.OffsetY), qRgb(0, 0, 0));
}

TEST(ImageBox, CacheIsKeptInTheFormatItIsDrawnInto) {
  TShownBox t(40, 30);
  t.Load(20, 10, TPixelFormat::pf24bit);
  t.box.SetCenter(false);
  t.box.GetFBitmap()->SetRGB(3, 2, CreateRGB(201, 101, 51));  // not exact in 16 bits
  t.box.Update();
  QImage narrow(40, 30, QImage::Format_RGB16);
  t.box.render(&narrow);
  EXPECT_EQ(t.box.PaintCache().format(), QImage::Format_RGB16);  // drawn by copying
  QImage rounded(1, 1, QImage::Format_RGB32);
  rounded.setPixel(0, 0, qRgb(201, 101, 51));
  rounded.convertTo(QImage::Format_RGB16);
  ASSERT_NE(rounded.pixel(0, 0), qRgb(201, 101, 51));
  EXPECT_EQ(narrow.pixel(3, 2), rounded.pixel(0, 0));
  EXPECT_EQ(narrow.pixel(10, 5), qRgb(255, 255, 255));
  // Back to a 32-bit target: the pixels again, not the rounded cache.
  EXPECT_EQ(t.Grab().pixel(3, 2), qRgb(201, 101, 51));
  EXPECT_EQ(t.box.PaintCache().format(), QImage::Format_RGB32);
}

TEST(ImageBox, DraggingPansAndClampsTheOrigin) {
  TShownBox t;
  t.Load(2000, 2000, TPixelFormat::pf24bit);
  t.box.SetViewXY(300, 300);
  SendMouse(&t.box, QEvent::MouseButtonPress, {200, 200}, Qt::LeftButton);
  SendMouse(&t.box, QEvent::MouseMove, {150, 180}, Qt::LeftButton);
  EXPECT_EQ(t.box.ViewX(), 350);
  EXPECT_EQ(t.box.ViewY(), 320);
  SendMouse(&t.box, QEvent::MouseButtonRelease, {3000, 3000}, Qt::NoButton);
  EXPECT_EQ(t.box.ViewX(), 0);  // 300 + 200 - 3000 clamps to 0
  EXPECT_EQ(t.box.ViewY(), 0);
  EXPECT_GE(t.viewChanges[0], 2);
  EXPECT_EQ(t.box.HorzScrollBar()->value(), 0);
}

TEST(ImageBox, ScrollBarStepsFollowTheVisibleExtent) {
  TShownBox t;
  t.Load(2000, 2000, TPixelFormat::pf24bit);
  t.box.SetViewXY(100, 100);
  EXPECT_EQ(t.box.HorzScrollBar()->value(), 100);  // the thumbs follow the origin
  EXPECT_EQ(t.box.VertScrollBar()->value(), 100);
  // A line is a twentieth of the visible extent (at least 16), a page the extent less a line.
  const int ch = t.box.Layout().ClientHeight(), cw = t.box.Layout().ClientWidth();
  const int vLine = std::max(16, int(std::lround(ch / 20.0))), hLine = std::max(16, int(std::lround(cw / 20.0)));
  ASSERT_GT(vLine, 16);
  t.box.VertScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
  EXPECT_EQ(t.box.ViewY(), 100 + vLine);
  t.box.VertScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(t.box.ViewY(), 100 + ch);
  EXPECT_EQ(t.box.VertScrollBar()->value(), 100 + ch);
  t.box.VertScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
  EXPECT_EQ(t.box.ViewY(), 100 + ch - vLine);
  t.box.SetViewX(1000);
  t.box.HorzScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
  EXPECT_EQ(t.box.ViewX(), 1000 - (cw - hLine));
  EXPECT_EQ(t.box.HorzScrollBar()->value(), 1000 - (cw - hLine));
  t.box.HorzScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
  int mx, my;
  t.box.GetMaxViewXY(mx, my);
  EXPECT_EQ(t.box.ViewX(), mx);
}

TEST(ImageBox, PaintLockSkipsPaintsUntilUnlocked) {
  TShownBox t;
  t.Load(800, 800, TPixelFormat::pf24bit);
  t.Grab();
  const int builds = t.box.CacheBuilds();
  t.box.LockPaint();
  t.box.LockPaint();
  t.box.Paint();
  t.box.UnLockPaint();
  t.box.NPUnLockPaint();
  EXPECT_EQ(t.box.PaintLockCount(), 0);
  t.box.NPUnLockPaint();  // never below zero
  EXPECT_EQ(t.box.PaintLockCount(), 0);
  t.Grab();
  EXPECT_EQ(t.box.CacheBuilds(), builds);  // the locked Paint asked for nothing
  t.box.Paint();
  t.Grab();
  EXPECT_EQ(t.box.CacheBuilds(), builds + 1);
}

TEST(ImageBox, InitialBitmapFollowsTheLaidOutSizeThenStays) {
  ViewTestApp();
  TImageBox box;
  EXPECT_EQ(box.GetFBitmap()->BitsPerPixel(), 24);
  EXPECT_EQ(box.GetFBitmap()->GetRGB(0, 0), box.Background());
  box.resize(300, 200);
  box.show();
  EXPECT_EQ(box.GetFBitmap()->Width(), 300);
  EXPECT_EQ(box.GetFBitmap()->Height(), 200);
  box.grab();  // first paint: the window is laid out
  box.resize(400, 250);
  EXPECT_EQ(box.GetFBitmap()->Width(), 300);
  box.Clear();
  EXPECT_EQ(box.GetFBitmap()->GetRGB(299, 199), box.Background());
}

TEST(ImageBox, PartsAreAttachedAndForwardProgress) {
  ViewTestApp();
  TImageBox box;
  EXPECT_EQ(box.Proc().AttachedImageBox(), &box);
  EXPECT_EQ(box.IO().AttachedImageBox(), &box);
  EXPECT_EQ(box.Proc().Bitmap(), box.GetFBitmap());
  EXPECT_EQ(box.IO().Bitmap(), box.GetFBitmap());
  EXPECT_TRUE(box.AutoUndo());
  EXPECT_TRUE(box.StreamHeaders());
  box.SetAutoUndo(false);
  box.SetStreamHeaders(false);
  EXPECT_FALSE(box.Proc().AutoUndo);
  EXPECT_FALSE(box.IO().StreamHeaders);
  std::vector<int> seen, signalled;
  box.SetOnProgress([&](void*, int per) { seen.push_back(per); });
  QObject::connect(&box, &TImageBox::Progress, [&](int per) { signalled.push_back(per); });
  box.IO().OnProgress(nullptr, 40);
  box.Proc().OnProgress(nullptr, 90);
  EXPECT_EQ(seen, (std::vector<int>{40, 90}));
  EXPECT_EQ(signalled, seen);
  // The parameter record is the I/O part's own, not a copy.
  box.GetIOParams().SamplesPerPixel = 1;
  EXPECT_EQ(box.IO().Params().SamplesPerPixel, 1);
}

TEST(ImageBox, AttachedPartsLetGoWhenTheViewIsDestroyed) {
  ViewTestApp();
  TImageBoxProc proc;
  TImageBoxIO io;
  {
    TImageBox box;
    proc.SetAttachedImageBox(&box);
    io.SetAttachedImageBox(&box);
  }
  EXPECT_EQ(proc.AttachedImageBox(), nullptr);
  EXPECT_EQ(proc.Bitmap(), nullptr);
  EXPECT_EQ(io.AttachedImageBox(), nullptr);
}

TEST(ImageBox, AssignCopiesPixelsAndIOParameters) {
  ViewTestApp();
  TImageBox a, b;
  a.GetFBitmap()->SetSize(7, 5, TPixelFormat::pf1bit);
  a.GetFBitmap()->SetBit(3, 2, false);
  a.GetIOParams().BitsPerSample = 1;
  a.GetIOParams().SamplesPerPixel = 1;
  int changes = 0;
  QObject::connect(&b, &TImageBoxView::OnImageChange, [&] { ++changes; });
  b.Assign(&a);
  EXPECT_EQ(b.GetFBitmap()->Width(), 7);
  EXPECT_FALSE(b.GetFBitmap()->GetBit(3, 2));
  EXPECT_EQ(b.GetIOParams().BitsPerSample, 1);
  EXPECT_EQ(changes, 1);
}

TEST(ImageBox, RealSizeIsOneBitmapPixelPerDevicePixel) {
  if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) qputenv("QT_SCALE_FACTOR", "2");
  ViewTestApp();
  TImageBox box;
  box.resize(100, 100);  // 200 x 200 device pixels
  if (box.devicePixelRatioF() != 2.0) GTEST_SKIP() << "the application was created at another scale";
  box.GetFBitmap()->SetSize(400, 400, TPixelFormat::pf1bit);
  box.SetScrollBars(false);
  box.Update();
  box.Fit();
  EXPECT_EQ(box.Zoom(), 50);  // 400 bitmap pixels into 200 device pixels
  box.SetZoom(100);
  int mx, my;
  box.GetMaxViewXY(mx, my);
  EXPECT_EQ(mx, 200);
  const QImage img = box.grab().toImage();
  EXPECT_EQ(img.width(), 200);  // painted at device resolution
  EXPECT_EQ(box.PaintCache().width(), 200);
  EXPECT_EQ(box.XScr2Bmp(10), 20);
}
