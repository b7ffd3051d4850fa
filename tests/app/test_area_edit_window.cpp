// "Очистить область", "Удалить область" and "Сжать поля" through the main
// window: the area under the right click, the page and its lists cut
// together, text mode and marks kept, the document changed through Save
// and Reload only, the view mode applied again, the overlay drawn for the
// edited lists; and the window and pagorin-cli edit giving the same page.
#include <fstream>
#include <iterator>

#include "EditWindowSupport.h"
#include "pseudotext/AreaEdit.h"
#include "pseudotext/Overlay.h"
#include "view/PictureImage.h"

using namespace doctest;
using namespace edittest;
namespace fs = std::filesystem;

namespace {

struct TEditWindow : TDocWindow {
  TLetterPage lp;
  fs::path file;

  // Opens the page with its lists: text mode on, the areas known.
  void OpenLetters(const std::string& tag, const TLetterPage& page) {
    lp = page;
    file = testsupport::TempDir(tag) / "page.bmp";
    WriteLetterPage(file, lp);
    ShowWithViewWidth(800, 600);
    Open(file);
    ASSERT_TRUE(f.Document().TextMode());
    ASSERT_EQ(f.Document().Areas().Count(), lp.Areas.Count());
  }
  // The popup item at a bitmap point, at 100 % so that the point is exact.
  void PopupAt(const char* item, int32_t x, int32_t y) {
    if (View(f).Zoom() != 100) Click("RealSizeSpeedButton");
    RightClickAt(f, x, y);
    Click(item);
  }
  bool ChangedThroughSaveAndReload() const {
    return Enabled("SaveFileSpeedButton") && Enabled("SaveFileMenu") && Enabled("ReloadFileMenu") &&
           Enabled("ReloadFileSpeedButton") && f.Document().HasUnsavedChanges();
  }
};

std::vector<uint8_t> FileBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool SameRects(const TAreaList& a, const TAreaList& b) {
  if (a.Count() != b.Count()) return false;
  for (int32_t i = 0; i < a.Count(); ++i)
    if (a[i].Left != b[i].Left || a[i].Top != b[i].Top || a[i].Right != b[i].Right || a[i].Bottom != b[i].Bottom)
      return false;
  return true;
}

}  // namespace

TEST(AreaEditWindow, DeletingTheOnlyAreaCutsItsColumnsAndRowsAndKeepsTextMode) {
  TEditWindow w;
  w.OpenLetters("area_only", LetterPage(400, 300, {{100, 80, 199, 159}}));
  const TAreaRec a = w.lp.Areas[0];
  ASSERT_EQ(w.f.ViewState().ViewMode, vmFitToScreen);
  // The right click at a fit zoom: any widget point over the area.
  RightClickWidget(w.f, QPoint(View(w.f).Layout().OffsetX + (a.Left + a.Right) / 2 * View(w.f).Zoom() / 100,
                               View(w.f).Layout().OffsetY + (a.Top + a.Bottom) / 2 * View(w.f).Zoom() / 100));
  w.Click("AreaDeletePopupMenu");
  EXPECT_TRUE(w.TakeMessages().empty());

  const TBitmap& page = w.Bitmap();
  EXPECT_EQ(page.Width(), 400 - (a.Right - a.Left + 1));
  EXPECT_EQ(page.Height(), 300 - (a.Bottom - a.Top + 1));
  // Nothing but the area was inked.
  for (int32_t y = 0; y < page.Height(); ++y)
    for (int32_t x = 0; x < page.Width(); ++x) ASSERT_TRUE(page.GetBit(x, y)) << x << "," << y;
  EXPECT_EQ(w.f.Document().Areas().Count(), 0);
  EXPECT_EQ(w.f.Document().Regions().Count(), 0);
  EXPECT_TRUE(w.f.Document().TextMode());
  EXPECT_TRUE(w.Enabled("AreaDeletePopupMenu") && w.Enabled("ShowAreasMenu"));
  EXPECT_TRUE(w.ChangedThroughSaveAndReload());
  // The fit mode was applied again to the smaller page.
  EXPECT_EQ(w.f.ViewState().ViewMode, vmFitToScreen);
  const int32_t zoom = View(w.f).Zoom();
  w.Click("FitToScreenSpeedButton");
  EXPECT_EQ(View(w.f).Zoom(), zoom);

  // With no area left, the other two commands change nothing.
  const TBitmap before = page;
  w.PopupAt("ClearAreaPopupMenu", 10, 10);
  w.PopupAt("CompressPopupMenu", 10, 10);
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(before));
  EXPECT_EQ(w.Bitmap().Width(), before.Width());
  EXPECT_TRUE(w.TakeMessages().empty());
}

TEST(AreaEditWindow, TheBandsBesideAboveAndBelowDecideWhatIsCut) {
  // The deleted area A and the others; A's rows go only when no area
  // stands beside it, its columns only when none reaches in from above or
  // below (touching its edge does not count).
  const TRect A{100, 100, 199, 199};
  const struct {
    const char* name;
    std::vector<TRect> others;
    bool columnsCut, rowsCut;
  } cases[] = {
      {"area beside", {{300, 100, 399, 199}}, true, false},
      {"beside and one above reaching in", {{300, 100, 399, 199}, {120, 20, 219, 60}}, false, false},
      {"beside and one above touching the right edge", {{300, 100, 399, 199}, {195, 20, 294, 60}}, true, false},
      {"one below reaching in", {{150, 250, 249, 300}}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<TRect> blocks{A};
    blocks.insert(blocks.end(), c.others.begin(), c.others.end());
    TEditWindow w;
    w.OpenLetters("area_bands", LetterPage(600, 400, blocks));
    const TAreaRec a = w.lp.Areas[0];
    w.PopupAt("AreaDeletePopupMenu", a.Left + 3, a.Top + 3);

    const int32_t cutW = a.Right - a.Left + 1, cutH = a.Bottom - a.Top + 1;
    EXPECT_EQ(w.Bitmap().Width(), 600 - (c.columnsCut ? cutW : 0));
    EXPECT_EQ(w.Bitmap().Height(), 400 - (c.rowsCut ? cutH : 0));
    // The window does what the core does, pixel for pixel and record for record.
    TLetterPage expected = w.lp;
    const TAreaEditResult r = DeleteArea(expected.Page, expected.Regions, expected.Areas, 0);
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(expected.Page));
    EXPECT_TRUE(SameRects(w.f.Document().Areas(), expected.Areas));
    ASSERT_EQ(w.f.Document().Regions().Count(), expected.Regions.Count());
    // Each remaining block kept its letters: the first neighbour's pixels
    // moved with its record.
    const TAreaRec& b0 = w.lp.Areas[1];
    const TAreaRec& b1 = w.f.Document().Areas()[0];
    if (b0.Left > a.Right || !c.columnsCut) {
      EXPECT_TRUE(SameBlock(w.lp.Page, RectOf(b0), w.f.PageWithoutOverlay(), RectOf(b1)));
    }
    EXPECT_TRUE(w.f.Document().TextMode());
    EXPECT_TRUE(w.ChangedThroughSaveAndReload());
  }
}

TEST(AreaEditWindow, CompressWithAreasAtTheTopLeftCutsOnlyTheRightAndBottom) {
  TEditWindow w;
  w.OpenLetters("compress_corner", LetterPage(500, 400, {{0, 0, 99, 60}, {200, 100, 299, 150}}));
  const int32_t right = w.lp.Areas[1].Right, bottom = w.lp.Areas[1].Bottom;
  ASSERT_EQ(w.lp.Areas[0].Left, 0);
  ASSERT_EQ(w.lp.Areas[0].Top, 0);
  w.PopupAt("CompressPopupMenu", 10, 10);
  ASSERT_EQ(w.Bitmap().Width(), right + 1);
  ASSERT_EQ(w.Bitmap().Height(), bottom + 1);
  EXPECT_TRUE(SameBlock(w.lp.Page, {0, 0, right, bottom}, w.f.PageWithoutOverlay(), {0, 0, right, bottom}));
  EXPECT_TRUE(SameRects(w.f.Document().Areas(), w.lp.Areas));
  EXPECT_EQ(w.f.Document().Regions().Count(), w.lp.Regions.Count());
  EXPECT_TRUE(w.ChangedThroughSaveAndReload());
  EXPECT_EQ(w.f.ViewState().ViewMode, vmRealSize);
  EXPECT_EQ(View(w.f).Zoom(), 100);
}

// After compressing, every region still frames the very letter it framed
// (the lists checked against the pixels).
TEST(AreaEditWindow, CompressShiftsTheListsWithThePixelsAndKeepsMarks) {
  TEditWindow w;
  w.OpenLetters("compress_shift", LetterPage(400, 300, {{50, 40, 149, 100}, {200, 120, 299, 200}}));
  // Region 3 marked, as the marking command marks it: flagged and inverted.
  {
    TRegionRec& r = w.f.Document().Regions().Items()[3];
    r.Marked = 1;
    auto edit = View(w.f).EditPixels();
    ShowMarkRegion(*edit, r.Left, r.Top, r.Bottom, r.Right);
  }
  // The outlines are on: the edit takes them off and draws them again.
  w.Click("ShowRegionsMenu");
  w.Click("ShowAreasMenu");
  w.PopupAt("CompressPopupMenu", 0, 0);

  const TBitmap clean = w.f.PageWithoutOverlay();
  const TAreaRec& first = w.lp.Areas[0];
  const TAreaRec& last = w.lp.Areas[1];
  EXPECT_EQ(clean.Width(), last.Right - first.Left + 1);
  EXPECT_EQ(clean.Height(), last.Bottom - first.Top + 1);
  const TRegionList& regions = w.f.Document().Regions();
  ASSERT_EQ(regions.Count(), w.lp.Regions.Count());
  for (int32_t i = 0; i < regions.Count(); ++i) {
    EXPECT_EQ(regions[i].Left, w.lp.Regions[i].Left - first.Left);
    EXPECT_EQ(regions[i].Top, w.lp.Regions[i].Top - first.Top);
    EXPECT_TRUE(SameBlock(w.lp.Page, RectOf(w.lp.Regions[i]), clean, RectOf(regions[i]))) << "region " << i;
    EXPECT_EQ(regions[i].Marked, i == 3 ? 1 : 0);
  }
  EXPECT_EQ(w.f.Document().Areas()[0].Left, 0);
  EXPECT_EQ(w.f.Document().Areas()[0].Top, 0);
  // The overlay on the page is the one of the edited lists.
  TBitmap drawn = clean;
  Highlight(drawn, w.f.Document().Regions(), w.f.Document().Areas(), {true, true});
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(drawn));
  EXPECT_NE(Pixels(w.Bitmap()), Pixels(clean));
}

// What a double-click shows of an area is laid out from its regions and
// read from the pixels they frame: after "Сжать поля" the same area shows
// the very same pseudo-text.
TEST(AreaEditWindow, AfterCompressADoubleClickShowsTheSamePseudoText) {
  TEditWindow w;
  w.OpenLetters("compress_display", LetterPage(500, 400, {{60, 50, 190, 140}, {230, 170, 420, 330}}));
  TPictureImage& display = *Part<TPictureImage>(w.f, "TextViewImage");
  auto doubleClick = [&](const TAreaRec& a) {
    const QPoint p = WidgetPoint(w.f, (a.Left + a.Right) / 2, (a.Top + a.Bottom) / 2);
    auto send = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
      QMouseEvent e(type, QPointF(p), View(w.f).mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
      QApplication::sendEvent(&View(w.f), &e);
    };
    send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
  };
  w.Click("RealSizeSpeedButton");
  doubleClick(w.lp.Areas[1]);
  ASSERT_TRUE(display.isVisible());
  const TBitmap before = display.Bitmap();
  bool ink = false;
  for (int32_t y = 0; y < before.Height() && !ink; ++y)
    for (int32_t x = 0; x < before.Width() && !ink; ++x) ink = !before.GetBit(x, y);
  ASSERT_TRUE(ink);
  w.Click("ReturnFromTextSpeedButton");
  ASSERT_FALSE(display.isVisible());

  w.PopupAt("CompressPopupMenu", 0, 0);
  ASSERT_EQ(w.Bitmap().Width(), w.lp.Areas[1].Right - w.lp.Areas[0].Left + 1);
  const TAreaRec moved = w.f.Document().Areas()[1];
  ASSERT_EQ(moved.Left, w.lp.Areas[1].Left - w.lp.Areas[0].Left);
  doubleClick(moved);
  ASSERT_TRUE(display.isVisible());
  EXPECT_EQ(display.Bitmap().Width(), before.Width());
  EXPECT_EQ(display.Bitmap().Height(), before.Height());
  EXPECT_EQ(Pixels(display.Bitmap()), Pixels(before));
  EXPECT_TRUE(w.TakeMessages().empty());
}

TEST(AreaEditWindow, ClearingBlanksTheAreaAndRemovesItsRegionsOnly) {
  TEditWindow w;
  w.OpenLetters("clear", LetterPage(400, 300, {{50, 40, 149, 100}, {200, 120, 299, 200}}));
  const TAreaRec a = w.lp.Areas[0], b = w.lp.Areas[1];
  w.PopupAt("ClearAreaPopupMenu", a.Right + 20, a.Top);  // beside it: the nearest area
  const TBitmap& page = w.Bitmap();
  ASSERT_EQ(page.Width(), 400);
  ASSERT_EQ(page.Height(), 300);
  for (int32_t y = a.Top; y <= a.Bottom; ++y)
    for (int32_t x = a.Left; x <= a.Right; ++x) ASSERT_TRUE(page.GetBit(x, y));
  EXPECT_TRUE(SameBlock(w.lp.Page, RectOf(b), page, RectOf(b)));
  ASSERT_EQ(w.f.Document().Areas().Count(), 1);
  EXPECT_EQ(w.f.Document().Areas()[0].Left, b.Left);
  EXPECT_EQ(w.f.Document().Regions().Count(), b.RegionCount);
  for (const TRegionRec& r : w.f.Document().Regions().Items()) EXPECT_GE(r.Left, b.Left);
  EXPECT_TRUE(w.ChangedThroughSaveAndReload());
  EXPECT_TRUE(w.f.Document().TextMode());

  // Saved, the file and its lists hold the edit; the lists are reloaded with it.
  w.Click("SaveFileSpeedButton");
  EXPECT_FALSE(w.Enabled("SaveFileSpeedButton"));
  TAreaList areas;
  TRegionList regions;
  ASSERT_TRUE(LoadListsFromFile(w.file.string(), areas, regions));
  EXPECT_TRUE(SameRects(areas, w.f.Document().Areas()));
}

// The page of the fixture, analysed by the window, with "Удалить область" of
// a column block and "Сжать поля", and the same operations by the tool.
TEST(AreaEditWindow, TheWindowAndTheToolGiveTheSamePageAndLists) {
  const std::string fixture = testsupport::FixturePage("8087_054.3B.tif");
  SKIP_WITHOUT_FIXTURE(fixture);
  const fs::path dir = testsupport::TempDir("edit_same");
  // A copy: the analysis writes the lists beside the document.
  fs::copy_file(fixture, dir / "page.tif");

  TDocWindow w;
  w.ShowWithViewWidth(800, 600);
  w.Open(dir / "page.tif");
  w.Click("TextImageMenu");
  ASSERT_TRUE(w.f.Document().TextMode());
  const TBitmap original = w.f.PageWithoutOverlay();
  const TRegionList regionsBefore = w.f.Document().Regions();
  w.Click("RealSizeSpeedButton");
  RightClickAt(w.f, 500, 1500);  // the left column's middle block
  const int32_t areas = w.f.Document().Areas().Count();
  w.Click("AreaDeletePopupMenu");
  // Blocks above and beside reach into its columns and rows: it is blanked.
  ASSERT_EQ(w.f.Document().Areas().Count(), areas - 1);
  ASSERT_NE(Pixels(w.f.PageWithoutOverlay()), Pixels(original));
  w.Click("CompressPopupMenu");
  const TBitmap edited = w.f.PageWithoutOverlay();
  w.SaveAs(dir / "window.tif");
  ASSERT_TRUE(w.TakeMessages().empty());

  const auto run =
      testsupport::RunCli("edit '" + (dir / "page.tif").string() + "' --delete-area 500,1500 --compress -o '" +
                          (dir / "tool.tif").string() + "' --write-lists");
  ASSERT_EQ(run.code, 0) << run.err;
  TBitmap byWindow, byTool;
  ReadParams(dir / "window.tif", &byWindow);
  ReadParams(dir / "tool.tif", &byTool);
  EXPECT_EQ(byWindow.Width(), edited.Width());
  EXPECT_EQ(byTool.Width(), byWindow.Width());
  EXPECT_EQ(byTool.Height(), byWindow.Height());
  EXPECT_EQ(Pixels(byTool), Pixels(byWindow));
  // Pixel by pixel: a Group 4 file keeps no row padding, the edited page may have some.
  const auto bits = [](const TBitmap& b) {
    std::vector<bool> v;
    for (int32_t y = 0; y < b.Height(); ++y)
      for (int32_t x = 0; x < b.Width(); ++x) v.push_back(b.GetBit(x, y));
    return v;
  };
  EXPECT_EQ(bits(byWindow), bits(edited));
  for (const char* ext : {".ar1", ".re1"}) {
    SCOPED_TRACE(ext);
    const auto a = FileBytes(fs::path(dir / "window").string() + ext);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, FileBytes(fs::path(dir / "tool").string() + ext));
  }
  // The regions left still frame their letters of the original page.
  const TRegionList& after = w.f.Document().Regions();
  ASSERT_GT(after.Count(), 1000);
  for (int32_t i = 0; i < after.Count(); i += 97) {
    const TRect moved = RectOf(after[i]);
    bool found = false;
    for (const TRegionRec& r : regionsBefore.Items())
      found = found || (r.Right - r.Left == moved.r - moved.l && r.Bottom - r.Top == moved.b - moved.t &&
                        SameBlock(original, RectOf(r), edited, moved));
    EXPECT_TRUE(found) << "region " << i;
  }
}
