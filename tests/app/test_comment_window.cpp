// Comments through the main window: comment mode's menus, bands and clean
// page, the preview at the clicked point and at other zooms, typing by key
// events and an input method, the font and colour dialogs, storing into the
// page and leaving without storing; and the window and pagorin-cli comment
// burning the same pixels.
#include <QInputMethodEvent>
#include <QMenuBar>

#include "EditWindowSupport.h"
#include "pseudotext/Overlay.h"
#include "textpaint/CommentPainter.h"
#include "view/PictureImage.h"
#include "view/ViewRender.h"

using namespace doctest;
using namespace edittest;
namespace fs = std::filesystem;

namespace {

constexpr TActionId kViewItems[] = {
    TActionId::TFHeightPopupMenu, TActionId::TFWidthPopUpMenu,   TActionId::FTScreenPopUpMenu,
    TActionId::RealSizePopupMenu, TActionId::TextViewPopupMenu,  TActionId::AreaDeletePopupMenu,
    TActionId::DividerPopupMenu1, TActionId::ClearAreaPopupMenu, TActionId::CompressPopupMenu,
    TActionId::FileMainMenu,      TActionId::ViewMainMenu,       TActionId::DocumentMainMenu,
    TActionId::OptionsMainMenu,   TActionId::ViewEditMainMenu};
constexpr TActionId kCommentItems[] = {TActionId::RetToViewPopupMenu, TActionId::SelComFontPopupMenu,
                                       TActionId::StoreComPopupMenu};

struct TCommentWindow : TDocWindow {
  fs::path dir;
  TBitmap original;

  void OpenPage(const std::string& tag, const TBitmap& page, int bpp) {
    dir = testsupport::TempDir(tag);
    original = page;
    WriteBmp(dir / "page.bmp", page, bpp);
    ShowWithViewWidth(800, 600);
    Open(dir / "page.bmp");
    ASSERT_TRUE(TakeMessages().empty());
  }
  void OpenLetters(const std::string& tag, const TLetterPage& lp) {
    dir = testsupport::TempDir(tag);
    original = lp.Page;
    WriteLetterPage(dir / "page.bmp", lp);
    ShowWithViewWidth(800, 600);
    Open(dir / "page.bmp");
  }
  TCommentEditor& Editor() { return f.PseudoText().Comment.Editor; }
  TPictureImage& Preview() { return *Part<TPictureImage>(f, "CommentImage"); }
  // "Ввести комментарий" at a bitmap point, at the given zoom.
  void StartAt(int32_t x, int32_t y, const char* zoomItem = "Percent100Menu") {
    Click(zoomItem);
    RightClickAt(f, x, y);
    Click("InsertCommentPopUpMenu");
  }
  void KeyTo(Qt::Key key, const QString& text, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&f, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(&f, &release);
  }
  // Characters as a keyboard gives them, one key each.
  void TypeKeys(const std::u32string& text) {
    for (char32_t c : text) KeyTo(Qt::Key_A, CommentQString(std::u32string(1, c)));
  }
  void Commit(const QString& text) {
    QInputMethodEvent e(QString(), {});
    e.setCommitString(text);
    QApplication::sendEvent(&f, &e);
  }
  std::vector<std::u32string> Lines() {
    std::vector<std::u32string> v;
    for (int32_t i = 0; i < Editor().LineCount(); ++i) v.push_back(Editor().Line(i));
    return v;
  }
  // The original page with the lines burned as the editor plans them.
  TBitmap Expected(int32_t x, int32_t y, const std::vector<std::u32string>& lines, const TCommentFont& font = {}) {
    TBitmap page = original;
    TCommentBurn burn;
    burn.Font = font;
    burn.LineHeight = CommentLineHeight(font.Points);
    for (size_t k = 0; k < lines.size(); ++k) burn.Lines.push_back({x, y + int32_t(k) * burn.LineHeight, lines[k]});
    BurnComment(page, burn);
    return page;
  }
};

TBitmap WhitePage(int32_t w, int32_t h, TPixelFormat fmt) {
  TBitmap b(w, h, fmt);
  if (fmt == TPixelFormat::pf1bit)
    b.Fill1(true);
  else
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b.SetRGB(x, y, CreateRGB(255, 255, 255));
  return b;
}

bool Caret(const TRGB& c) { return c.r == 0 && c.g == 0 && c.b == 255; }
bool Dark(const TRGB& c) { return int(c.r) + c.g + c.b < 3 * 128 && !Caret(c); }

// First row with a dark pixel (not the caret's blue) in rows [y0, y1) and columns [x0, x1); -1 when none.
int32_t FirstInkRow(const TBitmap& b, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x)
      if (Dark(b.Pixel(x, y))) return y;
  return -1;
}

}  // namespace

TEST(CommentWindow, CommentModeSwitchesMenusAndBandsAndKeepsThePageClean) {
  for (const char* leave : {"CommentAbortSpeedButton", "RetToViewPopupMenu"}) {
    SCOPED_TRACE(leave);
    TCommentWindow w;
    w.OpenLetters("comment_mode", LetterPage(400, 300, {{50, 40, 149, 100}, {200, 120, 299, 200}}));
    ASSERT_TRUE(w.f.Document().TextMode());
    w.Click("ShowRegionsMenu");
    w.Click("ShowAreasMenu");
    const TBitmap withOverlay = w.Bitmap();
    ASSERT_NE(Pixels(withOverlay), Pixels(w.original));
    ASSERT_TRUE(w.f.BandShown(bnFile) && w.f.BandShown(bnView) && !w.f.BandShown(bnWork));

    w.StartAt(30, 20);
    ASSERT_TRUE(w.Editor().ModeActive());
    ASSERT_TRUE(w.Editor().Typing());
    for (const TActionId id : kViewItems) EXPECT_FALSE(w.f.Action(id)->isVisible()) << ActionName(id);
    for (const TActionId id : kCommentItems) EXPECT_TRUE(w.f.Action(id)->isVisible()) << ActionName(id);
    EXPECT_TRUE(w.A("InsertCommentPopUpMenu")->isVisible());
    EXPECT_TRUE(w.A("HelpMainMenu")->isVisible());
    EXPECT_FALSE(w.f.BandShown(bnFile) || w.f.BandShown(bnView) || w.f.BandShown(bnWork));
    EXPECT_TRUE(w.f.BandShown(bnComment) && w.f.BandShown(bnFont));
    // The overlay is off the page for the whole mode.
    EXPECT_EQ(Pixels(w.Bitmap()), Pixels(w.original));
    EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(w.original));
    // The preview lies over the clicked point: 6 x 12 at 100 %.
    EXPECT_TRUE(w.Preview().isVisible());
    EXPECT_EQ(w.Preview().pos(), View(w.f).pos() + WidgetPoint(w.f, 30, 20));
    EXPECT_EQ(w.Preview().size(), QSize(6, 12));

    // A double-click in comment mode opens no display on the clean page.
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(WidgetPoint(w.f, 60, 50)),
                    View(w.f).mapToGlobal(QPointF(WidgetPoint(w.f, 60, 50))), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&View(w.f), &dbl);
    EXPECT_TRUE(w.TakeMessages().empty());
    EXPECT_TRUE(View(w.f).isVisible());

    // Typed and not stored: leaving discards it.
    w.TypeKeys(U"Черновик");
    w.Click(leave);
    EXPECT_FALSE(w.Editor().ModeActive() || w.Editor().Typing());
    EXPECT_FALSE(w.Preview().isVisible());
    for (const TActionId id : kViewItems) EXPECT_TRUE(w.f.Action(id)->isVisible()) << ActionName(id);
    for (const TActionId id : kCommentItems) EXPECT_FALSE(w.f.Action(id)->isVisible()) << ActionName(id);
    EXPECT_TRUE(w.f.BandShown(bnFile) && w.f.BandShown(bnView) && !w.f.BandShown(bnWork));
    EXPECT_FALSE(w.f.BandShown(bnComment) || w.f.BandShown(bnFont));
    EXPECT_EQ(Pixels(w.Bitmap()), Pixels(withOverlay));
    EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(w.original));
    EXPECT_FALSE(w.Enabled("SaveFileSpeedButton"));
    EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
    // Keys do nothing outside typing.
    w.TypeKeys(U"x");
    EXPECT_TRUE(w.Editor().Line(0).empty());
  }
}

TEST(CommentWindow, KeysAndAnInputMethodTypeUnicodeAndStoringBurnsExactlyTheLinesInUse) {
  TCommentWindow w;
  w.OpenPage("comment_type", WhitePage(300, 200, TPixelFormat::pf1bit), 1);
  w.StartAt(40, 50);
  // The window takes the input method while typing.
  EXPECT_TRUE(w.f.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(w.f.inputMethodQuery(Qt::ImEnabled).toBool());

  w.TypeKeys(U"Жы1");
  w.KeyTo(Qt::Key_Return, QStringLiteral("\r"));
  w.TypeKeys(U"ab");
  w.KeyTo(Qt::Key_Up, QString());
  w.TypeKeys(U"!");
  EXPECT_EQ(w.Lines(), (std::vector<std::u32string>{U"Жы1!", U"ab"}));
  w.KeyTo(Qt::Key_Down, QString());
  w.Commit(QStringLiteral("мир"));
  // Commands, not characters.
  w.KeyTo(Qt::Key_X, QStringLiteral("x"), Qt::ControlModifier);
  w.KeyTo(Qt::Key_F, QStringLiteral("f"), Qt::AltModifier);
  w.KeyTo(Qt::Key_Tab, QStringLiteral("\t"));
  // Enter, then Backspace on the new empty line: it stays; Down on the last line does nothing.
  w.KeyTo(Qt::Key_Enter, QStringLiteral("\r"));
  w.KeyTo(Qt::Key_Backspace, QStringLiteral("\b"));
  w.KeyTo(Qt::Key_Down, QString());
  w.TypeKeys(U"ё");
  const std::vector<std::u32string> lines{U"Жы1!", U"abмир", U"ё"};
  ASSERT_EQ(w.Lines(), lines);
  EXPECT_EQ(w.Editor().CurrentLine(), 2);
  // The preview: three lines of 12 pixels, as wide as the widest line needs.
  EXPECT_EQ(w.Preview().Bitmap().Height(), 36);
  EXPECT_EQ(w.Preview().Bitmap().Width(), w.Editor().Width());
  EXPECT_EQ(w.Preview().size(), QSize(w.Editor().Width(), 36));

  w.Click("CommentReturnSpeedButton");
  EXPECT_TRUE(w.Editor().ModeActive());
  EXPECT_FALSE(w.Editor().Typing());
  EXPECT_FALSE(w.Preview().isVisible());
  EXPECT_FALSE(w.f.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(w.f.BandShown(bnComment));
  EXPECT_TRUE(w.Enabled("SaveFileSpeedButton") && w.Enabled("SaveFileMenu") && w.Enabled("ReloadFileMenu") &&
              w.Enabled("ReloadFileSpeedButton"));
  const TBitmap expected = w.Expected(40, 50, lines);
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(expected));
  // Ink only below and right of the clicked point, within the three lines.
  for (int32_t y = 0; y < 200; ++y)
    for (int32_t x = 0; x < 300; ++x)
      if (!w.Bitmap().GetBit(x, y)) {
        ASSERT_TRUE(x >= 40 && y >= 50 && y < 50 + 36) << x << "," << y;
      }
  // The view shows the burned text at once.
  const QImage shown = View(w.f).grab().toImage();
  const QPoint at = WidgetPoint(w.f, 40, 50);
  bool ink = false;
  for (int y = at.y(); y < at.y() + 36; ++y)
    for (int x = at.x(); x < at.x() + 60; ++x) ink = ink || qGray(shown.pixel(x, y)) < 128;
  EXPECT_TRUE(ink);

  // Storing again without a new comment does nothing.
  const TBitmap stored = w.Bitmap();
  w.Click("StoreComPopupMenu");
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(stored));
}

// At 100 % and at 50 %: the preview control in view pixels, its page-pixel
// bitmap drawn into it as the view draws the page; 8 points give 12-pixel
// lines in the page (6 view pixels at 50 %); what is burned is what was
// previewed: the view shows the burned page there exactly as the preview was.
TEST(CommentWindow, EightPointLinesAreTwelvePixelsApartAndTheBurnIsThePreview) {
  std::vector<uint8_t> burned[2];
  const char* zooms[] = {"Percent100Menu", "Percent50Menu"};
  for (int z = 0; z < 2; ++z) {
    SCOPED_TRACE(zooms[z]);
    TCommentWindow w;
    w.OpenPage("comment_lines", WhitePage(400, 300, TPixelFormat::pf1bit), 1);
    w.StartAt(100, 80, zooms[z]);
    ASSERT_EQ(View(w.f).Zoom(), z ? 50 : 100);
    const int32_t f = z ? 2 : 1;  // page pixels per view pixel
    EXPECT_EQ(w.Editor().Scale(), double(f));
    w.TypeKeys(U"ЖЖ");
    w.KeyTo(Qt::Key_Return, QStringLiteral("\r"));
    w.TypeKeys(U"ЖЖ");
    const TBitmap preview = w.Preview().Bitmap();
    ASSERT_EQ(preview.Height(), 24 / f);
    ASSERT_EQ(preview.Width(), w.Editor().Width() / f);
    EXPECT_EQ(w.Preview().size(), QSize(preview.Width(), preview.Height()));
    const int32_t top0 = FirstInkRow(preview, 0, 0, preview.Width(), 12 / f);
    const int32_t top1 = FirstInkRow(preview, 0, 12 / f, preview.Width(), 24 / f);
    ASSERT_GE(top0, 0);
    EXPECT_EQ(top1 - top0, 12 / f);

    w.Click("CommentReturnSpeedButton");
    const TBitmap& page = w.Bitmap();
    const int32_t pageTop0 = FirstInkRow(page, 100, 80, 400, 92), pageTop1 = FirstInkRow(page, 100, 92, 400, 104);
    ASSERT_GE(pageTop0, 80);
    EXPECT_EQ(pageTop1 - pageTop0, 12);
    // The view's pixels of the burned page where the preview lay, pixel for
    // pixel the preview's, but for its caret (blue, not burned) and its last
    // column (a block one pixel wider when the preview's width is odd).
    const TViewLayout& l = View(w.f).Layout();
    const TViewRect r{100 / f, 80 / f, 100 / f + preview.Width(), 80 / f + preview.Height()};
    std::vector<uint32_t> shown(size_t(r.Width()) * size_t(r.Height()));
    RenderZoomed(page, l.ZoomedWidth, l.ZoomedHeight, r, shown.data(), size_t(r.Width()));
    for (int32_t y = 0; y < preview.Height(); ++y)
      for (int32_t x = 0; x + 1 < preview.Width(); ++x) {
        const TRGB c = preview.Pixel(x, y);
        if (Caret(c)) continue;
        const uint32_t v = shown[size_t(y) * size_t(r.Width()) + size_t(x)];
        ASSERT_EQ(std::make_tuple(int(c.r), int(c.g), int(c.b)),
                  std::make_tuple(int((v >> 16) & 0xFF), int((v >> 8) & 0xFF), int(v & 0xFF)))
            << x << "," << y;
      }
    burned[z] = Pixels(page);
  }
  EXPECT_EQ(burned[0], burned[1]);
}

TEST(CommentWindow, ARightClickOffThePageStartsNothing) {
  TCommentWindow w;
  // Before a document is open the view holds only its blank start-up bitmap.
  w.ShowWithViewWidth(800, 600);
  RightClickWidget(w.f, QPoint(50, 50));
  w.Click("InsertCommentPopUpMenu");
  EXPECT_FALSE(w.Editor().ModeActive());
  w.OpenPage("comment_off", WhitePage(300, 300, TPixelFormat::pf1bit), 1);
  // Fitted into the view, the page has grey margins around it.
  ASSERT_GT(View(w.f).Layout().OffsetX, 10);
  for (const QPoint p : {QPoint(3, 3), QPoint(View(w.f).Layout().OffsetX + View(w.f).Layout().DrawnWidth + 5, 20)}) {
    RightClickWidget(w.f, p);
    w.Click("InsertCommentPopUpMenu");
    EXPECT_FALSE(w.Editor().ModeActive());
    EXPECT_FALSE(w.Preview().isVisible());
    EXPECT_TRUE(w.f.BandShown(bnFile));
    EXPECT_TRUE(w.A("FileMainMenu")->isVisible());
  }
  // A comment started on the page moves to a new point when started again.
  w.StartAt(10, 10);
  w.TypeKeys(U"abc");
  RightClickAt(w.f, 50, 40);
  w.Click("InsertCommentPopUpMenu");
  EXPECT_EQ(w.Editor().X(), 50);
  EXPECT_EQ(w.Editor().Y(), 40);
  EXPECT_TRUE(w.Editor().Line(0).empty());
  EXPECT_EQ(w.Preview().pos(), View(w.f).pos() + WidgetPoint(w.f, 50, 40));
}

TEST(CommentWindow, TheFontAndColourDialogsChooseTheCommentFont) {
  TCommentWindow w;
  w.OpenPage("comment_font", WhitePage(300, 200, TPixelFormat::pf24bit), 24);
  w.StartAt(20, 30);
  // Cancelled: nothing changes, no colour is asked.
  w.Click("SelectFontSpeedButton");
  ASSERT_EQ(w.t.platform.FontDialogs.size(), 1u);
  EXPECT_EQ(w.t.platform.FontDialogs[0].family(), "DejaVu Sans");
  EXPECT_EQ(w.t.platform.FontDialogs[0].pointSizeF(), 8.0);
  EXPECT_TRUE(w.t.platform.ColorDialogs.empty());
  EXPECT_EQ(w.Editor().LineHeight(), 12);

  QFont serif(QStringLiteral("DejaVu Serif"), 12);
  serif.setBold(true);
  w.t.platform.FontAnswers.push_back(serif);
  w.t.platform.ColorAnswers.push_back(QColor(200, 0, 0));
  w.Click("SelComFontPopupMenu");
  ASSERT_EQ(w.t.platform.ColorDialogs.size(), 1u);
  EXPECT_EQ(w.t.platform.ColorDialogs[0], QColor(0, 0, 0));
  EXPECT_EQ(w.Editor().Font().Family, "DejaVu Serif");
  EXPECT_EQ(w.Editor().Font().Points, 12.0);
  EXPECT_TRUE(w.Editor().Font().Bold);
  EXPECT_FALSE(w.Editor().Font().Italic);
  EXPECT_EQ(w.Editor().Font().Color, 0x0000C8u);
  EXPECT_EQ(w.Editor().LineHeight(), 18);
  w.TypeKeys(U"Жук");
  w.KeyTo(Qt::Key_Return, QStringLiteral("\r"));
  w.TypeKeys(U"Ёж");
  EXPECT_EQ(w.Preview().Bitmap().Height(), 36);
  w.Click("CommentReturnSpeedButton");
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(w.Expected(20, 30, {U"Жук", U"Ёж"}, w.Editor().Font())));
  bool red = false;
  for (int32_t y = 30; y < 66; ++y)
    for (int32_t x = 20; x < 100; ++x) {
      const TRGB c = w.Bitmap().Pixel(x, y);
      red = red || (c.r > 150 && c.g < 60 && c.b < 60);
    }
  EXPECT_TRUE(red);
  // The next dialog starts from the chosen font and colour.
  w.Click("SelectFontSpeedButton");
  EXPECT_EQ(w.t.platform.FontDialogs.back().family(), "DejaVu Serif");
  EXPECT_TRUE(w.t.platform.FontDialogs.back().bold());
}

TEST(CommentWindow, OnAOneBitPageNoColourIsAskedAndTheTextIsBlackAndWhite) {
  TCommentWindow w;
  w.OpenPage("comment_mono", WhitePage(300, 200, TPixelFormat::pf1bit), 1);
  w.StartAt(20, 30);
  w.t.platform.FontAnswers.push_back(QFont(QStringLiteral("DejaVu Sans"), 20));
  w.Click("SelectFontSpeedButton");
  EXPECT_TRUE(w.t.platform.ColorDialogs.empty());
  w.TypeKeys(U"Щит");
  // The preview shows what a 1-bit page burns: black, white and the caret.
  const TBitmap& preview = w.Preview().Bitmap();
  for (int32_t y = 0; y < preview.Height(); ++y)
    for (int32_t x = 0; x < preview.Width(); ++x) {
      const TRGB c = preview.Pixel(x, y);
      const bool bw = (c.r == c.g && c.g == c.b && (c.r == 0 || c.r == 255));
      ASSERT_TRUE(bw || (c.r == 0 && c.g == 0 && c.b == 255)) << x << "," << y;
    }
  w.Click("CommentReturnSpeedButton");
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(w.Expected(20, 30, {U"Щит"}, w.Editor().Font())));
  EXPECT_GE(FirstInkRow(w.Bitmap(), 20, 30, 300, 60), 30);
}

// Two Cyrillic lines stamped by the window and by the tool, on a 1-bit page
// with the default font and on a 24-bit page with a chosen font and colour.
TEST(CommentWindow, TheWindowAndTheToolBurnTheSamePixels) {
  const struct {
    const char* name;
    int bpp;
    const char* fontArgs;
  } cases[] = {{"1-bit, default font", 1, ""},
               {"24-bit, serif bold red", 24, " --font 'DejaVu Serif,12,bold' --color '#C80000'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCommentWindow w;
    const TBitmap page =
        c.bpp == 1 ? LetterPage(400, 300, {{20, 20, 380, 280}}).Page : Page(400, 300, TPixelFormat::pf24bit, 3);
    w.OpenPage("comment_same", page, c.bpp);
    w.StartAt(60, 70);
    if (c.bpp == 24) {
      QFont serif(QStringLiteral("DejaVu Serif"), 12);
      serif.setBold(true);
      w.t.platform.FontAnswers.push_back(serif);
      w.t.platform.ColorAnswers.push_back(QColor(200, 0, 0));
      w.Click("SelectFontSpeedButton");
    }
    w.TypeKeys(U"Получено 24.12.2026");
    w.KeyTo(Qt::Key_Return, QStringLiteral("\r"));
    w.Commit(QStringLiteral("Иванов И. И."));
    w.Click("CommentReturnSpeedButton");
    w.Click("CommentAbortSpeedButton");
    w.SaveAs(w.dir / "window.bmp");
    ASSERT_TRUE(w.TakeMessages().empty());

    const auto run = testsupport::RunCli("comment '" + (w.dir / "page.bmp").string() +
                                         "' --at 60,70 --line 'Получено 24.12.2026' --line 'Иванов И. И.'" +
                                         c.fontArgs + " -o '" + (w.dir / "tool.bmp").string() + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    EXPECT_TRUE(run.err.empty()) << run.err;
    TBitmap byWindow, byTool;
    ReadParams(w.dir / "window.bmp", &byWindow);
    ReadParams(w.dir / "tool.bmp", &byTool);
    ASSERT_EQ(byTool.Width(), byWindow.Width());
    EXPECT_EQ(Pixels(byTool), Pixels(byWindow));
    EXPECT_NE(Pixels(byWindow), Pixels(w.original));
  }
}

// Keys as the window system delivers them: to the focus widget, shortcuts
// first. While typing the window has the focus; the hidden menus take their
// shortcuts with them, so Ctrl+O opens nothing in comment mode.
TEST(CommentWindow, WhileTypingTheWindowHasTheKeysAndHiddenMenusNoShortcuts) {
  TCommentWindow w;
  w.OpenPage("comment_focus", WhitePage(200, 150, TPixelFormat::pf1bit), 1);
  w.f.activateWindow();
  for (int i = 0; i < 50 && !w.f.isActiveWindow(); ++i) QApplication::processEvents();
  ASSERT_TRUE(w.f.isActiveWindow());
  auto toFocus = [&](Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &w.f;
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
  };
  toFocus(Qt::Key_O, Qt::ControlModifier, QString());
  ASSERT_EQ(w.t.platform.FileDialogs.size(), 2u);  // the shortcut works outside comment mode

  w.StartAt(10, 10);
  EXPECT_EQ(QApplication::focusWidget(), &w.f);
  toFocus(Qt::Key_O, Qt::ControlModifier, QString());
  EXPECT_EQ(w.t.platform.FileDialogs.size(), 2u);
  toFocus(Qt::Key_A, Qt::NoModifier, QStringLiteral("Я"));
  EXPECT_EQ(w.Editor().Line(0), U"Я");
}

TEST(CommentWindow, TheInputMethodsCursorIsTheCaret) {
  TCommentWindow w;
  w.OpenPage("comment_caret", WhitePage(300, 200, TPixelFormat::pf1bit), 1);
  w.StartAt(40, 50);
  w.TypeKeys(U"abc");
  w.KeyTo(Qt::Key_Return, QStringLiteral("\r"));
  w.TypeKeys(U"Жж");
  const QRect caret = w.f.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  // The caret's blue bar in the preview, in window coordinates.
  const TBitmap& preview = w.Preview().Bitmap();
  int32_t left = -1, top = -1;
  for (int32_t y = 0; y < preview.Height() && left < 0; ++y)
    for (int32_t x = 0; x < preview.Width(); ++x)
      if (Caret(preview.Pixel(x, y))) {
        left = x, top = y;
        break;
      }
  ASSERT_GE(left, 0);
  const QPoint bar = w.Preview().mapTo(&w.f, QPoint(left, top - 1));
  EXPECT_EQ(caret.topLeft(), bar);
  EXPECT_EQ(caret.height(), 12);
  w.Click("CommentReturnSpeedButton");
  EXPECT_FALSE(w.f.inputMethodQuery(Qt::ImEnabled).toBool());
}

// At a very high zoom the zoomed preview would pass what memory holds (the
// change was refused with "Image too large"): only its part over the page
// view is drawn, from the comment's point to the edges of the view's client
// area (its scroll bars stay in sight), and it follows the view when it
// scrolls.
TEST(CommentWindow, AtAVeryHighZoomOnlyThePartInSightIsDrawn) {
  TCommentWindow w;
  w.OpenPage("comment_high_zoom", WhitePage(300, 200, TPixelFormat::pf1bit), 1);
  w.TypeZoom(QStringLiteral("400000"));
  const double zoom = View(w.f).Zoom();
  ASSERT_GE(zoom, 100000);
  // The comment's point a little inside the view's top left corner.
  View(w.f).SetViewXY(int32_t(40 * zoom / 100) - 30, int32_t(50 * zoom / 100) - 20);
  RightClickAt(w.f, 40, 50);
  w.Click("InsertCommentPopUpMenu");
  w.TypeKeys(U"Жж");
  EXPECT_TRUE(w.TakeMessages().empty());
  ASSERT_TRUE(w.Editor().Typing());
  EXPECT_TRUE(w.f.BandShown(bnComment));
  EXPECT_FALSE(w.f.BandShown(bnFile));
  auto inSight = [&] {
    // The view's client area, left of and above its scroll bars.
    const QRect view(View(w.f).pos(), QSize(View(w.f).Layout().ClientWidth(), View(w.f).Layout().ClientHeight()));
    ASSERT_LT(view.width(), View(w.f).width());  // both bars are shown at this zoom
    const QRect shown = w.Preview().geometry();
    EXPECT_TRUE(w.Preview().isVisible());
    EXPECT_TRUE(view.contains(shown)) << shown.x() << "," << shown.y() << " " << shown.width() << "x"
                                      << shown.height();
    EXPECT_EQ(shown.right(), view.right());
    EXPECT_EQ(shown.bottom(), view.bottom());
    EXPECT_EQ(w.Preview().Bitmap().Width(), shown.width());
    EXPECT_EQ(w.Preview().Bitmap().Height(), shown.height());
  };
  inSight();
  EXPECT_EQ(w.Preview().pos(), View(w.f).pos() + QPoint(30, 20));
  // Scrolled: the part in sight is drawn again.
  View(w.f).SetViewXY(int32_t(40 * zoom / 100) + 50, int32_t(50 * zoom / 100) + 10);
  inSight();
  EXPECT_EQ(w.Preview().pos(), View(w.f).pos());
  w.TypeKeys(U"a");
  EXPECT_TRUE(w.TakeMessages().empty());
  w.Click("CommentReturnSpeedButton");
  EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(w.Expected(40, 50, {U"Жжa"})));
}
