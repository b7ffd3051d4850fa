// What keeps a user's document safe in the window: saves that start from
// the document's depth, the question before unsaved changes are lost, a
// refused Save As that renames nothing, Group 4 for 1-bit TIFF saves,
// messages that name their file, and opening by dropping a file.
#include <tiffio.h>

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressBar>
#include <QScrollBar>
#include <QUrl>
#include <fstream>

#include "DocumentTestSupport.h"
#include "app/HelpViewer.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

const QMessageBox::StandardButtons kSaveDiscardCancel =
    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel;

void WriteBytes(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// The page of a TIFF file as libtiff reads it: 1-bit rows, and the compression tag.
struct TLibtiffPage {
  uint16_t compression = 0;
  uint16_t photometric = 0;
  uint32_t width = 0, height = 0;
  std::vector<std::vector<uint8_t>> rows;
};

TLibtiffPage ReadWithLibtiff(const fs::path& p) {
  TLibtiffPage page;
  TIFF* tif = TIFFOpen(p.string().c_str(), "r");
  if (!tif) return page;
  TIFFGetField(tif, TIFFTAG_COMPRESSION, &page.compression);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &page.photometric);
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &page.width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &page.height);
  std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
  for (uint32_t y = 0; y < page.height; ++y) {
    if (TIFFReadScanline(tif, row.data(), y) < 0) break;
    page.rows.push_back(row);
  }
  TIFFClose(tif);
  return page;
}

// Drops `files` (local files or folders) on the window.
bool Drop(TMainForm& f, const std::vector<fs::path>& files) {
  QMimeData data;
  QList<QUrl> urls;
  for (const fs::path& p : files) urls << QUrl::fromLocalFile(QString::fromStdString(p.string()));
  data.setUrls(urls);
  const QPoint at(f.width() / 2, f.height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&f, &drop);
  return drop.isAccepted();
}

}  // namespace

// Each save starts from the document's depth, not from what the save
// before it left in the parameters: a GIF save (8 x 1) does not turn the
// next BMP save of a 24-bit page into a palette file.
TEST(DocumentSafety, SaveAfterSaveKeepsTheDocumentsDepth) {
  struct {
    int depth;
    const char* first;
    const char* second;
    int bits, samples;  // of the second file
  } cases[] = {
      {24, "a.gif", "b.bmp", 8, 3},
      {24, "a.gif", "b.pcx", 8, 3},
      {24, "a.gif", "b.tif", 8, 3},
      {4, "a.tif", "b.bmp", 8, 1},  // 8 x 3 after the TIFF save; the 4-bit page is still 8 x 1 in a BMP
      {1, "a.jpg", "b.gif", 1, 1},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.depth) + " " + c.first + " " + c.second;
    const fs::path dir = testsupport::TempDir("safety");
    WriteBmp(dir / "page.bmp", Page(40, 24, c.depth == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit), c.depth);
    TDocWindow w;
    w.Open(dir / "page.bmp");
    const std::vector<uint8_t> opened = Pixels(w.Bitmap());
    w.SaveAs(dir / c.first);
    w.SaveAs(dir / c.second);
    if (NotBuiltYet(w.TakeMessages())) GTEST_SKIP() << "a codec is not built yet";
    EXPECT_EQ(w.f.Document().BitsPerPixel(), c.depth) << what;
    TBitmap back;
    const TIOParamsVals p = ReadParams(dir / c.second, &back);
    EXPECT_EQ(p.BitsPerSample, c.bits) << what;
    EXPECT_EQ(p.SamplesPerPixel, c.samples) << what;
    if (c.depth == 24) {
      EXPECT_EQ(Pixels(back), opened) << what;  // lossless, as straight after opening
    }
  }
}

// The colour-depth command reads the depth after the conversion; a GIF
// save before it does not make it think the page has 8 bits already.
TEST(DocumentSafety, ColourDepthAfterAGifSaveStillConverts) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBmp(dir / "page.bmp", Page(40, 24, TPixelFormat::pf24bit), 24);
  TDocWindow w;
  w.Open(dir / "page.bmp");
  w.SaveAs(dir / "page.gif");
  ASSERT_FALSE(w.f.Document().HasUnsavedChanges());
  w.Click("Bit8PerPixelMenu");
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  EXPECT_EQ(w.f.Document().BitsPerPixel(), 24);
  EXPECT_TRUE(w.TakeMessages().empty());
}

// "Выход", the close button and Alt+F4 all close the window: unsaved
// changes are asked about first, with save, don't save and cancel.
TEST(DocumentSafety, ClosingWithUnsavedChangesAsks) {
  enum TWay { wExitMenu, wCloseEvent };
  struct {
    QMessageBox::StandardButton answer;
    TWay way;
    bool closes;
    bool fileFlipped;  // the file holds the flipped page afterwards
  } cases[] = {
      {QMessageBox::Cancel, wExitMenu, false, false},   {QMessageBox::Cancel, wCloseEvent, false, false},
      {QMessageBox::Escape, wCloseEvent, false, false}, {QMessageBox::Discard, wExitMenu, true, false},
      {QMessageBox::Discard, wCloseEvent, true, false}, {QMessageBox::Save, wCloseEvent, true, true},
      {QMessageBox::Save, wExitMenu, true, true},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(int(c.answer)) + (c.way == wExitMenu ? " exit" : " close");
    const fs::path dir = testsupport::TempDir("safety");
    const TBitmap page = Page(30, 20, TPixelFormat::pf1bit);
    WriteBmp(dir / "page.bmp", page, 1);
    TDocWindow w;
    w.f.show();
    w.Open(dir / "page.bmp");
    w.Click("FlipSpeedButton");
    const std::vector<uint8_t> flipped = Pixels(w.Bitmap());
    w.t.platform.MessageAnswers.push_back(c.answer);
    if (c.way == wExitMenu) {
      w.Click("ExitMenu");
    } else {
      QCloseEvent close;  // what the close button and Alt+F4 send
      QApplication::sendEvent(&w.f, &close);
      if (close.isAccepted()) w.f.hide();
    }
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << what;
    EXPECT_EQ(messages[0].Buttons, kSaveDiscardCancel) << what;
    EXPECT_TRUE(messages[0].Text.contains("page.bmp")) << messages[0].Text.toStdString();
    EXPECT_EQ(w.f.isVisible(), !c.closes) << what;
    EXPECT_EQ(w.f.Document().HasUnsavedChanges(), c.answer != QMessageBox::Save) << what;
    TBitmap onDisk;
    ReadParams(dir / "page.bmp", &onDisk);
    EXPECT_EQ(Pixels(onDisk), c.fileFlipped ? flipped : Pixels(page)) << what;
  }
}

TEST(DocumentSafety, NothingIsAskedWhenNothingChangedAndAFailedSaveKeepsTheWindow) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBmp(dir / "page.bmp", Page(30, 20, TPixelFormat::pf1bit), 1);
  {
    TDocWindow w;
    w.f.show();
    w.Open(dir / "page.bmp");
    w.Click("ExitMenu");
    EXPECT_FALSE(w.f.isVisible());
    EXPECT_TRUE(w.TakeMessages().empty());
  }
  // A page read from a ".tiff" name cannot be saved under it: Save is
  // refused, so the window stays open with its changes.
  fs::copy_file(dir / "page.bmp", dir / "page.bmp.tmp");
  {
    TDocWindow w;
    w.Open(dir / "page.bmp");
    w.SaveAs(dir / "page.tif");
    if (NotBuiltYet(w.TakeMessages())) GTEST_SKIP() << "TIFF writer not built yet";
    fs::copy_file(dir / "page.tif", dir / "page.tiff");
    w.Open(dir / "page.tiff");
    w.f.show();
    w.Click("FlipSpeedButton");
    w.t.platform.MessageAnswers.push_back(QMessageBox::Save);
    w.Click("ExitMenu");
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[1].Text.contains("page.tiff")) << messages[1].Text.toStdString();
    EXPECT_TRUE(w.f.isVisible());
    EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  }
}

// Open over unsaved changes asks the same question; cancel keeps the page.
TEST(DocumentSafety, OpenOverUnsavedChangesAsks) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBmp(dir / "a.bmp", Page(30, 20, TPixelFormat::pf1bit), 1);
  WriteBmp(dir / "b.bmp", Page(20, 10, TPixelFormat::pf24bit), 24);
  TDocWindow w;
  w.Open(dir / "a.bmp");
  w.Click("FlipSpeedButton");
  const std::vector<uint8_t> flipped = Pixels(w.Bitmap());
  w.t.platform.MessageAnswers.push_back(QMessageBox::Cancel);
  w.Open(dir / "b.bmp");
  auto messages = w.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Buttons, kSaveDiscardCancel);
  EXPECT_EQ(Pixels(w.Bitmap()), flipped);
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  a.bmp");
  EXPECT_EQ(Part<TFileDialog>(w.f, "FileOpenDialog")->FileName.toStdString(), (dir / "a.bmp").string());
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());

  w.t.platform.MessageAnswers.push_back(QMessageBox::Discard);
  w.Open(dir / "b.bmp");
  EXPECT_EQ(w.TakeMessages().size(), 1u);
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  b.bmp");
  EXPECT_EQ(w.Bitmap().Width(), 20);
}

// Save As to a name without a writer is refused before anything changes:
// the caption and the name Save writes stay those of the document.
TEST(DocumentSafety, ARefusedSaveAsKeepsTheNameAndCaption) {
  const fs::path dir = testsupport::TempDir("safety");
  const TBitmap page = Page(30, 20, TPixelFormat::pf1bit);
  WriteBmp(dir / "a.bmp", page, 1);
  TDocWindow w;
  w.Open(dir / "a.bmp");
  w.Click("FlipSpeedButton");
  const fs::path missingDir = dir / "no such folder" / "x.bmp";
  for (const fs::path& name : {dir / "x.png", dir / "x.jpeg", dir / "x.tiff", dir / "x", missingDir}) {
    w.SaveAs(name);
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_TRUE(messages[0].Text.contains(QString::fromStdString(name.string()))) << messages[0].Text.toStdString();
    EXPECT_EQ(w.f.windowTitle(), "Pagorin:  a.bmp") << name;
    EXPECT_EQ(w.f.Document().FileName(), (dir / "a.bmp").string()) << name;
    EXPECT_TRUE(w.f.Document().HasUnsavedChanges()) << name;
    EXPECT_FALSE(fs::exists(name)) << name;
  }
  // The dialog offered the document's own name each time.
  ASSERT_FALSE(w.t.platform.FileDialogs.empty());
  EXPECT_EQ(w.t.platform.FileDialogs.back().FileName.toStdString(), (dir / "a.bmp").string());
  // Save still writes the document's file; Reload keeps its caption.
  w.Click("SaveFileMenu");
  TBitmap onDisk;
  ReadParams(dir / "a.bmp", &onDisk);
  EXPECT_EQ(Pixels(onDisk), Pixels(w.Bitmap()));
  w.Click("FlipSpeedButton");
  w.Click("ReloadFileMenu");
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  a.bmp");
  EXPECT_TRUE(w.TakeMessages().empty());
}

// 1-bit pages go into TIFF files with Group 4, colour pages with PackBits;
// libtiff reads both back to the same pixels.
TEST(DocumentSafety, OneBitTiffSavesUseGroupFour) {
  const fs::path dir = testsupport::TempDir("safety");
  const TBitmap page = Page(77, 41, TPixelFormat::pf1bit);
  WriteBmp(dir / "page.bmp", page, 1);
  TDocWindow w;
  w.Open(dir / "page.bmp");
  w.SaveAs(dir / "page.tif");
  if (NotBuiltYet(w.TakeMessages())) GTEST_SKIP() << "TIFF writer not built yet";
  const TLibtiffPage back = ReadWithLibtiff(dir / "page.tif");
  EXPECT_EQ(back.compression, COMPRESSION_CCITTFAX4);
  ASSERT_EQ(back.width, 77u);
  ASSERT_EQ(back.rows.size(), 41u);
  // A set bit of the page is white; libtiff's bit means white or black as the photometric says.
  for (int32_t y = 0; y < 41; ++y)
    for (int32_t x = 0; x < 77; ++x) {
      const bool bit = (back.rows[size_t(y)][size_t(x / 8)] >> (7 - x % 8)) & 1;
      const bool white = back.photometric == PHOTOMETRIC_MINISWHITE ? !bit : bit;
      ASSERT_EQ(white, page.GetBit(x, y)) << x << "," << y;
    }

  WriteBmp(dir / "colour.bmp", Page(20, 10, TPixelFormat::pf24bit), 24);
  w.Open(dir / "colour.bmp");
  w.SaveAs(dir / "colour.tif");
  EXPECT_EQ(ReadWithLibtiff(dir / "colour.tif").compression, COMPRESSION_PACKBITS);
}

// Every message about a file names it; a codec's text is not doubled; a
// PNG is called a format that does not open.
TEST(DocumentSafety, MessagesNameTheFileOnce) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBytes(dir / "bad.tif", std::string("XX*\0\x08\0\0\0\0\0", 10));
  WriteBytes(dir / "bad.gif", "this is no gif at all");
  WriteBytes(dir / "page.png", std::string("\x89PNG\r\n\x1a\n0000", 12));
  WriteBytes(dir / "bad.bmp", "BM this is no bitmap");
  struct {
    const char* name;
    const char* reason;  // appears exactly once
  } cases[] = {
      {"bad.tif", "unrecognized TIFF"},
      {"bad.gif", "unrecognized GIF"},
      {"bad.bmp", "unrecognized BMP"},
      {"page.png", "PNG"},
      {"missing.bmp", "Cannot open file"},
  };
  TDocWindow w;
  for (const auto& c : cases) {
    w.Open(dir / c.name);
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << c.name;
    const QString text = messages[0].Text;
    EXPECT_EQ(text.count(QString::fromStdString((dir / c.name).string())), 1) << text.toStdString();
    EXPECT_EQ(text.count(QString::fromUtf8(c.reason)), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("не содержит изображения"))) << text.toStdString();
  }
}

// A file dropped on the window opens as Open would; of several the first;
// a folder gives Open's error, naming it; unsaved changes are asked about.
TEST(DocumentSafety, DroppingAFileOpensIt) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBmp(dir / "a.bmp", Page(30, 20, TPixelFormat::pf1bit), 1);
  WriteBmp(dir / "b.bmp", Page(21, 11, TPixelFormat::pf24bit), 24);
  fs::create_directory(dir / "folder.bmp");
  TDocWindow w;
  w.f.show();
  ASSERT_TRUE(Drop(w.f, {dir / "a.bmp", dir / "b.bmp"}));
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  a.bmp");
  EXPECT_EQ(w.Bitmap().Width(), 30);
  EXPECT_EQ(Part<TFileDialog>(w.f, "FileOpenDialog")->FileName.toStdString(), (dir / "a.bmp").string());

  Drop(w.f, {dir / "folder.bmp"});
  auto messages = w.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].Text.contains(QString::fromStdString((dir / "folder.bmp").string())));
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  a.bmp");

  w.Click("FlipSpeedButton");
  w.t.platform.MessageAnswers.push_back(QMessageBox::Cancel);
  Drop(w.f, {dir / "b.bmp"});
  messages = w.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Buttons, kSaveDiscardCancel);
  EXPECT_EQ(w.Bitmap().Width(), 30);
  w.t.platform.MessageAnswers.push_back(QMessageBox::Discard);
  Drop(w.f, {dir / "b.bmp"});
  EXPECT_EQ(w.Bitmap().Width(), 21);
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  b.bmp");
}

// The progress bar is empty again once a rotation or flip is done.
TEST(DocumentSafety, TheProgressBarIsEmptyAfterATurn) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBmp(dir / "page.bmp", Page(300, 200, TPixelFormat::pf24bit), 24);
  TDocWindow w;
  w.Open(dir / "page.bmp");
  auto* bar = Part<QProgressBar>(w.f, "MainProgressBar");
  for (const char* name : {"RotateLeftSpeedButton", "RotateRightSpeedButton", "Rotate180SpeedButton", "FlipSpeedButton"}) {
    bar->setValue(100);
    w.Click(name);
    EXPECT_EQ(bar->value(), 0) << name;
  }
}

// A corrupt file named on the command line leaves the window as a start
// without a file does: no scroll bars, no zoom, the plain caption.
TEST(DocumentSafety, ACorruptCommandLineFileLeavesAnEmptyWindow) {
  const fs::path dir = testsupport::TempDir("safety");
  WriteBytes(dir / "bad.tif", std::string("II*\0\x08\0\0\0\xff\xff", 10));
  for (const QStringList& args : {QStringList(), QStringList{QString::fromStdString((dir / "bad.tif").string())}}) {
    TTestForms t(args);
    TMainForm& f = t.Main();
    f.show();
    QApplication::processEvents();
    f.resize(700, 500);
    QApplication::processEvents();
    ASSERT_EQ(t.platform.Messages.size(), args.size());
    if (!args.isEmpty()) {
      EXPECT_TRUE(t.platform.Messages[0].Text.contains(args[0])) << t.platform.Messages[0].Text.toStdString();
    }
    EXPECT_EQ(f.windowTitle(), "Pagorin");
    auto* view = Part<TImageBox>(f, "ViewImage");
    EXPECT_FALSE(view->HorzScrollBar()->isVisible());
    EXPECT_FALSE(view->VertScrollBar()->isVisible());
    EXPECT_EQ(Part<QComboBox>(f, "ZoomComboBox")->currentText(), QString());
    EXPECT_FALSE(f.Action("SaveFileAsMenu")->isEnabled());
  }
}

// The help window lies wholly on the screen, over the main window.
TEST(DocumentSafety, TheHelpWindowIsPlacedOnTheScreen) {
  const QRect screen(0, 0, 1024, 700);
  struct {
    QRect anchor;
  } cases[] = {{QRect(700, 500, 640, 450)}, {QRect(-300, -200, 640, 450)}, {QRect(100, 100, 640, 450)}, {QRect()}};
  for (const auto& c : cases) {
    const QRect r = HelpPlacement(QSize(620, 520), c.anchor, screen, 32);
    EXPECT_TRUE(screen.adjusted(32, 32, -32, -32).contains(r)) << r.x() << "," << r.y();
    EXPECT_EQ(r.size(), QSize(620, 520));
  }
  EXPECT_EQ(HelpPlacement(QSize(620, 520), QRect(100, 100, 640, 450), screen, 32).center(), QPoint(419, 324));
  // A screen smaller than the window: the window shrinks to it.
  const QRect small(0, 0, 600, 400);
  const QRect r = HelpPlacement(QSize(620, 520), QRect(), small, 20);
  EXPECT_TRUE(small.contains(r));
  EXPECT_EQ(r.size(), QSize(560, 360));
}

// Qt's own dialogs and buttons speak Russian under any locale.
TEST(DocumentSafety, QtsRussianTranslationsAreLoaded) {
  TestApp();
  const TLocaleScope english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_TRUE(TestApp().QtRussianLoaded());
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"), QStringLiteral("Сохранить"));
}
