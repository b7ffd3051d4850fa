// Every page of a multi-page file from the window, and undo and redo of the
// commands that change the page.
#include <tiffio.h>

#include <QKeySequence>
#include <QMouseEvent>
#include <tuple>

#include "DocumentTestSupport.h"
#include "analysis/Lists.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

// Page p of the fax is 40 + 8p wide and 24 high, with an ink of its own.
int32_t FaxWidth(int p) { return 40 + 8 * p; }

void WriteFax(const fs::path& path, int pages) {
  TIFF* t = TIFFOpen(path.string().c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (int p = 0; p < pages; ++p) {
    const int w = FaxWidth(p);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 24);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 24);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
    for (int y = 0; y < 24; ++y) {
      std::vector<uint8_t> row(size_t(w + 7) / 8, 0);
      for (int x = 0; x < w; ++x)
        if ((x + 2 * y + 3 * p) % 5 == 0 || y < p + 1) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

int gTiffWarnings = 0;
void CountWarning(const char*, const char*, va_list) { ++gTiffWarnings; }

// What libtiff finds in every directory: the tags that describe the page
// and its compressed strips as they lie in the file.
struct TRawPage {
  uint32_t w = 0, h = 0;
  uint16_t compression = 0, photometric = 0;
  std::vector<uint8_t> strips;
  bool operator==(const TRawPage&) const = default;
};

std::vector<TRawPage> RawPages(const fs::path& path) {
  std::vector<TRawPage> pages;
  TIFF* t = TIFFOpen(path.string().c_str(), "r");
  if (!t) return pages;
  do {
    TRawPage p;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.h);
    TIFFGetField(t, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &p.photometric);
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
      std::vector<uint8_t> buf(size_t(TIFFRawStripSize(t, s)));
      const tmsize_t n = TIFFReadRawStrip(t, s, buf.data(), tmsize_t(buf.size()));
      if (n > 0) p.strips.insert(p.strips.end(), buf.begin(), buf.begin() + n);
    }
    pages.push_back(p);
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  return pages;
}

// Ink of a page as libtiff decodes it.
std::vector<bool> Ink(const fs::path& path, int page) {
  std::vector<bool> ink;
  TIFF* t = TIFFOpen(path.string().c_str(), "r");
  if (!t) return ink;
  if (TIFFSetDirectory(t, tdir_t(page))) {
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> rgba(size_t(w) * h);
    if (TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0))
      for (uint32_t v : rgba) ink.push_back(TIFFGetR(v) < 128);
  }
  TIFFClose(t);
  return ink;
}

std::vector<bool> Ink(const TBitmap& b) {
  std::vector<bool> ink;
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) ink.push_back(!b.GetBit(x, y));
  return ink;
}

TRegionRec Region(int32_t l, int32_t t, int32_t r, int32_t b) {
  TRegionRec x;
  x.Left = l, x.Top = t, x.Right = r, x.Bottom = b;
  return x;
}
TAreaRec Area(int32_t l, int32_t t, int32_t r, int32_t b) {
  TAreaRec x;
  x.Left = l, x.Top = t, x.Right = r, x.Bottom = b, x.RegionCount = 1;
  return x;
}

// One region and one area in the list files of `docName`.
void WriteLists(const fs::path& docName, int32_t right, int32_t bottom) {
  TRegionList regions;
  regions.Add(Region(2, 2, right, bottom));
  TAreaList areas;
  areas.Add(Area(1, 1, right + 1, bottom + 1));
  ASSERT_TRUE(SaveListsToFile(docName.string(), areas, regions));
}

const char* const kBackItems[] = {"FirstPageSpeedButton", "PriorPageSpeedButton", "FirstPageMenu", "PriorPageMenu"};
const char* const kForwardItems[] = {"NextPageSpeedButton", "LastPageSpeedButton", "NextPageMenu", "LastPageMenu"};

void ExpectNavigation(TDocWindow& w, int page, int count) {
  SCOPED_TRACE(testing::Message() << "page " << page << " of " << count);
  EXPECT_EQ(w.f.Document().PageIndex(), page);
  EXPECT_EQ(w.f.Document().PageTotal(), count);
  EXPECT_EQ(w.Bitmap().Width(), count > 1 ? FaxWidth(page) : w.Bitmap().Width());
  for (const char* n : kBackItems) EXPECT_EQ(w.Enabled(n), page > 0) << n;
  for (const char* n : kForwardItems) EXPECT_EQ(w.Enabled(n), page + 1 < count) << n;
  EXPECT_EQ(w.Enabled("GoToPageMenu"), count > 1);
  EXPECT_EQ(w.Enabled("GoToPageSpeedButton"), count > 1);
  EXPECT_EQ(w.f.BandShown(bnPages), count > 1);
}

}  // namespace

TEST(Pages, NextLastFirstAndATypedPageAndTheBandOnlyForSeveralPages) {
  const fs::path dir = testsupport::TempDir("pages");
  WriteFax(dir / "fax.tif", 3);
  WriteBmp(dir / "one.bmp", Page(30, 20, TPixelFormat::pf1bit), 1);
  TDocWindow w;
  EXPECT_FALSE(w.f.BandShown(bnPages));
  w.Open(dir / "fax.tif");
  ExpectNavigation(w, 0, 3);
  w.Click("NextPageMenu");
  ExpectNavigation(w, 1, 3);
  w.Click("LastPageSpeedButton");
  ExpectNavigation(w, 2, 3);
  w.Click("NextPageMenu");  // past the last page: nothing
  ExpectNavigation(w, 2, 3);
  w.Click("FirstPageMenu");
  ExpectNavigation(w, 0, 3);
  w.t.platform.PageAnswers.push_back(2);
  w.Click("GoToPageMenu");
  ASSERT_EQ(w.t.platform.PageDialogs.size(), 1u);
  EXPECT_EQ(w.t.platform.PageDialogs[0], std::make_pair(1, 3));
  ExpectNavigation(w, 1, 3);
  w.Click("PriorPageSpeedButton");
  ExpectNavigation(w, 0, 3);
  w.t.platform.PageAnswers.push_back(std::nullopt);  // cancelled
  w.Click("GoToPageSpeedButton");
  ExpectNavigation(w, 0, 3);
  EXPECT_TRUE(w.TakeMessages().empty());
  // Each page is the file's own page, as libtiff decodes it.
  w.Click("LastPageMenu");
  EXPECT_EQ(Ink(w.Bitmap()), Ink(dir / "fax.tif", 2));

  // Opening goes to the first page of a file; a file of one page hides the band.
  w.Open(dir / "fax.tif");
  ExpectNavigation(w, 0, 3);
  w.Open(dir / "one.bmp");
  ExpectNavigation(w, 0, 1);
}

TEST(Pages, ShortcutsOfTheNewItems) {
  TDocWindow w;
  const std::pair<const char*, const char*> cases[] = {
      {"FirstPageMenu", "Ctrl+Home"}, {"PriorPageMenu", "Ctrl+PgUp"}, {"NextPageMenu", "Ctrl+PgDown"},
      {"LastPageMenu", "Ctrl+End"},   {"GoToPageMenu", "Ctrl+G"},     {"UndoMenu", "Ctrl+Z"}};
  for (const auto& [name, keys] : cases) EXPECT_EQ(w.A(name)->shortcut(), QKeySequence(keys)) << name;
  EXPECT_EQ(w.A("RedoMenu")->shortcuts(),
            QList<QKeySequence>({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")}));
  EXPECT_EQ(w.A("UndoMenu")->text(), "Отменить");
  EXPECT_EQ(w.A("RedoMenu")->text(), "Повторить");
  EXPECT_EQ(w.A("GoToPageMenu")->text(), "Перейти к странице...");
  EXPECT_FALSE(w.Enabled("UndoMenu"));
  EXPECT_FALSE(w.Enabled("RedoMenu"));
}

TEST(Pages, LeavingAChangedPageAsksAsOpeningDoes) {
  const fs::path dir = testsupport::TempDir("pages");
  WriteFax(dir / "fax.tif", 3);
  const std::vector<TRawPage> before = RawPages(dir / "fax.tif");
  TDocWindow w;
  w.Open(dir / "fax.tif");
  w.Click("MirrorMenu");
  ASSERT_TRUE(w.f.Document().HasUnsavedChanges());

  w.t.platform.MessageAnswers.push_back(QMessageBox::Cancel);
  w.Click("NextPageMenu");
  auto asked = w.TakeMessages();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].Title, "Warning");
  EXPECT_EQ(asked[0].Buttons, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  EXPECT_TRUE(asked[0].Text.contains("fax.tif")) << asked[0].Text.toStdString();
  EXPECT_EQ(w.f.Document().PageIndex(), 0);
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  EXPECT_TRUE(w.Enabled("UndoMenu"));

  w.t.platform.MessageAnswers.push_back(QMessageBox::Discard);
  w.Click("NextPageMenu");
  EXPECT_EQ(w.TakeMessages().size(), 1u);
  EXPECT_EQ(w.f.Document().PageIndex(), 1);
  EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
  EXPECT_FALSE(w.Enabled("UndoMenu"));  // another page: a new history
  EXPECT_EQ(RawPages(dir / "fax.tif"), before);

  w.Click("MirrorMenu");
  const std::vector<bool> flipped = Ink(w.Bitmap());
  ASSERT_NE(flipped, Ink(dir / "fax.tif", 1));
  w.t.platform.MessageAnswers.push_back(QMessageBox::Save);  // saved, then gone
  w.Click("FirstPageMenu");
  EXPECT_EQ(w.TakeMessages().size(), 1u);
  EXPECT_EQ(w.f.Document().PageIndex(), 0);
  EXPECT_EQ(Ink(dir / "fax.tif", 1), flipped);
  EXPECT_EQ(RawPages(dir / "fax.tif")[0], before[0]);

  // Nothing unsaved: nothing asked.
  w.Click("LastPageMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_EQ(w.f.Document().PageIndex(), 2);
}

TEST(Pages, SavingPage2KeepsPages1And3ByteForByte) {
  const fs::path dir = testsupport::TempDir("pages");
  const fs::path fax = dir / "fax.tif";
  WriteFax(fax, 3);
  const std::vector<TRawPage> before = RawPages(fax);
  ASSERT_EQ(before.size(), 3u);
  TDocWindow w;
  w.Open(fax);
  w.Click("NextPageMenu");
  w.Click("MirrorMenu");
  const std::vector<bool> shown = Ink(w.Bitmap());
  w.Click("SaveFileMenu");
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_FALSE(w.f.Document().HasUnsavedChanges());

  gTiffWarnings = 0;
  const TIFFErrorHandler oldWarning = TIFFSetWarningHandler(CountWarning);
  const TIFFErrorHandler oldError = TIFFSetErrorHandler(CountWarning);
  const std::vector<TRawPage> after = RawPages(fax);
  const std::vector<bool> page2 = Ink(fax, 1);
  TIFFSetWarningHandler(oldWarning);
  TIFFSetErrorHandler(oldError);
  EXPECT_EQ(gTiffWarnings, 0);
  ASSERT_EQ(after.size(), 3u);
  EXPECT_EQ(after[0], before[0]);
  EXPECT_EQ(after[2], before[2]);
  EXPECT_EQ(page2, shown);
  EXPECT_NE(after[1].strips, before[1].strips);

  // The saved page is the one the window shows again.
  w.Click("ReloadFileMenu");
  EXPECT_EQ(w.f.Document().PageIndex(), 1);
  EXPECT_EQ(Ink(w.Bitmap()), shown);
}

TEST(Pages, EachPageHasItsOwnListsAndKeysImage) {
  const fs::path dir = testsupport::TempDir("pages");
  const fs::path fax = dir / "fax.tif";
  WriteFax(fax, 3);
  WriteLists(dir / "fax_page2.tif", 20, 10);
  WriteBmp(dir / "fax_page2_keys.bmp", Page(8, 8, TPixelFormat::pf1bit), 1);
  TDocWindow w;
  w.Open(fax);
  EXPECT_FALSE(w.f.Document().TextMode());
  EXPECT_FALSE(w.Enabled("ViewShowKeysMenu"));
  w.Click("NextPageMenu");
  EXPECT_TRUE(w.f.Document().TextMode());
  EXPECT_TRUE(w.A("TextImageMenu")->isChecked());
  ASSERT_EQ(w.f.Document().Regions().Count(), 1);
  EXPECT_EQ(w.f.Document().Regions()[0].Right, 20);
  EXPECT_TRUE(w.Enabled("ViewShowKeysMenu"));
  w.Click("NextPageMenu");
  EXPECT_FALSE(w.f.Document().TextMode());
  EXPECT_FALSE(w.Enabled("ViewShowKeysMenu"));

  // Saving page 3 writes its lists under its own names; page 1 keeps the plain ones.
  w.Click("MirrorMenu");
  w.Click("SaveFileMenu");
  EXPECT_TRUE(fs::exists(dir / "fax_page3.ar1"));
  EXPECT_TRUE(fs::exists(dir / "fax_page3.re1"));
  EXPECT_FALSE(fs::exists(dir / "fax.ar1"));
  w.Click("FirstPageMenu");
  w.Click("MirrorMenu");
  w.Click("SaveFileMenu");
  EXPECT_TRUE(fs::exists(dir / "fax.ar1"));
  EXPECT_TRUE(fs::exists(dir / "fax.re1"));
  EXPECT_EQ(fs::file_size(dir / "fax_page2.re1"), 32u);  // page 2's lists untouched
}

namespace {

struct TShown {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> pixels;
  std::vector<TRegionRec> regions;
  std::vector<TAreaRec> areas;
  bool textMode = false, areasTicked = false, saveEnabled = false;
};

TShown Shown(TDocWindow& w) {
  TShown s;
  s.w = w.Bitmap().Width();
  s.h = w.Bitmap().Height();
  s.pixels = Pixels(w.Bitmap());
  s.regions = w.f.Document().Regions().Items();
  s.areas = w.f.Document().Areas().Items();
  s.textMode = w.f.Document().TextMode();
  s.areasTicked = w.A("ShowAreasMenu")->isChecked();
  s.saveEnabled = w.Enabled("SaveFileMenu");
  return s;
}

void ExpectShown(TDocWindow& w, const TShown& want, const char* what) {
  SCOPED_TRACE(what);
  const TShown got = Shown(w);
  EXPECT_EQ(got.w, want.w);
  EXPECT_EQ(got.h, want.h);
  EXPECT_TRUE(got.pixels == want.pixels) << "pixels differ";
  ASSERT_EQ(got.regions.size(), want.regions.size());
  for (size_t i = 0; i < got.regions.size(); ++i) {
    EXPECT_EQ(got.regions[i].Left, want.regions[i].Left);
    EXPECT_EQ(got.regions[i].Bottom, want.regions[i].Bottom);
  }
  ASSERT_EQ(got.areas.size(), want.areas.size());
  for (size_t i = 0; i < got.areas.size(); ++i) EXPECT_EQ(got.areas[i].Right, want.areas[i].Right);
  EXPECT_EQ(got.textMode, want.textMode);
  EXPECT_EQ(got.areasTicked, want.areasTicked);
  EXPECT_EQ(got.saveEnabled, want.saveEnabled);
}

}  // namespace

// In pseudo-text mode with the area outlines drawn: a rotation and a filter
// leave it; undo comes back to the page, lists, mode and outlines as opened,
// unmodified; redo repeats both.
TEST(Undo, RotateAndFilterUndoneAndRedonePixelForPixel) {
  const fs::path dir = testsupport::TempDir("undo");
  WriteBmp(dir / "page.bmp", Page(60, 36, TPixelFormat::pf1bit), 1);
  WriteLists(dir / "page.bmp", 30, 20);
  TDocWindow w;
  w.Open(dir / "page.bmp");
  ASSERT_TRUE(w.f.Document().TextMode());
  w.Click("ShowAreasMenu");
  const TShown opened = Shown(w);
  ASSERT_NE(opened.pixels, Pixels(w.f.PageWithoutOverlay()));  // the outlines are on the page

  w.Click("RotateLeftSpeedButton");
  const TShown turned = Shown(w);
  EXPECT_EQ(turned.w, 36);
  EXPECT_FALSE(turned.textMode);
  EXPECT_TRUE(w.Enabled("UndoMenu"));
  w.Click("FilterImageMenu");
  const TShown filtered = Shown(w);
  ASSERT_NE(filtered.pixels, turned.pixels);
  EXPECT_FALSE(w.Enabled("RedoMenu"));

  w.Click("UndoMenu");
  ExpectShown(w, turned, "undo the filter");
  EXPECT_TRUE(w.Enabled("RedoMenu"));
  w.Click("UndoMenu");
  ExpectShown(w, opened, "undo the rotation");
  EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
  EXPECT_FALSE(w.Enabled("UndoMenu"));
  EXPECT_TRUE(w.Enabled("ShowRegionsMenu"));  // the text-mode items are back
  w.Click("UndoMenu");  // nothing more to undo
  ExpectShown(w, opened, "nothing to undo");

  w.Click("RedoMenu");
  ExpectShown(w, turned, "redo the rotation");
  w.Click("RedoMenu");
  ExpectShown(w, filtered, "redo the filter");
  EXPECT_FALSE(w.Enabled("RedoMenu"));
  EXPECT_TRUE(w.f.Document().HasUnsavedChanges());
  EXPECT_TRUE(w.TakeMessages().empty());
}

TEST(Undo, ColourDepthSaveAndReload) {
  const fs::path dir = testsupport::TempDir("undo");
  WriteBmp(dir / "rgb.bmp", Page(64, 48, TPixelFormat::pf24bit), 24);
  TDocWindow w;
  w.Open(dir / "rgb.bmp");
  const std::vector<uint8_t> original = Pixels(w.Bitmap());
  w.Click("Bit4PerPixelMenu");
  ASSERT_NE(Pixels(w.Bitmap()), original);
  const std::vector<uint8_t> reduced = Pixels(w.Bitmap());
  w.Click("UndoMenu");
  EXPECT_EQ(Pixels(w.Bitmap()), original);
  EXPECT_EQ(Part<QComboBox>(w.f, "BPPComboBox")->currentIndex(), 4);
  EXPECT_FALSE(w.Enabled("SaveFileMenu"));
  w.Click("RedoMenu");
  EXPECT_EQ(Pixels(w.Bitmap()), reduced);
  EXPECT_TRUE(w.Enabled("SaveFileMenu"));

  // Saved: undoing makes the page differ from its file again, redoing does not.
  w.Click("SaveFileMenu");
  EXPECT_FALSE(w.Enabled("SaveFileMenu"));
  w.Click("UndoMenu");
  EXPECT_TRUE(w.Enabled("SaveFileMenu"));
  w.Click("RedoMenu");
  EXPECT_FALSE(w.Enabled("SaveFileMenu"));

  // Reload reads the file again and starts a new history; saving is no step.
  w.Click("Rotate180Menu");
  w.Click("ReloadFileMenu");
  EXPECT_FALSE(w.Enabled("UndoMenu"));
  EXPECT_FALSE(w.Enabled("RedoMenu"));
  EXPECT_EQ(Pixels(w.Bitmap()), reduced);
}

// "Удалить отмеченное" keeps pseudo-text mode and changes the region list:
// undo brings back the regions with their marks, the marks drawn, and the
// marking commands.
TEST(Undo, DeleteMarkedComesBackWithItsMarks) {
  const fs::path dir = testsupport::TempDir("undo");
  TBitmap page(60, 36, TPixelFormat::pf1bit);
  page.Fill1(true);
  for (int32_t y = 4; y < 12; ++y)
    for (int32_t x = 4; x < 14; ++x) page.SetBit(x, y, false);
  WriteBmp(dir / "page.bmp", page, 1);
  WriteLists(dir / "page.bmp", 14, 12);
  TDocWindow w;
  w.ShowWithViewWidth(300);
  w.Open(dir / "page.bmp");
  ASSERT_TRUE(w.f.Document().TextMode());
  // A Shift click on the region marks it.
  TImageBox* view = Part<TImageBox>(w.f, "ViewImage");
  QPoint at(-1, -1);
  for (int x = 0; x < view->width() && at.x() < 0; ++x)
    if (view->XScr2Bmp(x) == 9) at.setX(x);
  for (int y = 0; y < view->height() && at.y() < 0; ++y)
    if (view->YScr2Bmp(y) == 8) at.setY(y);
  ASSERT_TRUE(at.x() >= 0 && at.y() >= 0);
  for (auto [type, button, buttons] :
       {std::tuple{QEvent::MouseMove, Qt::NoButton, Qt::MouseButtons(Qt::NoButton)},
        std::tuple{QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)},
        std::tuple{QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton)}}) {
    QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::ShiftModifier);
    QApplication::sendEvent(view, &e);
  }
  ASSERT_TRUE(w.Enabled("ViewDeleteMarkedMenu"));
  const TShown marked = Shown(w);
  ASSERT_EQ(marked.regions.size(), 1u);
  ASSERT_EQ(marked.regions[0].Marked, 1);

  w.Click("ViewDeleteMarkedMenu");
  const TShown deleted = Shown(w);
  ASSERT_NE(deleted.pixels, marked.pixels);
  EXPECT_TRUE(deleted.regions.empty());
  EXPECT_TRUE(deleted.textMode);

  w.Click("UndoMenu");
  ExpectShown(w, marked, "undo delete marked");
  EXPECT_EQ(w.f.Document().Regions()[0].Marked, 1);
  EXPECT_TRUE(w.Enabled("ViewDeleteMarkedMenu"));
  EXPECT_TRUE(w.Enabled("AreaDeletePopupMenu"));
  w.Click("RedoMenu");
  ExpectShown(w, deleted, "redo delete marked");
  EXPECT_FALSE(w.Enabled("ViewDeleteMarkedMenu"));
}
