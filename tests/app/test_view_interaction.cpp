// The page view in the window: the keys belong to the page once it is
// clicked (the colour-depth list changes only on an explicit choice), zoom
// commands keep the centre point, Ctrl+wheel keeps the point under the
// pointer, the wheel and the keys stay off while another display or comment
// mode owns the view, the status texts, and the geometry kept between runs.
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <QAbstractItemView>
#include <QTest>
#include <cmath>

#include <tiffio.h>

#include "DocumentTestSupport.h"
#include "EditWindowSupport.h"
#include "app/WindowSettings.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

struct TPageWindow {
  fs::path dir = testsupport::TempDir("viewinteraction");
  TDocWindow w;
  TImageBox* view = Part<TImageBox>(w.f, "ViewImage");
  explicit TPageWindow(int32_t width = 2000, int32_t height = 1500, TPixelFormat fmt = TPixelFormat::pf24bit) {
    WriteBmp(dir / "page.bmp", Page(width, height, fmt), fmt == TPixelFormat::pf1bit ? 1 : 24);
    w.ShowWithViewWidth(820);
    w.f.activateWindow();
    QApplication::processEvents();
    w.Open(dir / "page.bmp");
    QApplication::processEvents();
  }
  // The bitmap point at the centre of the view's client area.
  void Centre(long double& bx, long double& by) const {
    view->Layout().PointAt(view->Layout().ClientWidth() / 2, view->Layout().ClientHeight() / 2, bx, by);
  }
  // Device pixels between where (bx, by) is shown and widget point (x, y).
  double Drift(long double bx, long double by, int x, int y) const {
    long double nx, ny;
    view->Layout().PointAt(x, y, nx, ny);
    const TViewLayout& l = view->Layout();
    return double(std::max(std::fabs((nx - bx) * l.ZoomedWidth / l.BitmapWidth),
                           std::fabs((ny - by) * l.ZoomedHeight / l.BitmapHeight)));
  }
  double CentreDrift(long double bx, long double by) const {
    return Drift(bx, by, view->Layout().ClientWidth() / 2, view->Layout().ClientHeight() / 2);
  }
  void Mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(at), view->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(view, &e);
  }
  // A click as the platform delivers it (it moves the focus).
  void ClickPage(QPoint at) { QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at); }
  // A key as the platform sends it: to the widget with the focus.
  void KeyToFocus(Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
  }
  void Wheel(QPoint angle, Qt::KeyboardModifiers mods, QPoint at) {
    QWheelEvent e(QPointF(at), QPointF(view->mapToGlobal(at)), QPoint(), angle, Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &e);
  }
  std::string Panel(const char* name) { return Part<QLabel>(w.f, name)->text().toStdString(); }
};

}  // namespace

TEST(PageKeys, UpTwiceAfterClickingThePageScrollsAndLeavesTheDepth) {
  TPageWindow p;
  p.w.Click("WorkPanelMenu");  // the "Документ" band with the depth list
  QComboBox* depth = Part<QComboBox>(p.w.f, "BPPComboBox");
  // "8 bit" chosen with the mouse: the list has the focus then.
  depth->setFocus(Qt::MouseFocusReason);
  depth->setCurrentIndex(2);
  emit depth->activated(2);
  QApplication::processEvents();
  ASSERT_TRUE(p.w.f.Document().HasUnsavedChanges());
  ASSERT_EQ(QApplication::focusWidget(), depth);
  const std::vector<uint8_t> eightBit = Pixels(p.w.Bitmap());
  p.w.Click("Percent200Menu");
  p.view->SetViewXY(500, 500);

  p.ClickPage({300, 200});
  EXPECT_EQ(QApplication::focusWidget(), p.view);
  p.KeyToFocus(Qt::Key_Up);
  p.KeyToFocus(Qt::Key_Up);
  EXPECT_EQ(Pixels(p.w.Bitmap()), eightBit);
  EXPECT_EQ(depth->currentIndex(), 2);
  EXPECT_EQ(p.view->ViewY(), 500 - 2 * p.view->Layout().VertSteps().Line);
  EXPECT_EQ(p.view->ViewX(), 500);
}

TEST(PageKeys, TheClosedDepthListIgnoresArrowsLettersAndTheWheel) {
  TPageWindow p;
  p.w.Click("WorkPanelMenu");
  QComboBox* depth = Part<QComboBox>(p.w.f, "BPPComboBox");
  ASSERT_EQ(depth->currentIndex(), 4);  // "24 bit"
  depth->setFocus();
  for (Qt::Key key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_Left})
    p.w.Key(depth, key, QString());
  p.w.Key(depth, Qt::Key_1, QStringLiteral("1"));
  p.w.Key(depth, Qt::Key_8, QStringLiteral("8"));
  QWheelEvent wheel(QPointF(5, 5), QPointF(depth->mapToGlobal(QPoint(5, 5))), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(depth, &wheel);
  EXPECT_EQ(depth->currentIndex(), 4);
  EXPECT_FALSE(p.w.f.Document().HasUnsavedChanges());
  const std::vector<uint8_t> original = Pixels(p.w.Bitmap());

  EXPECT_EQ(Pixels(p.w.Bitmap()), original);
  // An explicit choice in the open list still converts: "8 bit", Enter.
  depth->showPopup();
  QApplication::processEvents();
  QAbstractItemView* list = depth->view();
  ASSERT_TRUE(list->isVisible());
  list->setCurrentIndex(list->model()->index(2, 0));
  p.w.Key(list, Qt::Key_Return, QStringLiteral("\r"));
  QApplication::processEvents();
  EXPECT_EQ(depth->currentIndex(), 2);
  EXPECT_TRUE(p.w.f.Document().HasUnsavedChanges());
  EXPECT_NE(Pixels(p.w.Bitmap()), original);
}

TEST(ZoomCentre, EveryZoomCommandKeepsThePointAtTheCentre) {
  TPageWindow p;
  long double bx, by;
  // From the whole page the page's centre is at the centre of the view.
  p.Centre(bx, by);
  EXPECT_NEAR(double(bx), 1000, 3);
  EXPECT_NEAR(double(by), 750, 3);
  struct Step {
    const char* what;
    std::function<void()> run;
    int32_t zoom;
  } steps[] = {
      {"Percent200Menu", [&] { p.w.Click("Percent200Menu"); }, 200},
      {"pan", [&] { p.view->SetViewXY(p.view->ViewX() - 310, p.view->ViewY() + 170); }, 200},
      {"ZoomInSpeedButton", [&] { p.w.Click("ZoomInSpeedButton"); }, 400},
      {"ZoomInMenu", [&] { p.w.Click("ZoomInMenu"); }, 800},
      {"typed 300", [&] { p.w.TypeZoom("300"); }, 300},
      {"list 100%",
       [&] {
         Part<QComboBox>(p.w.f, "ZoomComboBox")->setCurrentIndex(3);
         emit Part<QComboBox>(p.w.f, "ZoomComboBox")->activated(3);
       },
       100},
      {"ZoomOutSpeedButton", [&] { p.w.Click("ZoomOutSpeedButton"); }, 75},
      {"Percent50Menu", [&] { p.w.Click("Percent50Menu"); }, 50},
      {"RealSizeSpeedButton", [&] { p.w.Click("RealSizeSpeedButton"); }, 100},
      {"ZoomOutMenu", [&] { p.w.Click("ZoomOutMenu"); }, 75},
  };
  for (const Step& s : steps) {
    p.Centre(bx, by);
    s.run();
    ASSERT_EQ(p.view->Zoom(), s.zoom) << s.what;
    if (std::string(s.what) == "pan") continue;
    EXPECT_LE(p.CentreDrift(bx, by), 1.0) << s.what;
  }
  EXPECT_TRUE(p.w.TakeMessages().empty());
}

TEST(ZoomCentre, CtrlWheelZoomsThroughTheStepsKeepingThePointUnderThePointer) {
  TPageWindow p;
  p.w.Click("RealSizeSpeedButton");
  p.view->SetViewXY(600, 500);
  struct Step {
    QPoint at;
    int angle;
    int32_t zoom;
  } steps[] = {{{300, 200}, 120, 200}, {{517, 83}, 120, 400}, {{40, 400}, -240, 100}, {{650, 300}, -120, 75},
               {{100, 100}, 240, 200}};
  for (const Step& s : steps) {
    long double bx, by;
    p.view->Layout().PointAt(s.at.x(), s.at.y(), bx, by);
    p.Wheel({0, s.angle}, Qt::ControlModifier, s.at);
    ASSERT_EQ(p.view->Zoom(), s.zoom);
    EXPECT_LE(p.Drift(bx, by, s.at.x(), s.at.y()), 1.0) << s.zoom;
    EXPECT_EQ(Part<QComboBox>(p.w.f, "ZoomComboBox")->currentText().toStdString(), std::to_string(s.zoom) + "%");
    EXPECT_EQ(p.w.f.ViewState().ViewMode, vmCustomZoom);
    EXPECT_DOUBLE_EQ(p.w.f.ViewState().ZoomFactor, s.zoom * 0.01);
  }
}

TEST(PageWheel, TheWheelScrollsAndShiftScrollsSideways) {
  TPageWindow p;
  p.w.Click("Percent200Menu");
  p.view->SetViewXY(800, 800);
  const int vNotch = QApplication::wheelScrollLines() * p.view->Layout().VertSteps().Line;
  const int hNotch = QApplication::wheelScrollLines() * p.view->Layout().HorzSteps().Line;
  p.Wheel({0, -120}, Qt::NoModifier, {100, 100});
  EXPECT_EQ(p.view->ViewY(), 800 + vNotch);
  EXPECT_EQ(p.view->ViewX(), 800);
  p.Wheel({0, -120}, Qt::ShiftModifier, {100, 100});
  EXPECT_EQ(p.view->ViewX(), 800 + hNotch);
  EXPECT_EQ(p.view->ViewY(), 800 + vNotch);
  EXPECT_EQ(p.view->Zoom(), 200);
}

TEST(PageWheel, NothingActsWhileAnotherDisplayOrCommentModeOwnsTheView) {
  TPageWindow p;
  p.w.Click("Percent200Menu");
  p.view->SetViewXY(800, 800);
  p.ClickPage({10, 10});
  ASSERT_EQ(QApplication::focusWidget(), p.view);
  const auto tryAll = [&] {
    p.Wheel({0, -120}, Qt::NoModifier, {100, 100});
    p.Wheel({0, -120}, Qt::ShiftModifier, {100, 100});
    p.Wheel({0, 120}, Qt::ControlModifier, {100, 100});
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_PageDown, Qt::Key_End, Qt::Key_Right}) {
      p.KeyToFocus(key);
      p.w.Key(p.view, key, QString());
    }
  };
  // Comment mode: the keys are the comment's, and a click on the page leaves them so.
  edittest::RightClickWidget(p.w.f, {200, 150});
  p.w.Click("InsertCommentPopUpMenu");
  ASSERT_TRUE(p.w.f.PseudoText().Comment.Editor.ModeActive());
  p.ClickPage({210, 160});
  EXPECT_NE(QApplication::focusWidget(), p.view);
  tryAll();
  EXPECT_EQ(p.view->ViewX(), 800);
  EXPECT_EQ(p.view->ViewY(), 800);
  EXPECT_EQ(p.view->Zoom(), 200);
  p.w.Click("CommentAbortSpeedButton");
  ASSERT_FALSE(p.w.f.PseudoText().Comment.Editor.ModeActive());
  // Another display in the scroll box.
  for (TShownDisplay d : {TShownDisplay::sdPseudoText, TShownDisplay::sdKeys}) {
    p.w.f.PseudoText().Display.Shown = d;
    tryAll();
  }
  EXPECT_EQ(p.view->ViewX(), 800);
  EXPECT_EQ(p.view->ViewY(), 800);
  EXPECT_EQ(p.view->Zoom(), 200);
  p.w.f.PseudoText().Display.Shown = TShownDisplay::sdPage;
  p.ClickPage({10, 10});
  p.KeyToFocus(Qt::Key_Down);
  EXPECT_GT(p.view->ViewY(), 800);
}

TEST(StatusPanels, ThePageItsPositionAndThePixelUnderThePointer) {
  fs::path dir = testsupport::TempDir("statuspanels");
  {
    TPlainImageHost host;
    *host.GetFBitmap() = Page(1200, 900, TPixelFormat::pf24bit);
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    io.Params().DpiX = io.Params().DpiY = 300;
    io.SaveToFileBMP((dir / "page.bmp").string());
  }
  TDocWindow w;
  w.ShowWithViewWidth(820);
  const auto panel = [&](const char* name) { return Part<QLabel>(w.f, name)->text().toStdString(); };
  w.Open(dir / "page.bmp");
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel0"), "1200 × 900 точек, 24 бита на точку, 300 dpi");
  EXPECT_EQ(panel("StatusPanel2"), "");

  TImageBox* view = Part<TImageBox>(w.f, "ViewImage");
  w.Click("RealSizeSpeedButton");
  view->SetViewXY(100, 200);
  QMouseEvent move(QEvent::MouseMove, QPointF(10, 20), view->mapToGlobal(QPointF(10, 20)), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(panel("StatusPanel2"), "x 110, y 220");
  // The page scrolls under a still pointer: the pixel under it follows.
  view->SetViewXY(150, 200);
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel2"), "x 160, y 220");
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_EQ(panel("StatusPanel2"), "");
  // The widest text fits the panel.
  QLabel* second = Part<QLabel>(w.f, "StatusPanel2");
  EXPECT_LE(second->fontMetrics().horizontalAdvance(QStringLiteral("Стр. 999 из 999  x 99999, y 99999")),
            second->contentsRect().width());

  // The depth and the size follow the commands that change them.
  Part<QComboBox>(w.f, "BPPComboBox")->setCurrentIndex(2);
  emit Part<QComboBox>(w.f, "BPPComboBox")->activated(2);
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel0"), "1200 × 900 точек, 8 битов на точку, 300 dpi");
  w.Click("RotateLeftSpeedButton");
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel0"), "900 × 1200 точек, 8 битов на точку, 300 dpi");
}

namespace {
// A G4 fax of `pages` pages, page p 40 + 8p pixels wide and 24 high.
void WriteFax(const fs::path& path, int pages) {
  TIFF* t = TIFFOpen(path.string().c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (int p = 0; p < pages; ++p) {
    const int w = 40 + 8 * p;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 24);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 24);
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 196.0f);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
    for (int y = 0; y < 24; ++y) {
      std::vector<uint8_t> row(size_t(w + 7) / 8, 0);
      for (int x = 0; x < w; ++x)
        if ((x + 2 * y) % 5 == 0) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}
}  // namespace

TEST(StatusPanels, ThePagePositionOfAMultiPageDocument) {
  fs::path dir = testsupport::TempDir("statuspages");
  WriteFax(dir / "fax.tif", 3);
  WriteFax(dir / "one.tif", 1);
  TDocWindow w;
  w.ShowWithViewWidth(820);
  const auto panel = [&](const char* name) { return Part<QLabel>(w.f, name)->text().toStdString(); };
  w.Open(dir / "fax.tif");
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel0"), "40 × 24 точек, 1 бит на точку, 204 × 196 dpi");
  EXPECT_EQ(panel("StatusPanel2"), "Стр. 1 из 3");
  w.Click("NextPageMenu");
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel2"), "Стр. 2 из 3");
  EXPECT_EQ(panel("StatusPanel0"), "48 × 24 точек, 1 бит на точку, 204 × 196 dpi");
  // Over the page the pixel under the pointer follows the position.
  TImageBox* view = Part<TImageBox>(w.f, "ViewImage");
  const QPoint at(view->Layout().OffsetX + 1, view->Layout().OffsetY + 1);
  QMouseEvent move(QEvent::MouseMove, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(view, &move);
  EXPECT_EQ(panel("StatusPanel2").substr(0, std::string("Стр. 2 из 3  x 0, y 0").size()), "Стр. 2 из 3  x 0, y 0");
  w.Click("LastPageMenu");
  QApplication::processEvents();
  EXPECT_EQ(panel("StatusPanel2").substr(0, std::string("Стр. 3 из 3").size()), "Стр. 3 из 3");
  w.Open(dir / "one.tif");
  QApplication::processEvents();
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(view, &leave);
  EXPECT_EQ(panel("StatusPanel2"), "");
}

namespace {
// The geometry file of a test, and the file of the run again after it.
struct TSettingsScope {
  QTemporaryDir dir;
  QString before = SettingsFile();
  TSettingsScope() { SetSettingsFile(dir.filePath(QStringLiteral("pagorin.ini"))); }
  ~TSettingsScope() { SetSettingsFile(before); }
};

void ExpectFirstRunPlace(TMainForm& m) {
  EXPECT_EQ(m.size(), QSize(640, 450));
  const QPoint centre = m.screen()->availableGeometry().center();
  EXPECT_LE((m.geometry().center() - centre).manhattanLength(), 2);
}
}  // namespace

TEST(WindowGeometry, TheFirstRunIsCentredAndLaterRunsComeBackWhereTheWindowWasClosed) {
  TSettingsScope settings;
  {
    TTestForms t;
    ExpectFirstRunPlace(t.Main());
    t.Main().show();
    QApplication::processEvents();
    t.Main().setGeometry(QRect(40, 50, 700, 520));
    QApplication::processEvents();
    t.Main().close();
    QApplication::processEvents();
  }
  EXPECT_TRUE(QFile::exists(settings.dir.filePath(QStringLiteral("pagorin.ini"))));
  {
    TTestForms t;
    EXPECT_EQ(t.Main().geometry(), QRect(40, 50, 700, 520));
    t.Main().show();
    QApplication::processEvents();
    t.Main().showMaximized();
    QApplication::processEvents();
    t.Main().close();
    QApplication::processEvents();
  }
  {
    TTestForms t;
    t.Main().show();
    QApplication::processEvents();
    EXPECT_TRUE(t.Main().isMaximized());
    t.Main().showNormal();
    QApplication::processEvents();
    EXPECT_EQ(t.Main().geometry(), QRect(40, 50, 700, 520));  // the size it had before it was maximised
  }
}

TEST(WindowGeometry, AStoredValueThatDoesNotRestoreLeavesTheFirstRunPlace) {
  TSettingsScope settings;
  {
    QSettings s(SettingsFile(), QSettings::IniFormat);
    s.setValue(QStringLiteral("MainWindow/Geometry"), QByteArray("not a geometry"));
  }
  TTestForms t;
  ExpectFirstRunPlace(t.Main());
}
