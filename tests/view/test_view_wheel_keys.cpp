// The view's wheel, keys and focus: the wheel scrolls (Shift sideways,
// Ctrl asks for a zoom), the keys scroll by the view's steps, a click gives
// the view the keys, and a closed gate lets all of it pass.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "ViewTestApp.h"
#include "view/Imagebox.h"

namespace {
struct TAppFirst {
  TAppFirst() { ViewTestApp(); }
};
struct TWheelBox : TAppFirst {
  TImageBox box;
  std::vector<std::tuple<int, int, int>> zooms;  // notches, x, y
  void Setup(int bw = 3000, int bh = 4000) {
    box.SetBorderStyle(TImageViewBase::bsNone);
    box.SetScrollBars(true);
    box.SetCenter(true);
    box.resize(600, 500);
    box.GetFBitmap()->SetSize(bw, bh, TPixelFormat::pf1bit);
    box.Update();
    box.SetViewXY(1000, 1000);
    QObject::connect(&box, &TImageBoxView::WheelZoom,
                     [this](int n, int x, int y) { zooms.emplace_back(n, x, y); });
  }
  bool Wheel(QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier, QPoint pixels = {}, QPoint at = {200, 150}) {
    QWheelEvent e(QPointF(at), QPointF(box.mapToGlobal(at)), pixels, angle, Qt::NoButton, mods, Qt::NoScrollPhase,
                  false);
    QApplication::sendEvent(&box, &e);
    return e.isAccepted();
  }
  bool Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent e(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(&box, &e);
    return e.isAccepted();
  }
  int VLine() const { return box.Layout().VertSteps().Line; }
  int HLine() const { return box.Layout().HorzSteps().Line; }
};
}  // namespace

TEST(ViewWheel, TheWheelScrollsDownAndUpByItsLines) {
  TWheelBox t;
  t.Setup();
  const int notch = QApplication::wheelScrollLines() * t.VLine();
  ASSERT_GE(t.VLine(), 16);
  EXPECT_TRUE(t.Wheel({0, -120}));
  EXPECT_EQ(t.box.ViewY(), 1000 + notch);
  EXPECT_EQ(t.box.ViewX(), 1000);
  EXPECT_EQ(t.box.VertScrollBar()->value(), 1000 + notch);
  t.Wheel({0, 240});
  EXPECT_EQ(t.box.ViewY(), 1000 - notch);
  // A fine wheel: four turns of 30 go as far as one notch.
  for (int i = 0; i < 4; ++i) t.Wheel({0, -30});
  EXPECT_EQ(t.box.ViewY(), 1000);
  EXPECT_TRUE(t.zooms.empty());
}

TEST(ViewWheel, ShiftTurnsItSideways) {
  TWheelBox t;
  t.Setup();
  const int notch = QApplication::wheelScrollLines() * t.HLine();
  t.Wheel({0, -120}, Qt::ShiftModifier);
  EXPECT_EQ(t.box.ViewX(), 1000 + notch);
  EXPECT_EQ(t.box.ViewY(), 1000);
  // A system that turned it already sends it sideways: the same.
  t.Wheel({120, 0}, Qt::ShiftModifier);
  EXPECT_EQ(t.box.ViewX(), 1000);
  EXPECT_EQ(t.box.ViewY(), 1000);
}

TEST(ViewWheel, ATouchpadScrollsPixelByPixel) {
  TWheelBox t;
  t.Setup();
  // The content follows the fingers: moving them up shows what is below.
  t.Wheel({0, -40}, Qt::NoModifier, {3, -7});
  EXPECT_EQ(t.box.ViewX(), 997);
  EXPECT_EQ(t.box.ViewY(), 1007);
  t.Wheel({0, 10}, Qt::NoModifier, {0, 2});
  EXPECT_EQ(t.box.ViewY(), 1005);
}

TEST(ViewWheel, CtrlAsksForAZoomAtThePointerAndDoesNotScroll) {
  TWheelBox t;
  t.Setup();
  t.Wheel({0, 120}, Qt::ControlModifier, {}, {250, 120});
  t.Wheel({0, -60}, Qt::ControlModifier, {}, {10, 20});
  t.Wheel({0, -60}, Qt::ControlModifier, {}, {11, 21});
  t.Wheel({0, -240}, Qt::ControlModifier, {}, {30, 40});
  using Z = std::tuple<int, int, int>;
  EXPECT_EQ(t.zooms, (std::vector<Z>{Z{1, 250, 120}, Z{-1, 11, 21}, Z{-2, 30, 40}}));
  EXPECT_EQ(t.box.ViewX(), 1000);
  EXPECT_EQ(t.box.ViewY(), 1000);
  EXPECT_EQ(t.box.Zoom(), 100);  // the owner applies the zoom
}

TEST(ViewWheel, SetZoomAtKeepsThePointUnderThePointer) {
  TWheelBox t;
  t.Setup();
  for (const int zoom : {200, 400, 75, 800}) {
    long double bx, by;
    t.box.Layout().PointAt(321, 123, bx, by);
    t.box.SetZoomAt(zoom, 321, 123);
    long double nx, ny;
    t.box.Layout().PointAt(321, 123, nx, ny);
    EXPECT_LE(std::abs(double(nx - bx)) * zoom / 100, 1.0) << zoom;
    EXPECT_LE(std::abs(double(ny - by)) * zoom / 100, 1.0) << zoom;
    EXPECT_EQ(t.box.HorzScrollBar()->value(), t.box.ViewX());
  }
}

TEST(ViewKeys, ArrowsPagesHomeAndEndScroll) {
  TWheelBox t;
  t.Setup();
  int mx, my;
  t.box.GetMaxViewXY(mx, my);
  const int page = t.box.Layout().VertSteps().Page;
  EXPECT_EQ(page, t.box.Layout().ClientHeight() - t.VLine());
  struct Step {
    int key, x, y;
  } steps[] = {{Qt::Key_Down, 1000, 1000 + t.VLine()},
               {Qt::Key_Up, 1000, 1000},
               {Qt::Key_Right, 1000 + t.HLine(), 1000},
               {Qt::Key_Left, 1000, 1000},
               {Qt::Key_PageDown, 1000, 1000 + page},
               {Qt::Key_PageUp, 1000, 1000},
               {Qt::Key_End, 1000, my},
               {Qt::Key_Home, 1000, 0},
               {Qt::Key_Up, 1000, 0}};
  for (const Step& s : steps) {
    EXPECT_TRUE(t.Key(s.key)) << s.key;
    EXPECT_EQ(t.box.ViewX(), s.x) << s.key;
    EXPECT_EQ(t.box.ViewY(), s.y) << s.key;
  }
  // With Ctrl or Alt a key is a shortcut of the window, not the view's.
  EXPECT_FALSE(t.Key(Qt::Key_Down, Qt::ControlModifier));
  EXPECT_FALSE(t.Key(Qt::Key_End, Qt::AltModifier));
  EXPECT_FALSE(t.Key(Qt::Key_A));
  EXPECT_EQ(t.box.ViewY(), 0);
}

TEST(ViewKeys, AClosedGateLetsTheWheelAndTheKeysPass) {
  TWheelBox t;
  t.Setup();
  bool open = false;
  t.box.SetInputGate([&open] { return open; });
  EXPECT_FALSE(t.Wheel({0, -120}));
  EXPECT_FALSE(t.Wheel({0, -120}, Qt::ShiftModifier));
  EXPECT_FALSE(t.Wheel({0, 120}, Qt::ControlModifier));
  EXPECT_FALSE(t.Key(Qt::Key_Down));
  EXPECT_FALSE(t.Key(Qt::Key_PageDown));
  EXPECT_EQ(t.box.ViewX(), 1000);
  EXPECT_EQ(t.box.ViewY(), 1000);
  EXPECT_TRUE(t.zooms.empty());
  open = true;
  EXPECT_TRUE(t.Key(Qt::Key_Down));
  EXPECT_EQ(t.box.ViewY(), 1000 + t.VLine());
}

TEST(ViewKeys, AClickGivesTheViewTheKeys) {
  ViewTestApp();
  QWidget window;
  auto* other = new QWidget(&window);
  other->setFocusPolicy(Qt::StrongFocus);
  other->setGeometry(0, 0, 50, 50);
  auto* box = new TImageBox(&window);
  box->setGeometry(60, 0, 300, 300);
  window.resize(400, 320);
  window.show();
  window.activateWindow();
  QApplication::processEvents();
  other->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(other->hasFocus());
  QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(40, 40));
  EXPECT_TRUE(box->hasFocus());
}
