// "Выровнять наклон" and "Убрать чёрные поля" in the main window, and the
// page "Подготовка" of the options dialog that cleans the page before the
// analysis run.
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <cstdlib>
#include <optional>

#include "DocumentTestSupport.h"
#include "analysis/Analysis.h"
#include "analysis/Lists.h"
#include "analysis/MadePages.h"
#include "analysis/PageCleanup.h"
#include "app/options.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

const QString kNoAngle =
    QStringLiteral("Наклон строк не определён: на странице слишком мало текста. Страница не изменена.");
const QString kNoBorder = QStringLiteral("Чёрные поля по краям страницы не найдены. Страница не изменена.");

// Two columns of level text lines.
TBitmap TextPage() {
  TBitmap b = made::White(1200, 900);
  made::Text(b, 80, 80, 560, 820, 7);
  made::Text(b, 640, 80, 1120, 820, 8);
  return b;
}

// The page turned counter-clockwise by `degrees` with the program's rotation.
TBitmap Turned(TBitmap page, double degrees) {
  RemoveSkew(page, -degrees);
  return page;
}

// A text page with black bands along the left and bottom edges.
TBitmap BandedPage() {
  TBitmap b = TextPage();
  made::Ink(b, 0, 0, 39, b.Height() - 1);
  made::Ink(b, 0, b.Height() - 60, b.Width() - 1, b.Height() - 1);
  return b;
}

QString Status(TDocWindow& w) { return Part<QLabel>(w.f, "StatusPanel0")->text(); }

// The angle the status bar reports after "Наклон выровнен: ".
std::optional<double> StatusAngle(TDocWindow& w) {
  static const QRegularExpression re(QStringLiteral("^Наклон выровнен: (-?[0-9]+\\.[0-9]{2})°$"));
  const auto m = re.match(Status(w));
  if (!m.hasMatch()) return std::nullopt;
  return m.captured(1).toDouble();
}

// Sets the two check boxes of "Подготовка" and closes the dialog with OK.
void SetPreparation(TDocWindow& w, bool deskew, bool removeBorder) {
  w.Click("N8");
  TPagesDlg& d = *w.t.forms.PagesDlg;
  d.DeskewCheckBox->setChecked(deskew);
  d.RemoveBorderCheckBox->setChecked(removeBorder);
  d.OKBtn->click();
}

// What the analysis gives on `page` with default options, run by the core.
struct TLists {
  std::vector<TRegionRec> regions;
  std::vector<TAreaRec> areas;
};
template <class List, class Rec>
std::vector<Rec> Records(const List& list) {
  std::vector<Rec> out;
  for (int32_t i = 0; i < list.Count(); ++i) out.push_back(list[i]);
  return out;
}
TLists CoreLists(const TBitmap& page) {
  TBitmap work = page;
  TAnalysis an;
  an.Run(work);
  return {Records<TRegionList, TRegionRec>(an.RegionList), Records<TAreaList, TAreaRec>(an.AreaList)};
}
TLists WindowLists(TDocWindow& w) {
  return {Records<TRegionList, TRegionRec>(w.f.Document().Regions()),
          Records<TAreaList, TAreaRec>(w.f.Document().Areas())};
}
bool SameRegion(const TRegionRec& a, const TRegionRec& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom &&
         a.CharWidth == b.CharWidth && a.CharHeight == b.CharHeight && a.BackColor == b.BackColor;
}
bool SameArea(const TAreaRec& a, const TAreaRec& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom &&
         a.CharWidth == b.CharWidth && a.CharHeight == b.CharHeight && a.RegionCount == b.RegionCount;
}
void ExpectSameLists(const TLists& got, const TLists& want) {
  ASSERT_EQ(got.regions.size(), want.regions.size());
  ASSERT_EQ(got.areas.size(), want.areas.size());
  for (size_t i = 0; i < got.regions.size(); ++i) EXPECT_TRUE(SameRegion(got.regions[i], want.regions[i])) << i;
  for (size_t i = 0; i < got.areas.size(); ++i) EXPECT_TRUE(SameArea(got.areas[i], want.areas[i])) << i;
}

// The fixture copied into a fresh folder, so that list files written by a
// run land beside the copy.
fs::path FixtureCopy(const std::string& name) {
  const std::string src = testsupport::FixturePage(name);
  if (src.empty()) return {};
  const fs::path dst = testsupport::TempDir("cleanup") / name;
  fs::copy_file(src, dst);
  return dst;
}

}  // namespace

TEST(CleanupWindow, DeskewTurnsTheDocumentLevelAndShowsTheAngle) {
  struct TCase {
    double degrees;
    bool colour;
  } cases[] = {{2.5, false}, {-1.0, false}, {1.5, true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << (c.colour ? " 24-bit" : " 1-bit"));
    const fs::path page = testsupport::TempDir("cleanup") / "turned.bmp";
    const TBitmap turned = c.colour ? made::To24(Turned(TextPage(), c.degrees)) : Turned(TextPage(), c.degrees);
    WriteBmp(page, turned, c.colour ? 24 : 1);
    TDocWindow w;
    w.Open(page);
    ASSERT_TRUE(w.Enabled("DeskewMenu"));
    w.Click("TextImageMenu");  // into pseudo-text mode, which the edit ends
    ASSERT_TRUE(w.f.Document().TextMode());
    w.t.platform.Cursors.clear();

    w.Click("DeskewMenu");
    EXPECT_TRUE(w.TakeMessages().empty());
    const std::optional<double> shown = StatusAngle(w);
    ASSERT_TRUE(shown) << Status(w).toStdString();
    EXPECT_NEAR(*shown, c.degrees, 0.1);
    EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
    EXPECT_TRUE(w.Enabled("SaveFileMenu"));
    EXPECT_FALSE(w.f.Document().TextMode());
    EXPECT_FALSE(w.A("TextImageMenu")->isChecked());
    EXPECT_FALSE(w.Enabled("ShowAreasMenu"));

    // The page is level now, turned by the rotation, which makes it larger.
    const TSkew after = MeasureSkew(w.Bitmap());
    EXPECT_TRUE(after.reliable);
    EXPECT_NEAR(after.angle, 0.0, 0.1);
    EXPECT_GT(w.Bitmap().Width(), turned.Width());
    EXPECT_EQ(w.Bitmap().PixelFormat(), turned.PixelFormat());
    // The same as the core's deskew of the file's page.
    TBitmap expected = turned;
    Deskew(expected);
    EXPECT_EQ(Pixels(w.Bitmap()), Pixels(expected));
    // The hourglass came and went.
    ASSERT_FALSE(w.t.platform.Cursors.empty());
    EXPECT_EQ(w.t.platform.Cursors.front(), Qt::WaitCursor);
    EXPECT_EQ(w.t.platform.Cursors.back(), Qt::ArrowCursor);
    EXPECT_EQ(Part<QProgressBar>(w.f, "MainProgressBar")->value(), 0);
  }
}

// Nothing to do is said in a message; the document stays as it was.
TEST(CleanupWindow, NothingFoundIsAMessageAndChangesNothing) {
  struct TCase {
    const char* command;
    QString message;
  } cases[] = {{"DeskewMenu", kNoAngle}, {"RemoveBorderMenu", kNoBorder}};
  const fs::path page = testsupport::TempDir("cleanup") / "blank.bmp";
  WriteBmp(page, made::White(600, 400), 1);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    TDocWindow w;
    w.Open(page);
    const std::vector<uint8_t> before = Pixels(w.Bitmap());
    w.Click(c.command);
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Text, c.message);
    EXPECT_EQ(messages[0].Title, "Pagorin");
    EXPECT_EQ(messages[0].Icon, QMessageBox::Information);
    EXPECT_EQ(Pixels(w.Bitmap()), before);
    EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
    EXPECT_FALSE(w.Enabled("SaveFileMenu"));
    EXPECT_EQ(w.t.platform.Cursors.back(), Qt::ArrowCursor);
  }
}

TEST(CleanupWindow, RemoveBorderClearsTheBandsAndKeepsTheText) {
  const fs::path page = testsupport::TempDir("cleanup") / "banded.bmp";
  const TBitmap banded = BandedPage();
  const TBitmap text = TextPage();
  WriteBmp(page, banded, 1);
  TDocWindow w;
  w.Open(page);
  w.Click("RemoveBorderMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  // The deepest run cleared in the panel, the depth per edge in its tip
  // (corners included).
  static const QRegularExpression re(
      QStringLiteral("^Чёрные поля убраны: слева ([0-9]+), сверху 0, справа 0, снизу ([0-9]+) пикс\\.$"));
  const QLabel* panel = Part<QLabel>(w.f, "StatusPanel0");
  const auto m = re.match(panel->toolTip());
  ASSERT_TRUE(m.hasMatch()) << panel->toolTip().toStdString();
  EXPECT_GE(m.captured(1).toInt(), 40);
  EXPECT_GE(m.captured(2).toInt(), 60);
  EXPECT_EQ(panel->text(), QStringLiteral("Чёрные поля убраны (до %1 пикс.)")
                               .arg(std::max(m.captured(1).toInt(), m.captured(2).toInt())));
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  // The bands are gone, every text pixel is kept: the page is the text page.
  ASSERT_EQ(w.Bitmap().Width(), text.Width());
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(text));
}

TEST(CleanupWindow, PreparationPageStartsOffAndKeepsItsTicks) {
  TDocWindow w;
  w.Click("N8");
  TPagesDlg& d = *w.t.forms.PagesDlg;
  ASSERT_EQ(d.PageControl->count(), 3);
  EXPECT_EQ(d.PageControl->tabText(2), "Подготовка");
  EXPECT_EQ(d.DeskewCheckBox->text(), "Выравнивать наклон перед анализом");
  EXPECT_EQ(d.RemoveBorderCheckBox->text(), "Убирать чёрные поля перед анализом");
  EXPECT_EQ(d.DeskewCheckBox->parentWidget(), d.PageControl->widget(2));
  EXPECT_FALSE(d.DeskewCheckBox->isChecked());
  EXPECT_FALSE(d.RemoveBorderCheckBox->isChecked());
  EXPECT_FALSE(w.f.Document().Options().DeskewFirst);
  EXPECT_FALSE(w.f.Document().Options().RemoveBorderFirst);

  d.RemoveBorderCheckBox->setChecked(true);
  d.OKBtn->click();
  EXPECT_TRUE(w.f.Document().Options().RemoveBorderFirst);
  EXPECT_FALSE(w.f.Document().Options().DeskewFirst);
  // Cancel drops the ticking; reopening shows the kept options.
  w.Click("N8");
  d.DeskewCheckBox->setChecked(true);
  d.CancelBtn->click();
  EXPECT_FALSE(w.f.Document().Options().DeskewFirst);
  w.Click("N8");
  EXPECT_FALSE(d.DeskewCheckBox->isChecked());
  EXPECT_TRUE(d.RemoveBorderCheckBox->isChecked());
}

// With the default options the run sees the page as it is: the lists are
// the core's on the file's page, the document stays unchanged.
TEST(CleanupWindow, AnalysisWithDefaultOptionsIsUnchanged) {
  const fs::path page = FixtureCopy("8071_093.3B.tif");
  SKIP_WITHOUT_FIXTURE(page.string());
  TDocWindow w;
  w.Open(page);
  const TBitmap original = w.Bitmap();
  w.Click("TextImageMenu");
  ExpectSameLists(WindowLists(w), CoreLists(original));
  EXPECT_EQ(w.f.Document().Regions().Count(), 1);
  EXPECT_EQ(w.f.Document().Areas().Count(), 1);
  EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
  EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(original));
  // No report: the first panel describes the page.
  EXPECT_TRUE(Status(w).startsWith(QStringLiteral("%1 × %2 точек").arg(original.Width()).arg(original.Height())))
      << Status(w).toStdString();
}

// With "Убирать чёрные поля перед анализом" the page of 8071_093 loses its
// bands, and the lists show its text columns. The window's picture goes to
// PAGORIN_SHOT_DIR when that is set.
TEST(CleanupWindow, BorderOptionGivesTheTextColumnsOf8071) {
  const fs::path page = FixtureCopy("8071_093.3B.tif");
  SKIP_WITHOUT_FIXTURE(page.string());
  TDocWindow w;
  w.Open(page);
  TBitmap cleaned = w.Bitmap();
  RemoveScanBorder(cleaned);
  SetPreparation(w, false, true);
  w.f.PseudoText().Overlay.ShowAreasWanted = true;
  w.Click("TextImageMenu");
  EXPECT_TRUE(w.TakeMessages().empty());

  EXPECT_GT(w.f.Document().Regions().Count(), 1000);
  EXPECT_GE(w.f.Document().Areas().Count(), 5);
  ExpectSameLists(WindowLists(w), CoreLists(cleaned));
  // The document holds the cleaned page, changed, in pseudo-text mode with
  // the lists of that page; no list file goes beside the unchanged file.
  EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(cleaned));
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  EXPECT_TRUE(w.f.Document().TextMode());
  EXPECT_FALSE(fs::exists(page.parent_path() / "8071_093.3B.ar1"));
  EXPECT_TRUE(Status(w).startsWith(QStringLiteral("Чёрные поля убраны"))) << Status(w).toStdString();

  if (const char* dir = std::getenv("PAGORIN_SHOT_DIR")) {
    w.f.show();
    w.f.resize(1000, 800);
    QApplication::processEvents();
    w.Click("FitToWindowMenu");
    QApplication::processEvents();
    const QString out = QString::fromLocal8Bit(dir) + QStringLiteral("/8071_093_border_areas.png");
    EXPECT_TRUE(w.f.grab().save(out)) << out.toStdString();
    std::printf("regions %d, areas %d\n", w.f.Document().Regions().Count(), w.f.Document().Areas().Count());
  }
}

// With "Выравнивать наклон перед анализом" a turned page is levelled first
// and the lists are those of the level page.
TEST(CleanupWindow, DeskewOptionAnalysesTheLevelPage) {
  const fs::path page = testsupport::TempDir("cleanup") / "turned.bmp";
  const TBitmap turned = Turned(TextPage(), 2.0);
  WriteBmp(page, turned, 1);
  TBitmap level = turned;
  ASSERT_TRUE(Deskew(level).reliable);
  TDocWindow w;
  w.Open(page);
  SetPreparation(w, true, false);
  w.Click("TextImageMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  ASSERT_GT(w.f.Document().Areas().Count(), 0);
  ExpectSameLists(WindowLists(w), CoreLists(level));
  EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(level));
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  EXPECT_TRUE(w.f.Document().TextMode());
  ASSERT_TRUE(StatusAngle(w));
  EXPECT_NEAR(*StatusAngle(w), 2.0, 0.1);
  EXPECT_FALSE(fs::exists(page.parent_path() / "turned.ar1"));
}

// Both commands and the cleaning before a run are one undo step each.
TEST(CleanupWindow, UndoTakesTheCleaningBack) {
  const fs::path page = testsupport::TempDir("cleanup") / "turned.bmp";
  TBitmap turned = Turned(TextPage(), 1.5);
  made::Ink(turned, 0, turned.Height() - 40, turned.Width() - 1, turned.Height() - 1);
  WriteBmp(page, turned, 1);
  struct TCase {
    const char* command;
    bool deskewFirst;
  } cases[] = {{"DeskewMenu", false}, {"RemoveBorderMenu", false}, {"TextImageMenu", true}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.command);
    TDocWindow w;
    w.Open(page);
    const std::vector<uint8_t> original = Pixels(w.Bitmap());
    if (c.deskewFirst) SetPreparation(w, true, true);
    w.Click(c.command);
    ASSERT_TRUE(w.f.Document().HasUnsavedChanges());
    ASSERT_NE(Pixels(w.f.PageWithoutOverlay()), original);
    ASSERT_TRUE(w.Enabled("UndoMenu"));
    w.Click("UndoMenu");
    EXPECT_EQ(Pixels(w.Bitmap()), original);
    EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
    EXPECT_FALSE(w.Enabled("UndoMenu"));
  }
}
