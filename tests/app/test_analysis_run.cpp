// "Псевдо&текст", "Убрать цвета" and "&Фильтровать случайные помехи" in the
// main window: the progress window, the list files, the restored page, the
// overlay, and no second command while a run lets messages through.
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "DocumentTestSupport.h"
#include "analysis/Lists.h"
#include "app/options.h"
#include "app/workpane.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

// Two paragraphs of hollow letters on a white 1-bit page.
TBitmap TextPage() {
  TBitmap b(300, 200, TPixelFormat::pf1bit);
  b.Fill1(true);
  auto ink = [&](int l, int t, int r, int bt) {
    for (int y = t; y <= bt; ++y)
      for (int x = l; x <= r; ++x) b.SetBit(x, y, false);
  };
  for (int para = 0; para < 2; ++para)
    for (int line = 0; line < 3; ++line)
      for (int i = 0; i < 10; ++i) {
        const int l = 20 + i * 12, t = 20 + para * 90 + line * 18;
        ink(l, t, l + 7, t);
        ink(l, t + 10, l + 7, t + 10);
        ink(l, t, l, t + 10);
        ink(l + 7, t, l + 7, t + 10);
      }
  return b;
}

QString Box(TWorkForm& w, QLineEdit* TWorkForm::*box) { return (w.*box)->text(); }

}  // namespace

TEST(AnalysisRun, FindsAreasWritesListsAndShowsTheTime) {
  const fs::path dir = testsupport::TempDir("analysis");
  const fs::path page = dir / "page.bmp";
  const TBitmap original = TextPage();
  WriteBmp(page, original, 1);
  TDocWindow w;
  w.Open(page);
  w.f.PseudoText().Overlay.ShowAreasWanted = true;  // the outlines drawn after the run show where they go
  w.Click("TextImageMenu");
  EXPECT_TRUE(w.TakeMessages().empty());

  TWorkForm& form = *w.t.forms.WorkForm;
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.WorkDone, 1);
  EXPECT_TRUE(form.Button1->isEnabled());
  EXPECT_TRUE(form.Caption().startsWith(QStringLiteral("Время обработки: "))) << form.Caption().toStdString();
  EXPECT_TRUE(form.Caption().endsWith(QStringLiteral(" сек.")));
  EXPECT_EQ(Box(form, &TWorkForm::ColEntCount), "2");
  EXPECT_EQ(Box(form, &TWorkForm::ColWorkCount), "0");
  EXPECT_EQ(Box(form, &TWorkForm::RegCount), "60");
  EXPECT_EQ(Box(form, &TWorkForm::AreaCount), "2");
  EXPECT_EQ(Box(form, &TWorkForm::AllRegCount), QString::number(w.f.Document().Analysis().RegScanCount));
  EXPECT_EQ(Box(form, &TWorkForm::AllAreaCount), QString::number(w.f.Document().Analysis().AreaScanCount));
  EXPECT_NE(Box(form, &TWorkForm::RegSpeed), "0");

  ASSERT_EQ(w.f.Document().Areas().Count(), 2);
  EXPECT_EQ(w.f.Document().Regions().Count(), 60);
  EXPECT_TRUE(w.A("TextImageMenu")->isChecked());

  // The list files beside the document hold what the window holds.
  TAreaList areas;
  TRegionList regions;
  ASSERT_TRUE(LoadListsFromFile(page.string(), areas, regions));
  EXPECT_EQ(areas.Count(), 2);
  EXPECT_EQ(regions.Count(), 60);
  EXPECT_EQ(areas[1].Top, w.f.Document().Areas()[1].Top);

  // The page was reloaded before the overlay was drawn: taking the overlay
  // off leaves exactly the file's pixels.
  EXPECT_NE(Pixels(w.Bitmap()), Pixels(original));
  EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), Pixels(original));

  // "Ok" hides the window once the run is done.
  form.Button1->click();
  EXPECT_FALSE(form.isVisible());
}

TEST(AnalysisRun, BlankPageAndModifiedDocument) {
  const fs::path dir = testsupport::TempDir("analysis");
  const fs::path page = dir / "blank.bmp";
  TBitmap blank(120, 80, TPixelFormat::pf1bit);
  blank.Fill1(true);
  WriteBmp(page, blank, 1);
  TDocWindow w;
  w.Open(page);
  w.Click("FilterImageMenu");  // changes the document: Save becomes enabled
  ASSERT_TRUE(w.Enabled("SaveFileSpeedButton"));
  w.Click("TextImageMenu");
  TWorkForm& form = *w.t.forms.WorkForm;
  EXPECT_EQ(Box(form, &TWorkForm::AllRegCount), "1");
  EXPECT_EQ(Box(form, &TWorkForm::RegCount), "0");
  EXPECT_EQ(Box(form, &TWorkForm::AllAreaCount), "1");
  EXPECT_EQ(Box(form, &TWorkForm::AreaCount), "0");
  EXPECT_EQ(Box(form, &TWorkForm::RegSpeed), "0");
  EXPECT_EQ(Box(form, &TWorkForm::AreaSpeed), "0");
  EXPECT_FALSE(w.A("TextImageMenu")->isChecked()) << "no area: pseudo-text mode stays off";
  EXPECT_FALSE(fs::exists(dir / "blank.ar1")) << "a modified document does not get list files";
  EXPECT_FALSE(fs::exists(dir / "blank.re1"));
}

TEST(AnalysisRun, NoOtherCommandStartsDuringARun) {
  const fs::path dir = testsupport::TempDir("analysis");
  const fs::path page = dir / "page.bmp";
  WriteBmp(page, TextPage(), 1);
  TDocWindow w;
  w.Open(page);
  // Whatever arrives while the run lets messages through: a second run, an
  // Open, a key press with a shortcut, a click on the page.
  bool fired = false;
  QTimer::singleShot(0, &w.f, [&] {
    fired = true;
    w.t.platform.FileAnswers.push_back(QString::fromStdString((dir / "other.bmp").string()));
    w.Click("TextImageMenu");
    w.Click("OpenFileMenu");
    w.Click("MonocolorMenu");
    QKeyEvent key(QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    QApplication::sendEvent(&w.f, &key);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(Part<TImageBox>(w.f, "ViewImage"), &press);
  });
  w.Click("TextImageMenu");
  ASSERT_TRUE(fired) << "the run let window messages through";
  EXPECT_EQ(w.t.platform.FileDialogs.size(), 1u) << "only the first Open asked for a file";
  EXPECT_EQ(w.f.Document().Areas().Count(), 2);
  EXPECT_EQ(w.f.Document().Regions().Count(), 60);
  EXPECT_FALSE(w.Enabled("SaveFileSpeedButton")) << "\"Убрать цвета\" did not run";
  EXPECT_FALSE(w.f.Document().Analysis().Busy());
  // After the run, commands work again.
  w.Click("MonocolorMenu");
  EXPECT_TRUE(w.Enabled("SaveFileSpeedButton"));
}

TEST(AnalysisRun, OptionsDialogSetsTheEngineOptions) {
  TDocWindow w;
  TPagesDlg& dlg = *w.t.forms.PagesDlg;
  w.Click("N8");
  dlg.FormActivate();
  dlg.SpXEdit->setText(FormatGeneral(3.5));
  dlg.SpYEdit->setText(QStringLiteral("0"));
  dlg.OKBtn->click();
  EXPECT_EQ(w.f.Document().Analysis().Options.SpX, 3.5);
  EXPECT_EQ(w.f.Document().Analysis().Options.SpY, 2.0);

  // A large value shows without thousands separators and reads back.
  const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  dlg.FontSizeEdit->setText(QStringLiteral("1500"));
  dlg.OKBtn->click();
  dlg.FormActivate();
  EXPECT_EQ(dlg.FontSizeEdit->text(), "1500");
  EXPECT_EQ(FormatGeneral(355200), "355200") << "speeds likewise";
  dlg.OKBtn->click();
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_EQ(w.f.Document().Analysis().Options.FontSize, 1500.0);
}

TEST(ImagePreparation, RemoveColorsAndFilterChangeThePageAndLeaveTextMode) {
  const fs::path dir = testsupport::TempDir("analysis");
  const fs::path page = dir / "colour.bmp";
  TBitmap c(40, 40, TPixelFormat::pf24bit);
  c.Fill(CreateRGB(255, 255, 255));
  c.SetRGB(5, 5, CreateRGB(200, 30, 30));
  c.SetRGB(6, 5, CreateRGB(10, 10, 10));
  WriteBmp(page, c, 24);
  TDocWindow w;
  w.Open(page);
  w.Click("MonocolorMenu");
  EXPECT_EQ(w.Bitmap().GetRGB(5, 5), CreateRGB(0, 0, 0));
  EXPECT_EQ(w.Bitmap().GetRGB(6, 5), CreateRGB(0, 0, 0));
  EXPECT_EQ(w.Bitmap().GetRGB(7, 5), CreateRGB(255, 255, 255));
  EXPECT_TRUE(w.Enabled("SaveFileSpeedButton"));

  const fs::path mono = dir / "mono.bmp";
  TBitmap m(20, 20, TPixelFormat::pf1bit);
  m.Fill1(true);
  m.SetBit(5, 5, false);  // a lone speck
  WriteBmp(mono, m, 1);
  w.Open(mono);
  w.Click("FilterImageMenu");
  EXPECT_TRUE(w.Bitmap().GetBit(5, 5));
  EXPECT_TRUE(w.Enabled("SaveFileSpeedButton"));
  EXPECT_FALSE(w.A("TextImageMenu")->isChecked());
}

TEST(AnalysisRun, FixturePagesShowTheirFiguresAndGetListFiles) {
  for (const char* name : {"8087_054.3B.tif", "8071_093.3B.tif"}) {
    const std::string src = testsupport::FixturePage(name);
    SKIP_WITHOUT_FIXTURE(src);
    const fs::path dir = testsupport::TempDir("analysis");
    const fs::path page = dir / name;
    fs::copy_file(src, page);
    TDocWindow w;
    w.Open(page);
    ASSERT_TRUE(w.TakeMessages().empty());
    w.Click("TextImageMenu");
    ASSERT_TRUE(w.TakeMessages().empty());
    TWorkForm& form = *w.t.forms.WorkForm;
    EXPECT_EQ(Box(form, &TWorkForm::RegCount), QString::number(w.f.Document().Regions().Count())) << name;
    EXPECT_EQ(Box(form, &TWorkForm::AreaCount), QString::number(w.f.Document().Areas().Count())) << name;
    EXPECT_EQ(Box(form, &TWorkForm::AllRegCount), QString::number(w.f.Document().Analysis().RegScanCount)) << name;
    EXPECT_GT(w.f.Document().Areas().Count(), 0);
    EXPECT_TRUE(w.A("TextImageMenu")->isChecked());
    TAreaList areas;
    TRegionList regions;
    ASSERT_TRUE(LoadListsFromFile(page.string(), areas, regions)) << name;
    EXPECT_EQ(regions.Count(), w.f.Document().Regions().Count());
    EXPECT_EQ(areas.Count(), w.f.Document().Areas().Count());
  }
}

// The run changes pixels of its own (merged colours) and undoes exactly
// those: a turn the user has not saved yet stays, and so does the page a
// Save As wrote, whatever file the open dialog last read.
TEST(AnalysisRun, KeepsTheUsersChangesAndDropsOnlyItsOwn) {
  const fs::path dir = testsupport::TempDir("analysis");
  const fs::path page = dir / "page.bmp";
  WriteBmp(page, TextPage(), 1);
  TDocWindow w;
  w.Open(page);
  auto expectPageKept = [&](const std::vector<uint8_t>& before, const char* what) {
    EXPECT_EQ(w.Bitmap().Width(), 200) << what;
    ASSERT_GT(w.f.Document().Areas().Count(), 0) << what;
    for (int i = 0; i < w.f.Document().Regions().Count(); ++i) EXPECT_LT(w.f.Document().Regions()[i].Right, 200) << what;
    EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), before) << what;
  };

  w.Click("RotateLeftSpeedButton");
  const std::vector<uint8_t> turned = Pixels(w.Bitmap());
  w.Click("TextImageMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  expectPageKept(turned, "unsaved turn");
  EXPECT_TRUE(w.Enabled("SaveFileSpeedButton"));
  EXPECT_FALSE(fs::exists(dir / "page.ar1"));

  w.SaveAs(dir / "turned.bmp");
  w.Click("TextImageMenu");
  expectPageKept(turned, "after Save As");
  EXPECT_TRUE(fs::exists(dir / "turned.ar1"));

  // A page whose two colours are alike: the colour phase merges them, and
  // the page comes back as it was before the run.
  w.Open(page);
  w.Bitmap().palette = {CreateRGB(0, 0, 0), CreateRGB(60, 60, 60)};
  const std::vector<uint8_t> before = Pixels(w.Bitmap());
  w.Click("TextImageMenu");
  EXPECT_EQ(Box(*w.t.forms.WorkForm, &TWorkForm::ColWorkCount), "1");
  EXPECT_EQ(Pixels(w.f.PageWithoutOverlay()), before);
}
