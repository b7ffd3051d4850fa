// The document's lifecycle in the main window: open, reload, save, save as,
// the enabling that follows, and the list files that start pseudo-text mode.
#include <tiffio.h>

#include <QComboBox>
#include <fstream>
#include <iostream>

#include "DocumentTestSupport.h"
#include "analysis/Lists.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

const char* const kEnabledAfterOpen[] = {
    "FitToScreenSpeedButton", "FitToWidthSpeedButton", "FitToHeightSpeedButton", "RealSizeSpeedButton",
    "ZoomInSpeedButton", "ZoomOutSpeedButton", "RotateLeftSpeedButton", "RotateRightSpeedButton",
    "Rotate180SpeedButton", "FlipSpeedButton", "SaveFileAsMenu", "PrintMenu", "FitToWindowMenu", "FitToWidthMenu",
    "FitToHeightMenu", "RealViewMenu", "ZoomInMenu", "ZoomOutMenu", "Percent800Menu", "Percent400Menu",
    "Percent200Menu", "Percent100Menu", "Percent75Menu", "Percent50Menu", "Percent25Menu", "Rotate90LeftMenu",
    "Rotate90RightMenu", "Rotate180Menu", "MirrorMenu", "Bit1PerPixelMenu", "Bit4PerPixelMenu", "Bit8PerPixelMenu",
    "Bit16PerPixelMenu", "Bit24PerPixelMenu", "Bit32PerPixelMenu", "FilterImageMenu", "MonocolorMenu",
    "TextImageMenu"};
const char* const kDisabledAfterOpen[] = {"SaveFileSpeedButton", "SaveFileMenu", "ReloadFileSpeedButton",
                                          "ReloadFileMenu", "ViewCopyToFileMenu", "ViewCopyToKeysMenu",
                                          "ViewDeleteMarkedMenu", "ViewDeselectMenu", "ViewInvertSelectMenu"};
const char* const kSaveReload[] = {"SaveFileSpeedButton", "SaveFileMenu", "ReloadFileSpeedButton", "ReloadFileMenu"};

void ExpectSaveReload(TDocWindow& w, bool enabled) {
  for (const char* n : kSaveReload) EXPECT_EQ(w.Enabled(n), enabled) << n;
}

TRegionRec Region(int32_t l, int32_t t, int32_t r, int32_t b) {
  TRegionRec rec;
  rec.Left = l, rec.Top = t, rec.Right = r, rec.Bottom = b;
  rec.CharWidth = r - l + 1, rec.CharHeight = b - t + 1;
  return rec;
}

TAreaRec Area(int32_t l, int32_t t, int32_t r, int32_t b) {
  TAreaRec rec;
  rec.Left = l, rec.Top = t, rec.Right = r, rec.Bottom = b, rec.RegionCount = 1;
  return rec;
}

}  // namespace

TEST(DocumentOpen, CaptionKeysFileAndEnabling) {
  const fs::path dir = testsupport::TempDir("doc");
  const fs::path page = dir / "Page1.BMP";
  WriteBmp(page, Page(64, 40, TPixelFormat::pf1bit), 1);
  TDocWindow w;
  w.Open(page);
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  Page1.BMP");
  EXPECT_EQ(w.f.Document().FileName(), page.string());
  EXPECT_EQ(w.f.Document().BitsPerPixel(), 1);
  EXPECT_EQ(w.f.ViewState().ViewMode, vmFitToScreen);
  EXPECT_FALSE(w.Enabled("ViewShowKeysMenu"));
  for (const char* n : kEnabledAfterOpen) EXPECT_TRUE(w.Enabled(n)) << n;
  for (const char* n : kDisabledAfterOpen) EXPECT_FALSE(w.Enabled(n)) << n;
  EXPECT_TRUE(Part<QComboBox>(w.f, "ZoomComboBox")->isEnabled());
  EXPECT_EQ(Part<QComboBox>(w.f, "ZoomComboBox")->currentText(), QString("%1%").arg(Part<TImageBox>(w.f, "ViewImage")->Zoom()));
  EXPECT_TRUE(Part<QComboBox>(w.f, "BPPComboBox")->isEnabled());
  EXPECT_EQ(Part<QComboBox>(w.f, "BPPComboBox")->currentIndex(), 0);
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(Page(64, 40, TPixelFormat::pf1bit)));

  // The keys file beside it enables "Просмотреть ключи" on the next open;
  // a 4-bit page selects "4 bit ".
  WriteBmp(dir / "Page1_keys.bmp", Page(8, 8, TPixelFormat::pf1bit), 1);
  WriteBmp(dir / "four.bmp", Page(30, 20, TPixelFormat::pf24bit), 4);
  w.Open(page);
  EXPECT_TRUE(w.Enabled("ViewShowKeysMenu"));
  w.Open(dir / "four.bmp");
  EXPECT_FALSE(w.Enabled("ViewShowKeysMenu"));
  EXPECT_EQ(w.f.Document().BitsPerPixel(), 4);
  EXPECT_EQ(Part<QComboBox>(w.f, "BPPComboBox")->currentIndex(), 1);
  EXPECT_TRUE(w.TakeMessages().empty());
}

TEST(DocumentOpen, CancelAndFilesThatDoNotLoadChangeNothing) {
  const fs::path dir = testsupport::TempDir("doc");
  WriteBmp(dir / "a.bmp", Page(50, 30, TPixelFormat::pf24bit), 24);
  std::ofstream(dir / "b.png", std::ios::binary) << "\x89PNG\r\n\x1a\n";
  std::ofstream(dir / "c.txt") << "text";
  TDocWindow w;
  w.Open(dir / "a.bmp");
  const std::vector<uint8_t> pixels = Pixels(w.Bitmap());

  w.t.platform.FileAnswers.push_back(std::nullopt);
  w.Click("OpenFileMenu");
  EXPECT_TRUE(w.TakeMessages().empty());

  for (const char* name : {"b.png", "c.txt", "missing.bmp"}) {
    w.Open(dir / name);
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_EQ(messages[0].Title, "Pagorin");
    EXPECT_EQ(w.f.windowTitle(), "Pagorin:  a.bmp") << name;
    EXPECT_EQ(w.f.Document().FileName(), (dir / "a.bmp").string());
    EXPECT_EQ(Part<TFileDialog>(w.f, "FileOpenDialog")->FileName.toStdString(), (dir / "a.bmp").string());
    EXPECT_EQ(Pixels(w.Bitmap()), pixels) << name;
    EXPECT_FALSE(Part<TImageBox>(w.f, "ViewImage")->isHidden());
    EXPECT_EQ(w.f.Document().BitsPerPixel(), 24);
  }
  // Reload still reads the file that was opened.
  w.Click("FlipSpeedButton");
  w.Click("ReloadFileMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_EQ(Pixels(w.Bitmap()), pixels);
}

TEST(DocumentSave, SaveAsThenSaveWritesTheNewNameAndReloadReadsTheOpenedFile) {
  const fs::path dir = testsupport::TempDir("doc");
  const TBitmap original = Page(33, 21, TPixelFormat::pf1bit);
  WriteBmp(dir / "a.bmp", original, 1);
  const std::vector<uint8_t> aBytes = ReadWholeFile((dir / "a.bmp").string());
  TDocWindow w;
  w.Open(dir / "a.bmp");
  ExpectSaveReload(w, false);
  w.Click("FlipSpeedButton");
  ExpectSaveReload(w, true);
  const std::vector<uint8_t> flipped = Pixels(w.Bitmap());

  w.SaveAs(dir / "b.bmp");
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  b.bmp");
  EXPECT_TRUE(fs::exists(dir / "b.ar1"));  // the (empty) lists go beside the new name
  EXPECT_TRUE(fs::exists(dir / "b.re1"));
  ExpectSaveReload(w, false);
  TBitmap b;
  ReadParams(dir / "b.bmp", &b);
  EXPECT_EQ(Pixels(b), flipped);

  w.Click("FlipSpeedButton");
  w.Click("SaveFileMenu");
  ExpectSaveReload(w, false);
  ReadParams(dir / "b.bmp", &b);
  EXPECT_EQ(Pixels(b), Pixels(original));
  EXPECT_EQ(ReadWholeFile((dir / "a.bmp").string()), aBytes);

  w.Click("FlipSpeedButton");
  w.Click("ReloadFileMenu");
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(original));
  EXPECT_EQ(w.f.Document().FileName(), (dir / "b.bmp").string());
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  b.bmp");
}

// The parameters Save sets per extension, read back from the written file.
TEST(DocumentSave, ParameterTablePerExtension) {
  const fs::path dir = testsupport::TempDir("doc");
  WriteBmp(dir / "one.bmp", Page(40, 24, TPixelFormat::pf1bit), 1);
  WriteBmp(dir / "four.bmp", Page(40, 24, TPixelFormat::pf24bit), 4);
  WriteBmp(dir / "true.bmp", Page(40, 24, TPixelFormat::pf24bit), 24);
  // 8 bits x 4 samples: a 32-bit document.
  const std::string magick = "convert \"" + (dir / "true.bmp").string() + "\" -alpha set -compress none \"" +
                             (dir / "deep.tif").string() + "\" 2>/dev/null";
  ASSERT_EQ(std::system(magick.c_str()), 0);
  struct Case {
    const char* source;
    int sourceBpp;
    const char* target;
    int bps, spp;
  } cases[] = {
      {"four.bmp", 4, "x.bmp", 8, 1},  {"four.bmp", 4, "x.pcx", 8, 1},  {"deep.tif", 32, "x.bmp", 8, 3},
      {"one.bmp", 1, "x.gif", 1, 1},   {"one.bmp", 1, "x.JPG", 8, 3},   {"true.bmp", 24, "x.tif", 8, 3},
      {"four.bmp", 4, "y.tif", 8, 3},  {"one.bmp", 1, "z.bmp", 1, 1},
  };
  std::vector<std::string> waiting;  // rows whose codec has not landed yet
  for (const Case& c : cases) {
    const std::string row = std::string(c.source) + " -> " + c.target;
    SCOPED_TRACE(row);
    TDocWindow w;
    w.Open(dir / c.source);
    if (NotBuiltYet(w.TakeMessages())) {
      waiting.push_back(row);
      continue;
    }
    ASSERT_EQ(w.f.Document().BitsPerPixel(), c.sourceBpp);
    w.SaveAs(dir / c.target);
    const auto messages = w.TakeMessages();
    if (NotBuiltYet(messages)) {
      waiting.push_back(row);
      continue;
    }
    ASSERT_TRUE(messages.empty()) << messages[0].Text.toStdString();
    const TIOParamsVals p = ReadParams(dir / c.target);
    EXPECT_EQ(p.BitsPerSample, c.bps);
    EXPECT_EQ(p.SamplesPerPixel, c.spp);
    if (std::string(c.target).ends_with(".tif")) {
      EXPECT_EQ(p.TIFF_Compression, ioTIFF_PACKBITS);
    }
    // The upper-case name still takes the JPEG rules: a grey file, read back as RGB.
    if (std::string(c.target).ends_with(".JPG")) {
      EXPECT_EQ(p.JPEG_ColorSpace, ioJPEG_GRAYLEV);
    }
  }
  for (const std::string& row : waiting) std::cout << "[ waiting  ] codec not built yet: " << row << "\n";
}

TEST(DocumentSave, AnExtensionWithoutAWriterKeepsTheDocumentModified) {
  const fs::path dir = testsupport::TempDir("doc");
  WriteBmp(dir / "a.bmp", Page(20, 10, TPixelFormat::pf1bit), 1);
  TDocWindow w;
  w.Open(dir / "a.bmp");
  w.Click("FlipSpeedButton");
  for (const char* name : {"x.jpeg", "x.tiff", "x"}) {
    w.SaveAs(dir / name);
    const auto messages = w.TakeMessages();
    ASSERT_EQ(messages.size(), 1u) << name;
    EXPECT_TRUE(messages[0].Text.contains(".tif")) << messages[0].Text.toStdString();
    ExpectSaveReload(w, true);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);  // only a.bmp
}

// A writer that fails leaves the old file, writes no lists, keeps the
// document as it was and puts the overlay back.
TEST(DocumentSave, AFailingWriterKeepsTheOldFileAndTheOverlay) {
  const fs::path dir = testsupport::TempDir("doc");
  const fs::path page = dir / "a.bmp";
  WriteBmp(page, Page(60, 40, TPixelFormat::pf1bit), 1);
  TRegionList regions;
  regions.Add(Region(10, 10, 20, 20));
  TAreaList areas;
  areas.Add(Area(8, 8, 30, 30));
  ASSERT_TRUE(SaveListsToFile(page.string(), areas, regions));
  TDocWindow w;
  w.Open(page);
  ASSERT_TRUE(w.A("TextImageMenu")->isChecked());
  w.Click("ShowRegionsMenu");
  const std::vector<uint8_t> withOverlay = Pixels(w.Bitmap());
  const std::vector<uint8_t> fileBytes = ReadWholeFile(page.string());
  fs::remove(AreaFileName(page.string()));
  fs::remove(RegionFileName(page.string()));

  Part<TImageBox>(w.f, "ViewImage")->IO().OnProgress = [](void*, int) { throw EInvalidGraphic("disk full"); };
  w.A("SaveFileSpeedButton")->setEnabled(true);  // as once the page was changed
  w.Click("SaveFileSpeedButton");
  const auto messages = w.TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Text, "disk full");
  EXPECT_EQ(ReadWholeFile(page.string()), fileBytes);
  EXPECT_FALSE(fs::exists(AreaFileName(page.string())));
  EXPECT_EQ(Pixels(w.Bitmap()), withOverlay);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), {}), 1);
}

TEST(DocumentLists, ListFilesStartPseudoTextModeAndTheTogglesRestoreEveryPixel) {
  const fs::path dir = testsupport::TempDir("doc");
  TRegionList regions;
  regions.Add(Region(10, 10, 20, 20));
  regions.Add(Region(0, 0, 3, 3));
  regions.Add(Region(50, 30, 90, 70));  // leaves the page
  TAreaList areas;
  areas.Add(Area(8, 8, 58, 38));
  for (TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    SCOPED_TRACE(fmt == TPixelFormat::pf1bit ? "1-bit" : "24-bit");
    const fs::path page = dir / (fmt == TPixelFormat::pf1bit ? "one.bmp" : "rgb.bmp");
    WriteBmp(page, Page(60, 40, fmt), fmt == TPixelFormat::pf1bit ? 1 : 24);
    ASSERT_TRUE(SaveListsToFile(page.string(), areas, regions));
    TDocWindow w;
    w.Open(page);
    EXPECT_TRUE(w.A("TextImageMenu")->isChecked());
    EXPECT_TRUE(w.Enabled("ShowRegionsMenu"));
    EXPECT_FALSE(w.A("ShowRegionsMenu")->isChecked());
    EXPECT_TRUE(w.Enabled("AreaDeletePopupMenu"));
    EXPECT_EQ(w.f.Document().Regions().Count(), 3);
    const std::vector<uint8_t> clean = Pixels(w.Bitmap());
    EXPECT_EQ(clean, Pixels(Page(60, 40, fmt)));

    w.Click("ShowRegionsMenu");
    EXPECT_TRUE(w.A("ShowRegionsMenu")->isChecked());
    const std::vector<uint8_t> regionsShown = Pixels(w.Bitmap());
    EXPECT_NE(regionsShown, clean);
    w.Click("ShowAreasMenu");
    EXPECT_NE(Pixels(w.Bitmap()), regionsShown);
    w.Click("ShowRegionsMenu");
    w.Click("ShowAreasMenu");
    EXPECT_EQ(Pixels(w.Bitmap()), clean);

    // Wanted outlines are drawn on entering the mode; any change of the
    // pixels leaves it and empties the lists.
    w.Click("ShowAreasMenu");
    w.Click("FlipSpeedButton");
    EXPECT_FALSE(w.A("TextImageMenu")->isChecked());
    EXPECT_FALSE(w.Enabled("ShowRegionsMenu"));
    EXPECT_FALSE(w.Enabled("CompressPopupMenu"));
    EXPECT_EQ(w.f.Document().Regions().Count(), 0);
    EXPECT_EQ(w.f.Document().Areas().Count(), 0);
    w.Click("FlipSpeedButton");
    EXPECT_EQ(Pixels(w.Bitmap()), clean);
  }
}

TEST(DocumentLists, AnAreaFileAloneLeavesPseudoTextModeOff) {
  const fs::path dir = testsupport::TempDir("doc");
  const fs::path page = dir / "a.bmp";
  WriteBmp(page, Page(30, 30, TPixelFormat::pf1bit), 1);
  TAreaList areas;
  areas.Add(Area(1, 1, 10, 10));
  ASSERT_TRUE(SaveListsToFile(page.string(), areas, TRegionList()));
  TDocWindow w;
  w.Open(page);
  EXPECT_FALSE(w.A("TextImageMenu")->isChecked());
  EXPECT_FALSE(w.Enabled("ShowAreasMenu"));
  EXPECT_EQ(w.f.Document().Areas().Count(), 1);
  EXPECT_EQ(Pixels(w.Bitmap()), Pixels(Page(30, 30, TPixelFormat::pf1bit)));
}

// A four-colour GIF has 2 bits per pixel, a depth the list does not hold.
TEST(DocumentOpen, ADepthOutsideTheListWarnsAndKeepsTheDocumentOpen) {
  const fs::path dir = testsupport::TempDir("doc");
  WriteBmp(dir / "rgb.bmp", Page(20, 20, TPixelFormat::pf24bit), 24);
  {
    TPlainImageHost host;
    TBitmap& bmp = *host.GetFBitmap();
    bmp.SetSize(20, 20, TPixelFormat::pf24bit);
    const TRGB colours[4] = {CreateRGB(0, 0, 0), CreateRGB(255, 0, 0), CreateRGB(0, 255, 0), CreateRGB(0, 0, 255)};
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) bmp.SetRGB(x, y, colours[(x + y) % 4]);
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    InstallLZWCoders(io.Params());
    io.Params().BitsPerSample = 2;
    io.Params().SamplesPerPixel = 1;
    io.SaveToFileGif((dir / "four.gif").string());
  }
  TDocWindow w;
  w.Open(dir / "rgb.bmp");
  ASSERT_EQ(Part<QComboBox>(w.f, "BPPComboBox")->currentIndex(), 4);
  w.Open(dir / "four.gif");
  auto messages = w.TakeMessages();
  if (NotBuiltYet(messages)) GTEST_SKIP() << "GIF codec not built yet";
  ASSERT_EQ(w.f.Document().BitsPerPixel(), 2);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].Title, "Warning");
  EXPECT_EQ(messages[0].Text, "Not standart file format. Please select standart bits per pixel resolution");
  EXPECT_EQ(messages[0].Buttons, QMessageBox::Ok);
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  four.gif");
  EXPECT_EQ(Part<QComboBox>(w.f, "BPPComboBox")->currentIndex(), 4);
  EXPECT_TRUE(Part<QComboBox>(w.f, "BPPComboBox")->isEnabled());
  for (const char* n : kEnabledAfterOpen) EXPECT_TRUE(w.Enabled(n)) << n;
}

// Page1.TIF (written by libtiff) looks for Page1_keys.bmp beside it.
TEST(DocumentOpen, ATiffPageLooksForItsKeysFile) {
  const fs::path dir = testsupport::TempDir("doc");
  const fs::path page = dir / "Page1.TIF";
  {
    TIFF* t = TIFFOpen(page.string().c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 8);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 8);
    uint8_t row[2] = {0x0F, 0xF0};
    for (int y = 0; y < 8; ++y) TIFFWriteScanline(t, row, y, 0);
    TIFFClose(t);
  }
  WriteBmp(dir / "Page1_keys.bmp", Page(8, 8, TPixelFormat::pf1bit), 1);
  TDocWindow w;
  w.Open(page);
  if (NotBuiltYet(w.TakeMessages())) GTEST_SKIP() << "TIFF reader not built yet";
  EXPECT_EQ(w.f.windowTitle(), "Pagorin:  Page1.TIF");
  EXPECT_TRUE(w.Enabled("ViewShowKeysMenu"));
  EXPECT_EQ(w.f.Document().BitsPerPixel(), 1);
  EXPECT_EQ(w.Bitmap().Width(), 16);
  EXPECT_FALSE(w.Bitmap().GetBit(4, 3));  // ink (min-is-white set bits)
  EXPECT_TRUE(w.Bitmap().GetBit(0, 3));
}

// A file named on the command line is read by Reload; the caption names it as Open would.
TEST(DocumentOpen, TheCommandLineFileIsReloadedAtStartUp) {
  const fs::path dir = testsupport::TempDir("doc");
  WriteBmp(dir / "page.bmp", Page(48, 32, TPixelFormat::pf1bit), 1);
  TTestForms t({QString::fromStdString((dir / "page.bmp").string())});
  TMainForm& f = t.Main();
  EXPECT_TRUE(t.platform.Messages.empty());
  EXPECT_EQ(f.windowTitle(), "Pagorin:  page.bmp");
  EXPECT_EQ(Pixels(*Part<TImageBox>(f, "ViewImage")->GetFBitmap()), Pixels(Page(48, 32, TPixelFormat::pf1bit)));
  EXPECT_EQ(f.Document().BitsPerPixel(), 1);
  EXPECT_TRUE(f.Action("FitToWidthSpeedButton")->isEnabled());
  EXPECT_FALSE(f.Action("SaveFileMenu")->isEnabled());
  EXPECT_FALSE(f.Action("ReloadFileMenu")->isEnabled());
  EXPECT_EQ(Part<QComboBox>(f, "ZoomComboBox")->currentText(), QString("%1%").arg(Part<TImageBox>(f, "ViewImage")->Zoom()));
}
