// The shell commands of the main window, the options dialog and the
// progress window.
#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>
#include <QFile>
#include <fstream>

#include "AppEnvironment.h"
#include "view/Imagebox.h"
#include "TestSupport.h"
#include "app/HelpViewer.h"
#include "app/about.h"
#include "app/Dialogs.h"
#include "app/options.h"
#include "app/workpane.h"

namespace {
void Press(QObject* target, int key, const QString& text = {}) {
  QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(target, &e);
}

// An object whose event handling fails, as a faulty handler would.
class TThrowingObject : public QObject {
 public:
  int handled = 0;
  bool event(QEvent* e) override {
    if (e->type() == QEvent::User) throw std::runtime_error("the handler failed");
    if (e->type() == QEvent::User + 1) ++handled;
    return QObject::event(e);
  }
};
}  // namespace

TEST(Shell, PanelTogglesShowAndHideTheirBands) {
  TTestForms t;
  struct Case {
    const char* item;
    int band;
    bool startTicked;
  };
  for (const Case c : {Case{"FilePanelMenu", bnFile, true}, Case{"ViewPanelMenu", bnView, true},
                       Case{"WorkPanelMenu", bnWork, false}}) {
    SCOPED_TRACE(c.item);
    QAction* a = t.Main().Action(c.item);
    a->trigger();
    EXPECT_EQ(a->isChecked(), !c.startTicked);
    EXPECT_EQ(t.Main().BandShown(c.band), !c.startTicked);
    a->trigger();
    EXPECT_EQ(a->isChecked(), c.startTicked);
    EXPECT_EQ(t.Main().BandShown(c.band), c.startTicked);
  }
}

TEST(Shell, HelpRoutesContextNumbers) {
  TTestForms t;
  auto& calls = t.platform.HelpCalls;
  t.Main().Action("Help")->trigger();
  t.Main().Action("TechSupp")->trigger();
  Press(&t.Main(), Qt::Key_F1);  // elsewhere in the window
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].Context, 0);  // contents
  EXPECT_EQ(calls[1].Context, 37);
  EXPECT_EQ(calls[2].Context, 14);
  EXPECT_EQ(calls[0].HelpFile, t.Main().HelpFile());

  // F1 on a highlighted item opens that item's topic; TechSupp has none.
  struct Case {
    const char* menu;
    const char* item;
    int context;
  };
  for (const Case c : {Case{"ViewEditMainMenu", "ReloadFileMenu", 102}, Case{"ViewEditMainMenu", "ViewCopyToKeysMenu", 52},
                       Case{"N2", "Percent50Menu", 31}, Case{"HelpMainMenu", "TechSupp", 14}}) {
    QMenu* menu = t.Main().findChild<QMenu*>(c.menu);
    menu->popup(QPoint(0, 0));
    menu->setActiveAction(t.Main().Action(c.item));
    Press(menu, Qt::Key_F1);
    menu->hide();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Context, c.context) << c.item;
  }
  EXPECT_EQ(calls.size(), 7u);
}

TEST(Shell, HelpFileHasContentsAndEveryTopic) {
  const std::string path = std::string(PAGORIN_SOURCE_DIR) + "/help/Pagorin.hlp";
  QFile f(QString::fromStdString(path));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString html = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(html.contains("id=\"contents\""));
  // Every help context of the menus, the window (14) and technical support (37).
  for (int ctx : {12, 14, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 37, 42, 52, 102})
    EXPECT_TRUE(html.contains(QStringLiteral("id=\"ctx%1\"").arg(ctx))) << ctx;
  // The built-in copy is the same file.
  QFile builtIn(QStringLiteral(":/help/Pagorin.hlp"));
  ASSERT_TRUE(builtIn.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(builtIn.readAll()), html);
}

TEST(Shell, ExceptionsEscapingAHandlerAreShownAndTheProgramGoesOn) {
  TTestForms t;
  TThrowingObject obj;
  QEvent fail(QEvent::User);
  QCoreApplication::sendEvent(&obj, &fail);  // through the application's notify
  ASSERT_EQ(t.platform.Messages.size(), 1u);
  const auto& m = t.platform.Messages[0];
  EXPECT_EQ(m.Title, "Pagorin");
  EXPECT_EQ(m.Text, "the handler failed");
  EXPECT_EQ(m.Icon, QMessageBox::Critical);
  EXPECT_EQ(m.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
  QEvent next(QEvent::Type(QEvent::User + 1));
  QCoreApplication::sendEvent(&obj, &next);
  EXPECT_EQ(obj.handled, 1);

  // A command that fails inside the main window: its error is shown, and
  // the window keeps working.
  const auto dir = testsupport::TempDir("shell");
  const std::string junk = (dir / "junk.bmp").string();
  std::ofstream(junk, std::ios::binary) << "BMxx";
  t.platform.FileAnswers.push_back(QString::fromStdString(junk));
  t.Main().Action("OpenFileMenu")->trigger();  // the reader fails
  ASSERT_EQ(t.platform.Messages.size(), 2u);
  EXPECT_EQ(t.platform.Messages[1].Title, "Pagorin");
  EXPECT_EQ(t.platform.Messages[1].Icon, QMessageBox::Critical);
  t.Main().Action("WorkPanelMenu")->trigger();
  EXPECT_TRUE(t.Main().BandShown(bnWork));
}

TEST(Shell, OpenCancelledChangesNothing) {
  TTestForms t;
  t.Main().Action("OpenFileSpeedButton")->trigger();
  EXPECT_TRUE(t.platform.Messages.empty());
  ASSERT_EQ(t.platform.FileDialogs.size(), 1u);
  EXPECT_TRUE(t.Main().Document().FileName().empty());
  EXPECT_EQ(t.Main().windowTitle(), "Pagorin");
}

TEST(Shell, AboutOptionsExitProgressAndCursor) {
  TTestForms t;
  t.Main().show();
  t.Main().Action("AboutMenu")->trigger();
  EXPECT_TRUE(t.forms.AboutBox->isVisible());
  EXPECT_FALSE(t.forms.AboutBox->isModal());
  EXPECT_EQ(t.forms.AboutBox->windowTitle(), "О программе");
  EXPECT_EQ(t.forms.AboutBox->Version->text(), "Версия 1.1b ");
  EXPECT_EQ(t.forms.AboutBox->Edition->text(), "russian edition");
  t.forms.AboutBox->OKButton->click();
  EXPECT_FALSE(t.forms.AboutBox->isVisible());

  t.Main().Action("N8")->trigger();
  EXPECT_TRUE(t.forms.PagesDlg->isVisible());
  EXPECT_FALSE(t.forms.PagesDlg->isModal());

  emit Part<TImageBox>(t.Main(), "ViewImage")->Progress(42);
  EXPECT_EQ(Part<QProgressBar>(t.Main(), "MainProgressBar")->value(), 42);
  t.Main().HourOn();
  t.Main().HourOff();
  EXPECT_EQ(t.platform.Cursors, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::ArrowCursor}));

  t.Main().Action("ExitMenu")->trigger();
  EXPECT_FALSE(t.Main().isVisible());
  EXPECT_TRUE(t.platform.Messages.empty());  // no question on exit
}

TEST(Shell, CommandLineOpensOnlyOneExistingFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("page.tif");
  QFile(file).open(QIODevice::WriteOnly);
  {
    TTestForms none;
    EXPECT_TRUE(none.Main().Document().FileName().empty());
  }
  {
    TTestForms two({file, file});
    EXPECT_TRUE(two.Main().Document().FileName().empty());
    EXPECT_TRUE(two.platform.Messages.empty());
  }
  {
    TTestForms missing({dir.filePath("absent.tif")});
    EXPECT_TRUE(missing.Main().Document().FileName().empty());
    EXPECT_TRUE(missing.platform.Messages.empty());  // ignored without a message
  }
  {
    TTestForms folder({dir.path()});
    EXPECT_TRUE(folder.Main().Document().FileName().empty());
  }
  TTestForms one({file});
  EXPECT_EQ(QString::fromStdString(one.Main().Document().FileName()), file);
  EXPECT_EQ(Part<TFileDialog>(one.Main(), "FileOpenDialog")->FileName, file);
  EXPECT_EQ(one.Main().windowTitle(), "Pagorin");
}

TEST(OptionsDialog, ActivationFillsTheEditsInTheLocaleFormat) {
  const TLocaleScope russian(QLocale(QLocale::Russian, QLocale::Russia));
  TTestForms t;
  t.Main().Action("N8")->trigger();
  TPagesDlg& d = *t.forms.PagesDlg;
  EXPECT_EQ(d.windowTitle(), "Опции режима \"псевдотекст\"");
  EXPECT_EQ(d.SpYEdit->text(), "2");
  EXPECT_EQ(d.SpCharEdit->text(), "0,5");
  EXPECT_EQ(d.SpVEdit->text(), "2,1");
  EXPECT_EQ(d.FontSizeEdit->text(), "14");
  EXPECT_EQ(d.PageControl->count(), 3);
  Press(&d, Qt::Key_F1);
  ASSERT_EQ(t.platform.HelpCalls.size(), 1u);
  EXPECT_EQ(t.platform.HelpCalls[0].Context, 23);
}

TEST(OptionsDialog, OkTakesPositiveValuesAndCancelKeepsTheOld) {
  const TLocaleScope russian(QLocale(QLocale::Russian, QLocale::Russia));
  TTestForms t;
  TMainForm& m = t.Main();
  TPagesDlg& d = *t.forms.PagesDlg;
  m.Action("N8")->trigger();
  d.SpYEdit->setText("2,5");
  d.SpGYEdit->setText("0");
  d.SpCharEdit->setText("-1");
  d.SpXEdit->setText(" 4 ");
  d.SpVEdit->setText("3,25");
  d.FontSizeEdit->setText("20");
  d.OKBtn->click();
  EXPECT_EQ(m.Document().Options().SpY, 2.5);
  EXPECT_EQ(m.Document().Options().SpGY, 3.0);    // 0 leaves it
  EXPECT_EQ(m.Document().Options().SpChar, 0.5);  // negative leaves it
  EXPECT_EQ(m.Document().Options().SpX, 4.0);
  EXPECT_EQ(m.Document().Options().SpV, 3.25);
  EXPECT_EQ(m.Document().Options().FontSize, 20.0);
  EXPECT_FALSE(d.isVisible());

  m.Action("N8")->trigger();
  d.SpYEdit->setText("9");
  d.CancelBtn->click();
  EXPECT_FALSE(d.isVisible());
  EXPECT_EQ(m.Document().Options().SpY, 2.5);
  m.Action("N8")->trigger();
  EXPECT_EQ(d.SpYEdit->text(), "2,5");  // reopened: the kept value, not the typing
}

TEST(OptionsDialog, TextThatIsNoNumberStopsTheConversion) {
  const TLocaleScope russian(QLocale(QLocale::Russian, QLocale::Russia));
  TTestForms t;
  TMainForm& m = t.Main();
  TPagesDlg& d = *t.forms.PagesDlg;
  m.Action("N8")->trigger();
  d.SpYEdit->setText("7");
  d.SpGYEdit->setText("8");
  d.SpCharEdit->setText("abc");
  d.SpXEdit->setText("9");
  d.OKBtn->click();
  ASSERT_EQ(t.platform.Messages.size(), 1u);
  EXPECT_EQ(t.platform.Messages[0].Text, "'abc' is not a valid floating point value");
  EXPECT_EQ(m.Document().Options().SpY, 7.0);  // read before the failure
  EXPECT_EQ(m.Document().Options().SpGY, 8.0);
  EXPECT_EQ(m.Document().Options().SpX, 2.0);  // after it: unchanged
  EXPECT_TRUE(d.isVisible());
  d.SpCharEdit->setText("");
  d.OKBtn->click();
  ASSERT_EQ(t.platform.Messages.size(), 2u);
  EXPECT_EQ(t.platform.Messages[1].Text, "'' is not a valid floating point value");
  d.SpCharEdit->setText("1.5");  // the point is not this locale's separator
  d.OKBtn->click();
  EXPECT_EQ(t.platform.Messages.size(), 3u);
}

// The edits show the general format, exponents included, and read back
// what they show.
TEST(OptionsDialog, AValueInExponentNotationReadsBack) {
  const TLocaleScope russian(QLocale(QLocale::Russian, QLocale::Russia));
  TTestForms t;
  TMainForm& m = t.Main();
  TPagesDlg& d = *t.forms.PagesDlg;
  m.Action("N8")->trigger();
  d.FontSizeEdit->setText("1,5E20");
  d.SpVEdit->setText("0,00005");
  d.OKBtn->click();
  ASSERT_TRUE(t.platform.Messages.empty());
  EXPECT_EQ(m.Document().Options().FontSize, 1.5e20);
  m.Action("N8")->trigger();
  EXPECT_EQ(d.FontSizeEdit->text(), "1,5E20");
  EXPECT_EQ(d.SpVEdit->text(), "0,00005");
  d.OKBtn->click();
  EXPECT_TRUE(t.platform.Messages.empty());
  EXPECT_EQ(m.Document().Options().FontSize, 1.5e20);
  EXPECT_EQ(m.Document().Options().SpV, 0.00005);
}

TEST(ProgressWindow, OkHidesOnlyAfterTheRun) {
  TTestForms t;
  TWorkForm& w = *t.forms.WorkForm;
  EXPECT_EQ(w.Caption(), "Пожалуйста подождите, идет обработка...");
  EXPECT_EQ(w.size(), QSize(505, 200));
  for (QLineEdit* e : {w.ColEntCount, w.ColWorkCount, w.ColSpeed, w.AllRegCount, w.RegCount, w.RegSpeed,
                       w.AllAreaCount, w.AreaCount, w.AreaSpeed})
    EXPECT_EQ(e->text(), "0");
  w.show();
  w.WorkDone = 0;
  w.Button1Click();
  EXPECT_TRUE(w.isVisible());
  w.WorkDone = 1;
  w.Button1->click();
  EXPECT_FALSE(w.isVisible());
}

TEST(ProgressWindow, CountersAndSpeeds) {
  const TLocaleScope russian(QLocale(QLocale::Russian, QLocale::Russia));
  TTestForms t;
  TWorkForm& w = *t.forms.WorkForm;
  w.SetColEntCount(4000000000u);
  w.SetRegCount(17);
  // 24 regions before this one in 3.99 s: (24*100+100)/(399+1) = 6.25 per second.
  w.SetRegSpeed(SpeedRule(24, 399));
  EXPECT_EQ(w.ColEntCount->text(), "4000000000");
  EXPECT_EQ(w.RegCount->text(), "17");
  EXPECT_EQ(w.RegSpeed->text(), "6,25");
  w.ResetCounters();
  EXPECT_EQ(w.RegSpeed->text(), "0");
}

TEST(HelpViewer, ShowsTheTopicFromTheBuiltInCopyWhenNoFileIsBeside) {
  TestApp();
  EXPECT_EQ(ResolveHelpFile(QStringLiteral("/nonexistent/Pagorin.hlp")), ":/help/Pagorin.hlp");
  THelpViewer viewer;
  viewer.resize(400, 300);
  viewer.ShowTopic(QStringLiteral("/nonexistent/Pagorin.hlp"), 37);
  EXPECT_EQ(viewer.LoadedFile(), ":/help/Pagorin.hlp");
  EXPECT_TRUE(viewer.Browser()->toPlainText().contains("Техническая поддержка"));
  const int topicPos = viewer.Browser()->verticalScrollBar()->value();
  viewer.ShowTopic(QStringLiteral("/nonexistent/Pagorin.hlp"), 0);
  const int contentsPos = viewer.Browser()->verticalScrollBar()->value();
  EXPECT_LT(contentsPos, 20);  // contents at the top
  EXPECT_GT(topicPos, contentsPos + 200);  // the last topic lies far below
}

TEST(Shell, ClosingTheMainWindowEndsTheProgramWithOtherWindowsOpen) {
  TTestForms t;
  InstallPlatform(nullptr);  // the real help viewer, a window of its own
  t.Main().show();
  bool forced = false;
  QTimer::singleShot(0, [&] {
    t.Main().Action("AboutMenu")->trigger();
    t.Main().Action("N8")->trigger();
    t.Main().Action("Help")->trigger();
    t.Main().Action("ExitMenu")->trigger();
  });
  QTimer::singleShot(5000, [&] {
    forced = true;
    QCoreApplication::quit();
  });
  QCoreApplication::exec();
  EXPECT_FALSE(forced);
  InstallPlatform(&t.platform);
}
