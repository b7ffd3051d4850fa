// The pseudo-text display, marking with the mouse and the commands on the
// marked regions, driven through the main window as a user would: mouse
// events on the page view, the actions, scripted dialog answers.
#include <QMenu>
#include <QMouseEvent>
#include <cstring>
#include <fstream>

#include "DocumentTestSupport.h"
#include "pseudotext/AreaDisplay.h"
#include "pseudotext/Overlay.h"
#include "support/WordPage.h"
#include "view/PictureImage.h"
#include "view/ScrollBox.h"

using namespace doctest;
using wordpage::TLetter;
namespace fs = std::filesystem;

namespace {

// The window on a word page (or another file), with the mouse.
struct TPseudoWindow : TDocWindow {
  TImageBox* View() { return Part<TImageBox>(f, "ViewImage"); }
  TPictureImage* Display() { return Part<TPictureImage>(f, "TextViewImage"); }
  TPictureImage* Keys() { return Part<TPictureImage>(f, "TmpImage"); }
  TScrollBox* Box() { return Part<TScrollBox>(f, "ViewScrollBox"); }

  // The widget point over a bitmap point (the first of them at a zoom above 100 %).
  QPoint At(int bx, int by) {
    QPoint p(-1, -1);
    for (int x = 0; x < View()->width() && p.x() < 0; ++x)
      if (View()->XScr2Bmp(x) == bx) p.setX(x);
    for (int y = 0; y < View()->height() && p.y() < 0; ++y)
      if (View()->YScr2Bmp(y) == by) p.setY(y);
    EXPECT_TRUE(p.x() >= 0 && p.y() >= 0) << "bitmap point " << bx << "," << by << " is not in the view";
    return p;
  }
  QPoint Centre(const TLetter& l) { return At((l.l + l.r) / 2, (l.t + l.b) / 2); }

  void Send(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    QMouseEvent e(type, QPointF(p), QPointF(View()->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(View(), &e);
  }
  void Move(QPoint p, Qt::MouseButtons buttons = Qt::NoButton, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseMove, p, Qt::NoButton, buttons, mods);
  }
  void Press(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, mods);
  }
  void Release(QPoint p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Send(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, mods);
  }
  // What the platform sends for a double click: press, release, double click, release.
  void DoubleClick(QPoint p) {
    Move(p);
    Press(p);
    Release(p);
    Send(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Release(p);
  }
  // Shift and the left button held from the first point to the last.
  void ShiftDrag(const std::vector<QPoint>& path) {
    Move(path.front(), Qt::NoButton, Qt::ShiftModifier);
    Press(path.front(), Qt::ShiftModifier);
    for (size_t i = 1; i < path.size(); ++i) Move(path[i], Qt::LeftButton, Qt::ShiftModifier);
    Release(path.back(), Qt::ShiftModifier);
  }
  void ShiftClick(const TLetter& l) { ShiftDrag({Centre(l)}); }

  bool DisplayShown() { return Display()->isVisible() && !View()->isVisible(); }
};

// The word page written as a file, opened, analysed.
struct TWordWindow {
  explicit TWordWindow(const std::string& name = "page.bmp", int viewWidth = 600) {
    dir = testsupport::TempDir("pseudowin");
    file = dir / name;
    if (file.extension() == ".tif") WriteTif(file, page.bmp);
    else WriteBmp(file, page.bmp, page.bmp.PixelFormat() == TPixelFormat::pf1bit ? 1 : 24);
    w.ShowWithViewWidth(viewWidth);
    w.Open(file);
    w.Click("TextImageMenu");
  }
  static void WriteTif(const fs::path& path, const TBitmap& bmp) {
    TPlainImageHost host;
    *host.GetFBitmap() = bmp;
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    io.Params().BitsPerSample = 1;
    io.Params().SamplesPerPixel = 1;
    io.SaveToFileTIFF(path.string());
  }
  const TLetter& L(int line, int i) const { return page.lines[size_t(line)][size_t(i)]; }
  int RegionAt(const TLetter& l) const {
    const TRegionList& r = w.f.Document().Regions();
    for (int32_t i = 0; i < r.Count(); ++i)
      if (r[i].Left == l.l && r[i].Top == l.t && r[i].Right == l.r && r[i].Bottom == l.b) return i;
    return -1;
  }
  bool Marked(const TLetter& l) const {
    const int i = RegionAt(l);
    return i >= 0 && w.f.Document().Regions()[i].Marked != 0;
  }
  int MarkedCount() const {
    int n = 0;
    for (const TRegionRec& r : w.f.Document().Regions().Items()) n += r.Marked;
    return n;
  }

  wordpage::TWordPage page = wordpage::MakeWordPage();
  fs::path dir, file;
  TPseudoWindow w;
};

TBitmap ReadBmp(const fs::path& p) {
  TBitmap b;
  ReadParams(p, &b);
  return b;
}

// The picture `got` holds, at (x, y), the page's rectangle of `l`.
void ExpectLetterAt(const TBitmap& got, int x, int y, const TBitmap& page, const TLetter& l) {
  for (int dy = 0; dy <= l.b - l.t; ++dy)
    for (int dx = 0; dx <= l.r - l.l; ++dx)
      ASSERT_EQ(got.Pixel(x + dx, y + dy), page.Pixel(l.l + dx, l.t + dy)) << dx << "," << dy;
}

bool AllWhite(const TBitmap& b, int l, int t, int r, int bt) {
  for (int y = t; y <= bt; ++y)
    for (int x = l; x <= r; ++x)
      if (b.Pixel(x, y) != CreateRGB(255, 255, 255)) return false;
  return true;
}

constexpr const char* kMarkingCommands[] = {"ViewCopyToFileMenu", "ViewCopyToKeysMenu", "ViewDeleteMarkedMenu",
                                            "ViewDeselectMenu", "ViewInvertSelectMenu"};
void ExpectMarkingEnabled(TDocWindow& w, bool on) {
  for (const char* name : kMarkingCommands) EXPECT_EQ(w.Enabled(name), on) << name;
}

}  // namespace

// ---------------------------------------------------------------- the display

TEST(PseudoTextDisplay, DoubleClickWithTextModeOffRunsTheAnalysisThenShowsTheArea) {
  TWordWindow p;
  // Out of pseudo-text mode again: the lists are forgotten.
  p.w.Click("Rotate180Menu");
  p.w.Click("Rotate180Menu");
  ASSERT_FALSE(p.w.f.Document().TextMode());
  ASSERT_EQ(p.w.f.Document().Areas().Count(), 0);

  const TLetter& inSecond = p.L(5, 2);  // a letter of the second paragraph
  p.w.DoubleClick(p.w.Centre(inSecond));
  EXPECT_TRUE(p.w.TakeMessages().empty());
  ASSERT_TRUE(p.w.f.Document().TextMode()) << "the analysis ran first";
  ASSERT_EQ(p.w.f.Document().Areas().Count(), 2);
  ASSERT_TRUE(p.w.DisplayShown());

  // The second area (20,160)-(137,210), median height 11, scaled by 14/11
  // without wrapping: trunc(118 * 14/11) x trunc(51 * 14/11).
  const TBitmap& shown = p.w.Display()->Bitmap();
  EXPECT_EQ(shown.Width(), 150);
  EXPECT_EQ(shown.Height(), 64);
  EXPECT_EQ(shown.PixelFormat(), TPixelFormat::pf1bit);
  const TPseudoTextDisplay expected =
      AreaPseudoTextDisplay(p.w.f.PageWithoutOverlay(), p.w.f.Document().Analysis(), 1, p.w.Box()->ClientWidth());
  EXPECT_EQ(Pixels(shown), Pixels(expected.Image));
  EXPECT_EQ(p.w.Box()->HorzRange(), 150);
  EXPECT_EQ(p.w.Box()->VertRange(), 64);
  EXPECT_EQ(p.w.Display()->size(), QSize(150, 64));

  // Bands and menus of the display.
  EXPECT_FALSE(p.w.f.BandShown(bnFile));
  EXPECT_FALSE(p.w.f.BandShown(bnView));
  EXPECT_TRUE(p.w.f.BandShown(bnText));
  for (const char* m : {"FileMainMenu", "ViewEditMainMenu", "ViewMainMenu", "DocumentMainMenu", "OptionsMainMenu"})
    EXPECT_FALSE(p.w.A(m)->isVisible()) << m;
  EXPECT_TRUE(p.w.A("TextEditMainMenu")->isVisible());
  EXPECT_TRUE(p.w.A("HelpMainMenu")->isVisible());
}

TEST(PseudoTextDisplay, NoAreaNearThePointerChangesNothing) {
  TPseudoWindow w;
  const fs::path dir = testsupport::TempDir("pseudowin");
  TBitmap blank(200, 150, TPixelFormat::pf1bit);
  WriteBmp(dir / "blank.bmp", blank, 1);
  w.ShowWithViewWidth(600);
  w.Open(dir / "blank.bmp");
  w.DoubleClick(w.At(100, 70));
  EXPECT_FALSE(w.f.Document().TextMode());
  EXPECT_TRUE(w.View()->isVisible());
  EXPECT_FALSE(w.Display()->isVisible());
  EXPECT_TRUE(w.f.BandShown(bnFile));
  EXPECT_FALSE(w.f.BandShown(bnText));
  EXPECT_TRUE(w.A("FileMainMenu")->isVisible());
}

TEST(PseudoTextDisplay, PopupItemShowsTheAreaUnderThePointerAndLeavingRestoresEverything) {
  // The three ways back: the display's double click, the band's button, the popup item.
  for (int way = 0; way < 3; ++way) {
    SCOPED_TRACE(way);
    TWordWindow p("page.bmp", 500);
    TPseudoWindow& w = p.w;
    w.Click("ShowRegionsMenu");
    w.ShiftClick(p.L(2, 1));
    ASSERT_TRUE(p.Marked(p.L(2, 1)));
    w.Click("Percent400Menu");
    w.View()->SetViewXY(150, 160);
    w.Box()->SetHorzRange(900);
    w.Box()->SetVertRange(800);
    w.Box()->SetHorzPosition(40);
    w.Box()->SetVertPosition(60);
    const std::vector<uint8_t> page = Pixels(w.Bitmap());
    const auto scroll = std::make_tuple(w.Box()->HorzPosition(), w.Box()->VertPosition(), w.Box()->HorzRange(),
                                        w.Box()->VertRange(), w.View()->ViewX(), w.View()->ViewY(), w.View()->Zoom());
    ASSERT_EQ(std::get<0>(scroll), 40);
    ASSERT_EQ(std::get<1>(scroll), 60);
    ASSERT_EQ(std::get<4>(scroll), 150);
    std::vector<bool> bands;
    for (int b = 0; b < 7; ++b) bands.push_back(w.f.BandShown(b));

    // The popup item "Псевдотекст области" acts on the last pointer position.
    w.Move(w.Centre(p.L(2, 6)));
    w.Click("TextViewPopupMenu");
    ASSERT_TRUE(w.DisplayShown());
    EXPECT_EQ(w.Box()->HorzPosition(), 0);
    EXPECT_EQ(w.Box()->VertPosition(), 0);

    if (way == 0) {
      QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
      QApplication::sendEvent(w.Display(), &dbl);
    } else {
      w.Click(way == 1 ? "ReturnFromTextSpeedButton" : "N6");
    }
    EXPECT_FALSE(w.Display()->isVisible());
    EXPECT_TRUE(w.View()->isVisible());
    EXPECT_TRUE(w.View()->isEnabled());
    EXPECT_EQ(Pixels(w.Bitmap()), page) << "outlines and marks as before";
    EXPECT_EQ(std::make_tuple(w.Box()->HorzPosition(), w.Box()->VertPosition(), w.Box()->HorzRange(),
                              w.Box()->VertRange(), w.View()->ViewX(), w.View()->ViewY(), w.View()->Zoom()),
              scroll);
    for (int b = 0; b < 7; ++b) EXPECT_EQ(w.f.BandShown(b), bands[size_t(b)]) << "band " << b;
    for (const char* m : {"FileMainMenu", "ViewEditMainMenu", "ViewMainMenu", "DocumentMainMenu", "OptionsMainMenu"})
      EXPECT_TRUE(w.A(m)->isVisible()) << m;
    EXPECT_FALSE(w.A("TextEditMainMenu")->isVisible());
    EXPECT_TRUE(w.TakeMessages().empty());
  }
}

TEST(PseudoTextDisplay, ThePictureIsSavedAsBmpFromTheMenuAndThePopup) {
  TWordWindow p;
  p.w.DoubleClick(p.w.Centre(p.L(0, 3)));
  ASSERT_TRUE(p.w.DisplayShown());
  const TBitmap shown = p.w.Display()->Bitmap();
  EXPECT_EQ(p.w.Display()->PopupMenu()->actions().size(), 2);

  const fs::path viaMenu = p.dir / "text.bmp", viaPopup = p.dir / "popup.bmp";
  p.w.t.platform.FileAnswers.push_back(QString::fromStdString(viaMenu.string()));
  p.w.Click("CopyToFileMenu");
  p.w.t.platform.FileAnswers.push_back(QString::fromStdString(viaPopup.string()));
  p.w.Click("N5");
  p.w.t.platform.FileAnswers.push_back(std::nullopt);
  p.w.Click("CopyToFileMenu");
  ASSERT_EQ(p.w.t.platform.FileDialogs.size(), 4u);  // the Open dialog, then three save dialogs
  EXPECT_EQ(p.w.t.platform.FileDialogs[1].DefaultExt, "bmp");
  ASSERT_EQ(p.w.t.platform.FileDialogs[1].Filters.size(), 1u);
  EXPECT_EQ(p.w.t.platform.FileDialogs[1].Filters[0].first, "Windows Bitmap (*.BMP)");
  for (const fs::path& f : {viaMenu, viaPopup}) {
    const TBitmap saved = ReadBmp(f);
    EXPECT_EQ(saved.PixelFormat(), TPixelFormat::pf1bit);
    EXPECT_EQ(Pixels(saved), Pixels(shown)) << f;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(p.dir), fs::directory_iterator{}), 5)
      << "the page, its two list files and the two pictures";
  EXPECT_TRUE(p.w.DisplayShown()) << "nothing else changes";
}

// The window and `pagorin-cli pseudotext` give the same bitmap for the same
// area and width: the window's display of the area at bitmap point (x, y)
// of `file` in a view `viewWidth` wide, and the tool's at that point for the
// width the display was laid out for.
static void ExpectWindowAndCommandLineAgree(const std::string& file, int x, int y, int viewWidth, double fontSize,
                                     TPseudoTextKind kind) {
  SCOPED_TRACE(file + " at width " + std::to_string(viewWidth));
  TPseudoWindow w;
  w.f.Document().Options().FontSize = fontSize;
  w.ShowWithViewWidth(viewWidth);
  w.Open(file);
  w.Click("TextImageMenu");
  const QPoint at = w.At(x, y);
  const int bx = w.View()->XScr2Bmp(at.x()), by = w.View()->YScr2Bmp(at.y());
  w.DoubleClick(at);
  ASSERT_TRUE(w.DisplayShown());
  const int width = w.Box()->ClientWidth();
  const TBitmap& shown = w.Display()->Bitmap();
  if (kind == TPseudoTextKind::ptWrapped) {
    EXPECT_EQ(shown.Width(), width - 5);
    if (shown.Height() > w.Box()->height()) {
      EXPECT_LT(width, viewWidth) << "laid out for the width beside the vertical scroll bar";
    }
  }

  const fs::path out = testsupport::TempDir("pseudowin-cli") / "cli.bmp";
  const testsupport::TCliRun r =
      testsupport::RunCli("pseudotext '" + file + "' --at " + std::to_string(bx) + "," + std::to_string(by) +
                          " --width " + std::to_string(width) + " --FontSize " + std::to_string(int(fontSize)) +
                          " -o '" + out.string() + "'");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find(kind == TPseudoTextKind::ptWrapped ? "wrapped" : "scaled"), std::string::npos) << r.out;
  const TBitmap written = ReadBmp(out);
  ASSERT_EQ(written.Width(), shown.Width());
  ASSERT_EQ(written.Height(), shown.Height());
  EXPECT_EQ(Pixels(written), Pixels(shown));
}

// Scaled in a wide view, wrapped region by region in a narrow one (the
// larger letter size makes the column wider than the view).
TEST(PseudoTextDisplay, WindowAndCommandLineGiveTheSameBitmap) {
  const TWordWindow p;  // its file
  ExpectWindowAndCommandLineAgree(p.file.string(), 60, 45, 600, 14.0, TPseudoTextKind::ptScaled);
  ExpectWindowAndCommandLineAgree(p.file.string(), 60, 45, 600, 60.0, TPseudoTextKind::ptWrapped);
}

TEST(PseudoTextDisplay, WindowAndCommandLineGiveTheSameBitmapOnAScannedPage) {
  const std::string src = testsupport::FixturePage("8087_054.3B.tif");
  SKIP_WITHOUT_FIXTURE(src);
  // In the left column of the page's body.
  ExpectWindowAndCommandLineAgree(src, 500, 1500, 800, 14.0, TPseudoTextKind::ptScaled);
  ExpectWindowAndCommandLineAgree(src, 500, 1500, 700, 30.0, TPseudoTextKind::ptWrapped);
}

// A key press as the platform delivers it: the shortcut map first (true when a shortcut took it).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

// While the display or the keys image is shown, the shortcuts of the hidden
// page menus do nothing (Qt leaves out the items of hidden menus): opening
// or reloading a page there would show the page view over the display.
TEST(PseudoTextDisplay, ThePageMenusShortcutsWaitForThePageView) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  QApplication::setActiveWindow(&w.f);
  ASSERT_TRUE(w.f.isActiveWindow());
  auto ctrlO = [&] { return qt_sendShortcutOverrideEvent(&w.f, 0, Qt::Key_O, Qt::ControlModifier, "o", false, 1); };
  w.t.platform.FileAnswers.push_back(std::nullopt);
  ASSERT_TRUE(ctrlO()) << "Ctrl+O opens on the page view";
  ASSERT_EQ(w.t.platform.FileDialogs.size(), 2u);

  w.DoubleClick(w.Centre(p.L(0, 3)));
  ASSERT_TRUE(w.DisplayShown());
  EXPECT_FALSE(ctrlO());
  EXPECT_EQ(w.t.platform.FileDialogs.size(), 2u);
  w.Click("ReturnFromTextSpeedButton");

  w.ShiftClick(p.L(0, 0));
  w.Click("ViewCopyToKeysMenu");
  w.Click("ViewShowKeysMenu");
  ASSERT_TRUE(w.Keys()->isVisible());
  EXPECT_FALSE(ctrlO());
  EXPECT_EQ(w.t.platform.FileDialogs.size(), 2u);
  w.Click("SpeedButton1");

  w.t.platform.FileAnswers.push_back(std::nullopt);
  EXPECT_TRUE(ctrlO()) << "back on the page view";
  EXPECT_EQ(w.t.platform.FileDialogs.size(), 3u);
}

// ---------------------------------------------------------------- marking with the mouse

TEST(Marking, ShiftDragTogglesEachLetterOnceAndAgainOnlyAfterLeavingAndReentering) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  // The second word of the first line: letters at 53, 64, 75 and 86, 8 wide, rows 20..30.
  const TLetter l2 = p.L(0, 2), l3 = p.L(0, 3), l4 = p.L(0, 4), l5 = p.L(0, 5);
  ASSERT_EQ(l2.l, 53);
  ASSERT_EQ(l5.l, 86);
  auto x = [&](int bx) { return w.At(bx, 25); };
  w.ShiftDrag({x(55), x(57), x(60),  // into l2, staying there
               x(62),                // the gap
               x(66), x(70),         // l3
               x(73),                // the gap
               x(77), x(80),         // l4
               x(88), x(90),         // l5
               x(84),                // back over the gap
               x(79), x(81),         // l4 again
               x(73),                // the gap
               x(68)});              // l3 again
  EXPECT_TRUE(p.Marked(l2));
  EXPECT_FALSE(p.Marked(l3));
  EXPECT_FALSE(p.Marked(l4));
  EXPECT_TRUE(p.Marked(l5));
  EXPECT_EQ(p.MarkedCount(), 2);
  ExpectMarkingEnabled(w, true);

  // On the page the marked letters' blocks are inverted, nothing else.
  const TBitmap clean = w.f.PageWithoutOverlay();
  TBitmap expected = clean;
  ShowMarkedRegions(expected, w.f.Document().Regions());
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(expected));
  EXPECT_FALSE(w.Bitmap().GetBit(57, 25)) << "inside l2, white on paper, black when inverted";
  EXPECT_TRUE(w.Bitmap().GetBit(68, 25));
  EXPECT_EQ(Pixels(clean), Pixels(p.page.bmp));

  // A drag without Shift marks nothing; the arrow comes back on release.
  w.Press(x(66));
  w.Move(x(77), Qt::LeftButton);
  w.Release(x(77));
  EXPECT_EQ(p.MarkedCount(), 2);
  EXPECT_EQ(w.t.platform.Cursors.back(), Qt::ArrowCursor);
}

// A marking drag does not pan the page under the pointer (else the pointer
// would stay over the first letter); a plain drag still does.
TEST(Marking, AShiftDragDoesNotPanThePage) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  w.Click("Percent400Menu");
  w.View()->SetViewXY(100, 40);
  const int viewX = w.View()->ViewX(), viewY = w.View()->ViewY();
  const TLetter l2 = p.L(0, 2), l4 = p.L(0, 4);
  w.ShiftDrag({w.Centre(l2), w.Centre(p.L(0, 3)), w.Centre(l4)});
  EXPECT_EQ(w.View()->ViewX(), viewX);
  EXPECT_EQ(w.View()->ViewY(), viewY);
  EXPECT_EQ(p.MarkedCount(), 3);
  const QPoint from = w.Centre(l4);
  w.Press(from);
  w.Move(from - QPoint(60, 0), Qt::LeftButton);
  w.Release(from - QPoint(60, 0));
  EXPECT_EQ(w.View()->ViewX(), viewX + 60) << "a plain drag pans";
}

TEST(Marking, ADoubleClickLeavesNoHandCursor) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  const QPoint at = w.Centre(p.L(1, 1));
  w.Press(at);
  EXPECT_EQ(w.t.platform.Cursors.back(), Qt::PointingHandCursor);
  w.Release(at);
  EXPECT_EQ(w.t.platform.Cursors.back(), Qt::ArrowCursor);

  w.Move(at);
  w.Press(at);
  w.Release(at);
  const size_t from = w.t.platform.Cursors.size();
  w.Send(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  ASSERT_TRUE(w.DisplayShown());
  for (size_t i = from; i < w.t.platform.Cursors.size(); ++i)
    EXPECT_NE(w.t.platform.Cursors[i], Qt::PointingHandCursor) << "cursor " << i;
  EXPECT_EQ(w.t.platform.Cursors.back(), Qt::ArrowCursor);
  EXPECT_FALSE(w.f.PseudoText().Marking.JustDoubleClicked) << "the press of the double click took the notice";
}

// ---------------------------------------------------------------- the marks as a whole

TEST(Marking, DeselectAndInvertEnableTheCommandsExactlyWhileMarked) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  const int regions = w.f.Document().Regions().Count();
  ExpectMarkingEnabled(w, false);
  w.ShiftClick(p.L(1, 0));
  ExpectMarkingEnabled(w, true);
  auto pageShowsMarks = [&] {
    TBitmap expected = w.f.PageWithoutOverlay();
    ShowMarkedRegions(expected, w.f.Document().Regions());
    return Pixels(expected) == Pixels(w.Bitmap());
  };
  struct Step {
    const char* command;
    int marked;  // regions marked after it
  };
  for (const Step s : {Step{"ViewInvertSelectMenu", regions - 1}, Step{"ViewInvertSelectMenu", 1},
                       Step{"ViewDeselectMenu", 0}}) {
    SCOPED_TRACE(s.command);
    w.Click(s.command);
    EXPECT_EQ(p.MarkedCount(), s.marked);
    ExpectMarkingEnabled(w, s.marked > 0);
    EXPECT_TRUE(pageShowsMarks());
  }
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(p.page.bmp)) << "no outline wished, no mark: the page as read";

  // A new analysis run brings lists without marks: the commands go off.
  w.ShiftClick(p.L(1, 0));
  ExpectMarkingEnabled(w, true);
  w.Click("TextImageMenu");
  EXPECT_EQ(p.MarkedCount(), 0);
  ExpectMarkingEnabled(w, false);
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(p.page.bmp));

  // Every region marked, then inverted: none is left, the commands go off.
  for (int line = 0; line < 7; ++line)
    for (const TLetter& l : p.page.lines[size_t(line)]) w.ShiftClick(l);
  EXPECT_EQ(p.MarkedCount(), regions);
  w.Click("ViewInvertSelectMenu");
  EXPECT_EQ(p.MarkedCount(), 0);
  ExpectMarkingEnabled(w, false);
}

TEST(Marking, MarkDeleteSaveGivesWhitePixelsAndDisabledMarkingCommands) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  const TLetter a = p.L(0, 0), b = p.L(0, 1), c = p.L(0, 2);
  w.ShiftClick(a);
  w.ShiftClick(c);
  ASSERT_EQ(p.MarkedCount(), 2);
  ASSERT_FALSE(w.Enabled("SaveFileSpeedButton"));
  const int regions = w.f.Document().Regions().Count();
  w.Click("ViewDeleteMarkedMenu");

  EXPECT_EQ(w.f.Document().Regions().Count(), regions - 2);
  EXPECT_EQ(p.RegionAt(a), -1);
  EXPECT_GE(p.RegionAt(b), 0);
  EXPECT_EQ(w.f.Document().Areas().Count(), 2) << "the areas stay";
  EXPECT_TRUE(w.f.Document().TextMode()) << "pseudo-text mode stays";
  EXPECT_TRUE(w.A("TextImageMenu")->isChecked());
  ExpectMarkingEnabled(w, false);
  for (const char* name : {"SaveFileSpeedButton", "SaveFileMenu", "ReloadFileMenu", "ReloadFileSpeedButton"})
    EXPECT_TRUE(w.Enabled(name)) << name;
  const TBitmap clean = w.f.PageWithoutOverlay();
  EXPECT_TRUE(AllWhite(clean, a.l, a.t, a.r, a.b));
  EXPECT_TRUE(AllWhite(clean, c.l, c.t, c.r, c.b));
  EXPECT_FALSE(AllWhite(clean, b.l, b.t, b.r, b.b));

  w.Click("SaveFileSpeedButton");
  EXPECT_TRUE(w.TakeMessages().empty());
  const TBitmap saved = ReadBmp(p.file);
  EXPECT_TRUE(AllWhite(saved, a.l, a.t, a.r, a.b));
  EXPECT_TRUE(AllWhite(saved, c.l, c.t, c.r, c.b));
  EXPECT_EQ(Pixels(saved), Pixels(clean));
  ExpectMarkingEnabled(w, false);
  EXPECT_FALSE(w.Enabled("SaveFileSpeedButton"));
}

// ---------------------------------------------------------------- copies

// Three marked letters on one line, the gap before the third wider than half
// the median letter width: the keys image holds two groups (a word each),
// the file copy one (the line). A document x.tif has the keys image
// x_keys.bmp beside it, a 1-bit BMP with the 40-byte header and the colour
// table black, white.
TEST(Copies, ThreeMarkedRegionsWithAWideSecondGapGiveTwoKeysGroupsAndOneFileGroup) {
  TWordWindow p("x.tif");
  TPseudoWindow& w = p.w;
  const TLetter a = p.L(0, 0), b = p.L(0, 1), c = p.L(0, 2);
  ASSERT_EQ(b.l - a.r, 4);   // half the letter width: the same word
  ASSERT_EQ(c.l - b.r, 15);  // wider: the next word
  auto x = [&](int bx) { return w.At(bx, 25); };
  w.ShiftDrag({x(22), x(29), x(33), x(45), x(56)});
  ASSERT_EQ(p.MarkedCount(), 3);
  ASSERT_FALSE(w.Enabled("ViewShowKeysMenu"));

  w.Click("ViewCopyToKeysMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  const fs::path keys = p.dir / "x_keys.bmp";
  ASSERT_TRUE(fs::exists(keys));
  EXPECT_EQ(w.f.Document().KeysFileName(), keys.string());
  EXPECT_TRUE(w.Enabled("ViewShowKeysMenu"));
  {
    std::ifstream in(keys, std::ios::binary);
    std::vector<uint8_t> h(62);
    in.read(reinterpret_cast<char*>(h.data()), 62);
    auto u32 = [&](int o) { return uint32_t(h[o]) | uint32_t(h[o + 1]) << 8 | uint32_t(h[o + 2]) << 16 | uint32_t(h[o + 3]) << 24; };
    EXPECT_EQ(h[0], 'B');
    EXPECT_EQ(h[1], 'M');
    EXPECT_EQ(u32(14), 40u) << "information header";
    EXPECT_EQ(h[28] | h[29] << 8, 1) << "bits per pixel";
    EXPECT_EQ(u32(30), 0u) << "uncompressed";
    EXPECT_EQ(u32(54), 0x000000u) << "black first";
    EXPECT_EQ(u32(58), 0xFFFFFFu) << "then white";
  }
  const TBitmap words = ReadBmp(keys);
  ASSERT_EQ(words.PixelFormat(), TPixelFormat::pf1bit);
  // a and b side by side, c one line step (trunc(11 * 2.1) = 23) lower.
  ASSERT_EQ(words.Width(), b.r - a.l + 1);
  ASSERT_EQ(words.Height(), 23 + 11);
  ExpectLetterAt(words, 0, 0, p.page.bmp, a);
  ExpectLetterAt(words, b.l - a.l, 0, p.page.bmp, b);
  ExpectLetterAt(words, 0, 23, p.page.bmp, c);

  const fs::path line = p.dir / "line.bmp";
  w.t.platform.FileAnswers.push_back(QString::fromStdString(line.string()));
  w.Click("ViewCopyToFileMenu");
  const TBitmap one = ReadBmp(line);
  ASSERT_EQ(one.Width(), c.r - a.l + 1);
  ASSERT_EQ(one.Height(), 11);
  for (int y = 0; y < 11; ++y)
    for (int x0 = 0; x0 < one.Width(); ++x0) ASSERT_EQ(one.GetBit(x0, y), p.page.bmp.GetBit(a.l + x0, a.t + y));

  // Cancelling the dialog writes nothing; the marks and the overlay stay.
  const std::vector<uint8_t> before = Pixels(w.Bitmap());
  w.t.platform.FileAnswers.push_back(std::nullopt);
  w.Click("ViewCopyToFileMenu");
  EXPECT_EQ(Pixels(w.Bitmap()), before);
  EXPECT_EQ(p.MarkedCount(), 3);
  EXPECT_FALSE(w.Keys()->isVisible());
  EXPECT_FALSE(w.Keys()->isEnabled());
}

TEST(Copies, CopyToKeysTwiceKeepsOnlyTheSecondMarking) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  w.ShiftDrag({w.Centre(p.L(0, 0)), w.Centre(p.L(0, 1)), w.Centre(p.L(0, 2))});
  w.Click("ViewCopyToKeysMenu");
  const fs::path keys = p.dir / "page_keys.bmp";
  ASSERT_EQ(ReadBmp(keys).Height(), 34);
  w.Click("ViewDeselectMenu");
  const TLetter d = p.L(1, 0);
  w.ShiftClick(d);
  w.Click("ViewCopyToKeysMenu");
  const TBitmap second = ReadBmp(keys);
  // One letter: 8 x 11 on the 10 x 10 start, grown to 10 x 11.
  ASSERT_EQ(second.Width(), 10);
  ASSERT_EQ(second.Height(), 11);
  ExpectLetterAt(second, 0, 0, p.page.bmp, d);
  EXPECT_TRUE(AllWhite(second, 8, 0, 9, 10));
}

TEST(Copies, ATwentyFourBitDocumentGetsATwentyFourBitKeysImage) {
  TPseudoWindow w;
  const fs::path dir = testsupport::TempDir("pseudowin");
  const wordpage::TWordPage colour = wordpage::MakeWordPage(TPixelFormat::pf24bit);
  WriteBmp(dir / "colour.bmp", colour.bmp, 24);
  w.ShowWithViewWidth(600);
  w.Open(dir / "colour.bmp");
  w.Click("TextImageMenu");
  w.ShiftClick(colour.lines[0][0]);
  w.Click("ViewCopyToKeysMenu");
  const TBitmap keys = ReadBmp(dir / "colour_keys.bmp");
  ASSERT_EQ(keys.PixelFormat(), TPixelFormat::pf24bit);
  ExpectLetterAt(keys, 0, 0, colour.bmp, colour.lines[0][0]);
}

// ---------------------------------------------------------------- the keys view

TEST(KeysView, ShowsTheKeysImageInPlaceOfThePageAndComesBack) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  w.ShiftDrag({w.Centre(p.L(0, 0)), w.Centre(p.L(0, 1)), w.Centre(p.L(0, 2))});
  w.Click("ViewCopyToKeysMenu");
  const TBitmap keys = ReadBmp(p.dir / "page_keys.bmp");
  const std::vector<uint8_t> page = Pixels(w.Bitmap());

  w.Click("ViewShowKeysMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_TRUE(w.Keys()->isVisible());
  EXPECT_FALSE(w.View()->isVisible());
  EXPECT_EQ(Pixels(w.Keys()->Bitmap()), Pixels(keys));
  EXPECT_EQ(w.Keys()->size(), QSize(keys.Width(), keys.Height()));
  EXPECT_EQ(w.Box()->HorzRange(), keys.Width());
  EXPECT_EQ(w.Box()->VertRange(), keys.Height());
  EXPECT_TRUE(w.f.BandShown(bnKeys));
  EXPECT_FALSE(w.f.BandShown(bnFile));
  for (const char* m : {"FileMainMenu", "ViewEditMainMenu", "ViewMainMenu", "DocumentMainMenu", "OptionsMainMenu"})
    EXPECT_FALSE(w.A(m)->isVisible()) << m;
  EXPECT_FALSE(w.A("TextEditMainMenu")->isVisible());

  w.Click("SpeedButton1");
  EXPECT_FALSE(w.Keys()->isVisible());
  EXPECT_TRUE(w.View()->isVisible());
  EXPECT_FALSE(w.f.BandShown(bnKeys));
  EXPECT_TRUE(w.f.BandShown(bnFile));
  EXPECT_TRUE(w.A("ViewMainMenu")->isVisible());
  EXPECT_EQ(w.Box()->HorzRange(), 0);
  EXPECT_EQ(Pixels(w.Bitmap()), page);
}

// A keys image that does not read, or is gone, gives a message and leaves the
// page view as it was; a file that is gone also disables the command.
TEST(KeysView, AKeysFileThatIsGoneOrUnreadableGivesAMessage) {
  TWordWindow p;
  TPseudoWindow& w = p.w;
  w.ShiftClick(p.L(0, 0));
  w.Click("ViewCopyToKeysMenu");
  const fs::path keys = p.dir / "page_keys.bmp";
  struct Case {
    const char* what;
    bool remove;
  };
  for (const Case c : {Case{"unreadable", false}, Case{"gone", true}}) {
    SCOPED_TRACE(c.what);
    if (c.remove) fs::remove(keys);
    else std::ofstream(keys, std::ios::binary | std::ios::trunc) << "BM not a bitmap";
    w.Click("ViewShowKeysMenu");
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].Text.contains(QStringLiteral("page_keys.bmp"))) << messages[0].Text.toStdString();
    EXPECT_TRUE(w.View()->isVisible());
    EXPECT_FALSE(w.Keys()->isVisible());
    EXPECT_TRUE(w.f.BandShown(bnFile));
    EXPECT_FALSE(w.f.BandShown(bnKeys));
    EXPECT_TRUE(w.A("FileMainMenu")->isVisible());
    EXPECT_EQ(w.Enabled("ViewShowKeysMenu"), !c.remove);
  }
}
