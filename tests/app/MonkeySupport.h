// The monkey: a seeded random user of the real main window. It makes a
// folder of small pages (a 3-page TIFF, a BMP, a broken file), opens the
// window on them and then, step by step, does what a user can reach: an
// enabled and visible command (a tool button, a menu item in a shown menu,
// a popup item after a right click), marking drags, double-clicks, keys
// and input-method text in comment mode, zoom-box text, wheel events and
// resizes, with scripted answers to every dialog. After every step it checks
// what must hold whatever was done; the first broken rule ends the run with
// the step, the seed and the steps before it.
#pragma once

#include <tiffio.h>

#include <QComboBox>
#include <QInputMethodEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QToolButton>
#include <QWheelEvent>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "EditWindowSupport.h"
#include "pseudotext/Overlay.h"
#include "view/PictureImage.h"
#include "view/ScrollBox.h"

namespace monkey {

namespace fs = std::filesystem;

inline int EnvInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  if (!v || !*v) return fallback;
  return std::atoi(v);
}

// Writes 1-bit or 24-bit pages as one uncompressed/fax TIFF.
inline void WriteTiffPages(const fs::path& path, const std::vector<TBitmap>& pages) {
  TIFF* t = TIFFOpen(path.string().c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (size_t p = 0; p < pages.size(); ++p) {
    const TBitmap& b = pages[p];
    const bool mono = b.PixelFormat() == TPixelFormat::pf1bit;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(b.Width()));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(b.Height()));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, mono ? 1 : 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, mono ? 1 : 3);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, mono ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, mono ? COMPRESSION_CCITTFAX4 : COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, uint32_t(b.Height()));
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, uint16_t(p), uint16_t(pages.size()));
    for (int32_t y = 0; y < b.Height(); ++y) {
      std::vector<uint8_t> row;
      if (mono) {
        row.assign(size_t(b.Width() + 7) / 8, 0);
        for (int32_t x = 0; x < b.Width(); ++x)
          if (!b.GetBit(x, y)) row[size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
      } else {
        for (int32_t x = 0; x < b.Width(); ++x) {
          const TRGB c = b.Pixel(x, y);
          row.insert(row.end(), {c.r, c.g, c.b});
        }
      }
      TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Whether a file the window wrote is complete: an image our loader reads,
// list files of whole records. Empty when it is; else why not.
inline std::string CompleteFileProblem(const fs::path& p) {
  const std::string name = p.filename().string();
  const std::string ext = p.extension().string();
  const auto size = fs::file_size(p);
  if (!name.empty() && name[0] == '.' && name.find(".tmp") != std::string::npos) return "a temporary left behind";
  if (ext.size() == 4 && ext.substr(0, 3) == ".ar") return size % 28 == 0 ? "" : "partial area list";
  if (ext.size() == 4 && ext.substr(0, 3) == ".re") return size % 32 == 0 ? "" : "partial region list";
  std::string why = "no image";
  try {
    TBitmap b;
    doctest::ReadParams(p, &b);
    if (b.Width() >= 1 && b.Height() >= 1) return "";
  } catch (const std::exception& e) {
    why = e.what();
  }
  // The copies of marked regions and of a pseudo-text image are BMP
  // whatever name they were given.
  try {
    TPlainImageHost host;
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    io.LoadFromFileBMP(p.string());
    if (!host.GetFBitmap()->Empty()) return "";
  } catch (const std::exception&) {
  }
  return "does not read back: " + why;
}

// What a user can reach of an action: enabled, visible, and shown in a menu
// that is itself reachable or on a band that is shown. Popup items count
// when their popup's view is shown.
struct TReach {
  QMenu* viewPopup = nullptr;
  QMenu* textPopup = nullptr;
  QWidget* viewImage = nullptr;
  QWidget* textImage = nullptr;

  bool MenuReachable(QMenu* m, int depth = 0) const {
    if (depth > 4) return false;
    if (m == viewPopup) return viewImage->isVisible() && viewImage->isEnabled();
    if (m == textPopup) return textImage->isVisible() && textImage->isEnabled();
    QAction* heading = m->menuAction();
    if (!heading->isVisible() || !heading->isEnabled()) return false;
    for (QObject* o : heading->associatedObjects()) {
      if (qobject_cast<QMenuBar*>(o)) return true;
      if (auto* parent = qobject_cast<QMenu*>(o); parent && MenuReachable(parent, depth + 1)) return true;
    }
    return false;
  }
  bool Reachable(QAction* a) const {
    if (!a || a->isSeparator() || a->menu() || !a->isEnabled() || !a->isVisible()) return false;
    for (QObject* o : a->associatedObjects()) {
      if (auto* m = qobject_cast<QMenu*>(o)) {
        if (MenuReachable(m)) return true;
      } else if (auto* w = qobject_cast<QToolButton*>(o)) {
        if (w->isVisible() && w->isEnabled()) return true;
      }
    }
    return false;
  }
  bool InPopup(QAction* a, QMenu* popup) const {
    for (QObject* o : a->associatedObjects())
      if (o == popup) return true;
    return false;
  }
};

// The answer given to a file dialog and whether it is one a command may
// fail on (cancel and valid names must not fail).
struct TFileAnswer {
  std::optional<QString> Name;
  bool Bad = false;
};

class TMonkey : public doctest::TDocWindow {
 public:
  // `bigPage` (a scanned page) is copied in as page.tif; the window starts
  // on `start`, a file of the folder.
  TMonkey(uint32_t seed, const fs::path& dir, const fs::path& bigPage, const std::string& start = "pages.tif")
      : rng_(seed), seed_(seed), dir_(dir) {
    MakeFolder(bigPage);
    reach_.viewPopup = Part<QMenu>(f, "ViewImagePopupMenu");
    reach_.textPopup = Part<QMenu>(f, "TextImagePopupMenu");
    reach_.viewImage = &edittest::View(f);
    reach_.textImage = Part<TPictureImage>(f, "TextViewImage");
    ShowWithViewWidth(500, 400);
    Open(dir_ / (fs::exists(dir_ / start) ? start : std::string("pages.tif")));
    TakeMessages();
    Snapshot();
    for (int i = 0; i < int(kActionCount); ++i) all_.push_back(f.Action(TActionId(i)));
  }

  // One random step; the name of what was done goes into the log.
  void Step() {
    const int r = Uniform(0, 99);
    docBefore_ = fs::path(f.Document().FileName()).lexically_normal();
    // The zoom commands read the zoom box: text left in it that is no
    // integer is refused with the conversion's message, rightly.
    bool number = false;
    Part<QComboBox>(f, "ZoomComboBox")->currentText().toInt(&number);
    bad_ = !number;
    writes_ = false;
    if (r < 44) Command(false);
    else if (r < 52) Command(true);
    else if (r < 58) ShiftDrag();
    else if (r < 61) PlainDrag();
    else if (r < 65) DoubleClick();
    else if (r < 80) Keys();
    else if (r < 83) ImeText();
    else if (r < 88) ZoomText();
    else if (r < 90) DepthBox();
    else if (r < 95) Wheel();
    else Resize();
    // The names the dialogs of this step were answered with.
    chosen_.clear();
    for (size_t i = 0; i < t.platform.FileDialogs.size() && i < given_.size(); ++i) {
      const bool open = t.platform.FileDialogs[i].Kind == TFileDialogSpec::fdOpen;
      bad_ = bad_ || (open ? givenBadOpen_[i] : givenBadSave_[i]);
      if (given_[i]) chosen_.push_back(fs::path(given_[i]->toStdString()).lexically_normal());
    }
    given_.clear(), givenBadOpen_.clear(), givenBadSave_.clear();
    ClearAnswers();
  }

  // Everything that must hold after any step; an empty string when it does.
  std::string Check() {
    std::string why;
    auto fail = [&](const std::string& s) {
      if (why.empty()) why = s;
    };
    // Exceptions: shown, and only where the input was bad.
    for (const auto& m : TakeMessages())
      if (m.Icon == QMessageBox::Critical && !bad_)
        fail("an exception on good input: " + m.Text.toStdString());

    const TBitmap& page = Bitmap();
    const TDocument& doc = f.Document();
    for (int32_t i = 0; i < doc.Regions().Count(); ++i) {
      const auto& x = doc.Regions()[i];
      if (OffPage(x, page))
        fail("region " + std::to_string(i) + " outside the page: " + std::to_string(x.Left) + "," +
             std::to_string(x.Top) + "-" + std::to_string(x.Right) + "," + std::to_string(x.Bottom) + " on " +
             std::to_string(page.Width()) + "x" + std::to_string(page.Height()) + " of " + doc.FileName());
    }
    for (int32_t i = 0; i < doc.Areas().Count(); ++i) {
      const auto& x = doc.Areas()[i];
      if (OffPage(x, page))
        fail("area " + std::to_string(i) + " outside the page");
    }

    // The overlay twice is no overlay.
    const bool comment = f.PseudoText().Comment.Editor.ModeActive();
    const bool on = doc.TextMode() && !comment;
    const THighlightFlags flags{on && f.PseudoText().Overlay.ShowRegionsWanted,
                                on && f.PseudoText().Overlay.ShowAreasWanted};
    TBitmap clean = f.PageWithoutOverlay();
    bool anyMarked = false;
    for (int32_t i = 0; i < doc.Regions().Count(); ++i) anyMarked = anyMarked || doc.Regions()[i].Marked;
    if (!flags.regions && !flags.areas && !anyMarked && doctest::Pixels(clean) != doctest::Pixels(page))
      fail("the page without outlines differs from the page shown");
    // Comment mode keeps the whole overlay, the marks too, off the page.
    if (comment && doctest::Pixels(clean) != doctest::Pixels(page)) fail("an overlay on the page in comment mode");
    if (!comment) {
      ::Highlight(clean, doc.Regions(), doc.Areas(), flags);
      if (doctest::Pixels(clean) != doctest::Pixels(page)) fail("Highlight twice changed pixels");
    }

    // The bands and menus of what is shown.
    const TShownDisplay shown = f.PseudoText().Display.Shown;
    const bool pageView = shown == TShownDisplay::sdPage && !comment;
    const TActionId panelItems[] = {TActionId::FilePanelMenu, TActionId::ViewPanelMenu, TActionId::WorkPanelMenu};
    for (int b = bnFile; b <= bnWork; ++b)
      if (f.BandShown(b) != (pageView && f.Action(panelItems[b])->isChecked()))
        fail("band " + std::to_string(b) + " shown wrongly");
    if (f.BandShown(bnText) != (shown == TShownDisplay::sdPseudoText)) fail("the pseudo-text band is wrong");
    if (f.BandShown(bnKeys) != (shown == TShownDisplay::sdKeys)) fail("the keys band is wrong");
    if (f.BandShown(bnComment) != comment || f.BandShown(bnFont) != comment) fail("the comment bands are wrong");
    for (TActionId m : {TActionId::FileMainMenu, TActionId::ViewEditMainMenu, TActionId::ViewMainMenu,
                        TActionId::DocumentMainMenu, TActionId::OptionsMainMenu})
      if (f.Action(m)->isVisible() != pageView) fail(std::string("menu ") + ActionName(m) + " shown wrongly");
    if (f.Action(TActionId::TextEditMainMenu)->isVisible() != (shown == TShownDisplay::sdPseudoText))
      fail("the pseudo-text menu is wrong");
    if (reach_.viewImage->isVisible() != (shown == TShownDisplay::sdPage)) fail("the page view is hidden wrongly");
    TScrollBox& box = *Part<TScrollBox>(f, "ViewScrollBox");
    const std::array<int, 4> scroll{box.HorzPosition(), box.VertPosition(), box.HorzRange(), box.VertRange()};
    if (lastShown_ == TShownDisplay::sdPage && shown != TShownDisplay::sdPage) {
      savedScroll_ = beforeScroll_;
      resizedInDisplay_ = false;
    }
    if (lastShown_ != TShownDisplay::sdPage && shown == TShownDisplay::sdPage && !resizedInDisplay_ &&
        scroll != savedScroll_)
      fail("the page's scroll state did not come back");
    lastShown_ = shown;
    beforeScroll_ = scroll;

    // Files: the old one or a complete new one; the sources only by a save.
    for (const auto& e : fs::directory_iterator(dir_)) {
      if (!e.is_regular_file()) continue;
      const fs::path p = e.path();
      const auto stamp = std::pair(e.last_write_time(), e.file_size());
      if (auto s = stamps_.find(p); s != stamps_.end() && s->second == stamp) continue;
      stamps_[p] = stamp;
      const std::string bytes = ReadAll(p);
      auto it = files_.find(p);
      if (it != files_.end() && it->second == bytes) continue;
      // A file we made changes only when a dialog of this step named it, or a
      // save (or leaving a page with Yes) wrote the document's own file.
      const bool named = std::find(chosen_.begin(), chosen_.end(), p.lexically_normal()) != chosen_.end();
      const bool documents = writes_ && (p.lexically_normal() == docBefore_ ||
                                         p.lexically_normal() == fs::path(doc.FileName()).lexically_normal());
      static const std::set<std::string> kOurs = {"pages.tif", "page.bmp", "page.tif", "garbage.tif", "file.txt"};
      if (kOurs.count(p.filename().string()) && it != files_.end() && !named && !documents)
        fail(p.filename().string() + " changed, though nothing saved to it");
      if (const std::string problem = CompleteFileProblem(p); !problem.empty())
        fail(p.filename().string() + ": " + problem);
      files_[p] = bytes;
    }
    if (!why.empty()) {
      int32_t marked = 0;
      for (int32_t i = 0; i < doc.Regions().Count(); ++i) marked += doc.Regions()[i].Marked ? 1 : 0;
      why += " (text mode " + std::to_string(doc.TextMode()) + ", comment " + std::to_string(comment) +
             ", display " + std::to_string(int(shown)) + ", regions " + std::to_string(doc.Regions().Count()) +
             ", marked " + std::to_string(marked) + ", page " + std::to_string(doc.PageIndex()) + ")";
    }
    return why;
  }

  // A record with its corners reversed or no pixel on the page. Records
  // read from list files may reach over an edge (drawing clips them).
  template <class R>
  static bool OffPage(const R& x, const TBitmap& page) {
    return x.Left > x.Right || x.Top > x.Bottom || x.Right < 0 || x.Bottom < 0 || x.Left >= page.Width() ||
           x.Top >= page.Height();
  }
  // The page's size and the view's zoom, for a trace of a long run.
  std::string State() {
    const TViewLayout& l = edittest::View(f).Layout();
    return std::to_string(Bitmap().Width()) + "x" + std::to_string(Bitmap().Height()) + " at " +
           std::to_string(l.Zoom) + "%, window " + std::to_string(f.width()) + "x" + std::to_string(f.height()) +
           ", " + f.Document().FileName();
  }
  const std::deque<std::string>& Log() const { return log_; }
  uint32_t Seed() const { return seed_; }

 private:
  std::mt19937 rng_;
  uint32_t seed_;
  fs::path dir_;
  TReach reach_;
  std::vector<QAction*> all_;
  std::map<fs::path, std::string> files_;
  std::map<fs::path, std::pair<fs::file_time_type, std::uintmax_t>> stamps_;
  std::deque<std::string> log_;
  std::vector<std::optional<QString>> given_;  // file answers scripted for this step
  std::vector<bool> givenBadOpen_, givenBadSave_;
  fs::path docBefore_;                         // the document's name as the step began
  std::vector<fs::path> chosen_;               // those the step's dialogs took
  bool bad_ = false;     // this step's answers may make a command fail
  bool writes_ = false;  // this step may save over the source pages
  TShownDisplay lastShown_ = TShownDisplay::sdPage;
  std::array<int, 4> beforeScroll_{}, savedScroll_{};
  bool resizedInDisplay_ = false;

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  template <class T>
  const T& Pick(const std::vector<T>& v) {
    return v[size_t(Uniform(0, int(v.size()) - 1))];
  }
  void Note(std::string s) {
    log_.push_back(std::move(s));
    if (log_.size() > 40) log_.pop_front();
  }

  void MakeFolder(const fs::path& bigPage) {
    fs::create_directories(dir_);
    using edittest::LetterPage;
    const auto p0 = LetterPage(240, 160, {{20, 20, 119, 80}, {140, 90, 229, 150}});
    const auto p1 = LetterPage(200, 140, {{10, 10, 189, 60}, {30, 80, 120, 130}});
    const TBitmap p2 = doctest::Page(120, 90, TPixelFormat::pf24bit, 3);
    WriteTiffPages(dir_ / "pages.tif", {p0.Page, p1.Page, p2});
    ASSERT_TRUE(SaveListsToFile((dir_ / "pages.tif").string(), p0.Areas, p0.Regions));
    ASSERT_TRUE(SaveListsToFile((dir_ / "pages_page2.tif").string(), p1.Areas, p1.Regions));
    edittest::WriteLetterPage(dir_ / "page.bmp", LetterPage(180, 120, {{10, 10, 100, 60}, {110, 70, 170, 110}}));
    if (!bigPage.empty()) fs::copy_file(bigPage, dir_ / "page.tif");
    std::ofstream(dir_ / "garbage.tif", std::ios::binary) << "II*\0\x08\0\0\0\xff\xff garbage";
    std::ofstream(dir_ / "file.txt") << "a file where a folder is expected";
  }
  void Snapshot() {
    for (const auto& e : fs::directory_iterator(dir_))
      if (e.is_regular_file()) files_[e.path()] = ReadAll(e.path());
  }

  static bool Loads(const fs::path& p) {
    if (!fs::is_regular_file(p)) return false;
    try {
      TBitmap b;
      doctest::ReadParams(p, &b);
      return b.Width() > 0;
    } catch (const std::exception&) {
      return false;
    }
  }
  QString Path(const std::string& name) const { return QString::fromStdString((dir_ / name).string()); }
  TFileAnswer FileAnswer() {
    switch (Uniform(0, 15)) {
      case 0: return {std::nullopt, false};
      case 1: return {QString(), true};
      case 2: return {QString::fromStdString(dir_.string()), true};
      case 3: return {Path("noext"), true};
      case 4: return {Path("bad.xyz"), true};
      case 5: return {Path("file.txt/sub/out.bmp"), true};
      case 6: return {Path("nodir/out.tif"), true};
      case 7: return {Path("garbage.tif"), true};
      case 8: return {Path(std::string(300, 'n') + ".bmp"), true};
      case 9: return {Path("out.bmp"), false};
      case 10: return {Path("out.tif"), false};
      case 11: return {Path("out.gif"), false};
      case 12: return {Path("out.jpg"), false};
      case 13: return {Path("страница.bmp"), false};
      case 14: return {Path("pages.tif"), false};
      default: {
        // The letter page or the scanned one (when the run has it).
        const std::vector<std::string> pages = fs::exists(dir_ / "page.tif")
                                                   ? std::vector<std::string>{"page.bmp", "page.tif"}
                                                   : std::vector<std::string>{"page.bmp"};
        return {Path(Pick(pages)), false};
      }
    }
  }
  void ScriptAnswers() {
    auto& pl = t.platform;
    for (int i = 0; i < 2; ++i) {
      TFileAnswer a = FileAnswer();
      pl.FileAnswers.push_back(a.Name);
      given_.push_back(a.Name);
      givenBadSave_.push_back(a.Bad);
      // Opening a file that is not there or not a page of ours fails, rightly.
      givenBadOpen_.push_back(a.Bad || (a.Name && !Loads(fs::path(a.Name->toStdString()))));
    }
    static const QMessageBox::StandardButton kButtons[] = {QMessageBox::Yes,     QMessageBox::No,
                                                           QMessageBox::Cancel,  QMessageBox::Ok,
                                                           QMessageBox::Save,    QMessageBox::Discard};
    for (int i = 0; i < 2; ++i) pl.MessageAnswers.push_back(kButtons[Uniform(0, 5)]);
    static const std::vector<std::optional<int>> kPages = {std::nullopt, 0, -1, 1, 2, 3, 4, 99, INT32_MAX};
    pl.PageAnswers.push_back(Pick(kPages));
    if (Uniform(0, 1)) pl.FontAnswers.push_back(std::nullopt);
    else pl.FontAnswers.push_back(QFont(QStringLiteral("Sans"), Uniform(1, 72)));
    if (Uniform(0, 1)) pl.ColorAnswers.push_back(std::nullopt);
    else pl.ColorAnswers.push_back(QColor(Uniform(0, 255), Uniform(0, 255), Uniform(0, 255)));
    pl.PrintAnswers.push_back(false);
  }
  void ClearAnswers() {
    auto& pl = t.platform;
    pl.FileAnswers.clear(), pl.MessageAnswers.clear(), pl.PageAnswers.clear();
    pl.FontAnswers.clear(), pl.ColorAnswers.clear(), pl.PrintAnswers.clear();
    pl.FileDialogs.clear(), pl.FontDialogs.clear(), pl.ColorDialogs.clear();
    pl.HelpCalls.clear(), pl.Cursors.clear(), pl.PageDialogs.clear();
  }

  QWidget& Surface() {
    if (reach_.viewImage->isVisible()) return *reach_.viewImage;
    if (reach_.textImage->isVisible()) return *reach_.textImage;
    return *Part<TScrollBox>(f, "ViewScrollBox");
  }
  QPoint RandomPoint(QWidget& w) {
    return {Uniform(-5, std::max(1, w.width()) + 5), Uniform(-5, std::max(1, w.height()) + 5)};
  }
  void Mouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton b, Qt::MouseButtons bs,
             Qt::KeyboardModifiers m) {
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), b, bs, m);
    QApplication::sendEvent(&w, &e);
  }

  void Command(bool popup) {
    std::vector<QAction*> can;
    for (QAction* a : all_) {
      if (a == f.Action(TActionId::ExitMenu)) continue;  // the run goes on in the same window
      const bool inPopup = reach_.InPopup(a, reach_.viewPopup) || reach_.InPopup(a, reach_.textPopup);
      if (inPopup == popup && reach_.Reachable(a)) can.push_back(a);
    }
    if (can.empty()) return;
    QAction* a = Pick(can);
    ScriptAnswers();
    const std::string name = a->objectName().toStdString();
    static const std::vector<std::string> kWriters = {"SaveFileSpeedButton", "SaveFileMenu",     "SaveFileAsMenu",
                                                      "FirstPageSpeedButton", "PriorPageSpeedButton",
                                                      "NextPageSpeedButton",  "LastPageSpeedButton",
                                                      "GoToPageSpeedButton",  "FirstPageMenu", "PriorPageMenu",
                                                      "NextPageMenu",         "LastPageMenu",  "GoToPageMenu",
                                                      "OpenFileMenu",         "OpenFileSpeedButton",
                                                      "ReloadFileMenu",       "ReloadFileSpeedButton"};
    writes_ = std::find(kWriters.begin(), kWriters.end(), name) != kWriters.end();
    // Reading the document's file again fails, rightly, once a copy of
    // another kind was written over it under its name.
    if ((writes_ || name.starts_with("Reload")) && !Loads(fs::path(f.Document().SourceName()))) bad_ = true;
    std::string what = name;
    if (reach_.InPopup(a, reach_.viewPopup)) {
      const QPoint p = RandomPoint(*reach_.viewImage);
      edittest::RightClickWidget(f, p);
      what += " at " + std::to_string(p.x()) + "," + std::to_string(p.y());
    }
    const auto& pl = t.platform;
    what += " [file " + (pl.FileAnswers.front() ? pl.FileAnswers.front()->toStdString() : "cancel") + ", button " +
            std::to_string(int(pl.MessageAnswers.front())) + "]";
    Note(what);
    a->trigger();
    // A secondary window a command showed goes away again, as a user would close it.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w != &f && w->isVisible() && !qobject_cast<QMenu*>(w)) w->hide();
  }

  void ShiftDrag() {
    QWidget& w = Surface();
    const QPoint a = RandomPoint(w), b = RandomPoint(w);
    Note("shift drag " + std::to_string(a.x()) + "," + std::to_string(a.y()) + " -> " + std::to_string(b.x()) + "," +
         std::to_string(b.y()));
    Mouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
    for (int i = 1; i <= 3; ++i)
      Mouse(w, QEvent::MouseMove, a + (b - a) * i / 3, Qt::NoButton, Qt::LeftButton, Qt::ShiftModifier);
    Mouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton,
          Uniform(0, 3) ? Qt::ShiftModifier : Qt::NoModifier);
  }
  void PlainDrag() {
    QWidget& w = Surface();
    const QPoint a = RandomPoint(w), b = RandomPoint(w);
    Note("drag " + std::to_string(a.x()) + "," + std::to_string(a.y()) + " -> " + std::to_string(b.x()) + "," +
         std::to_string(b.y()));
    Mouse(w, QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Mouse(w, QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    Mouse(w, QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  }
  void DoubleClick() {
    QWidget& w = Surface();
    const QPoint p = RandomPoint(w);
    Note("double-click " + std::to_string(p.x()) + "," + std::to_string(p.y()));
    ScriptAnswers();
    Mouse(w, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    Mouse(w, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    Mouse(w, QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    Mouse(w, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  }
  void Keys() {
    static const std::vector<std::pair<Qt::Key, QString>> kKeys = {
        {Qt::Key_A, QStringLiteral("Ж")},      {Qt::Key_A, QStringLiteral("я")},
        {Qt::Key_A, QStringLiteral("ё")},      {Qt::Key_A, QStringLiteral("w")},
        {Qt::Key_1, QStringLiteral("1")},      {Qt::Key_Space, QStringLiteral(" ")},
        {Qt::Key_Return, QStringLiteral("\r")}, {Qt::Key_Enter, QStringLiteral("\r")},
        {Qt::Key_Backspace, QStringLiteral("\b")}, {Qt::Key_Delete, QString()},
        {Qt::Key_Left, QString()},             {Qt::Key_Right, QString()},
        {Qt::Key_Up, QString()},               {Qt::Key_Down, QString()},
        {Qt::Key_Home, QString()},             {Qt::Key_End, QString()},
        {Qt::Key_Escape, QStringLiteral("\x1b")}, {Qt::Key_Tab, QStringLiteral("\t")},
        {Qt::Key_F1, QString()},               {Qt::Key_A, QString(QChar(0xD83D))},
        {Qt::Key_A, QStringLiteral("\U0001F600")}, {Qt::Key_A, QStringLiteral("\x01")}};
    const int n = Uniform(1, 12);
    std::string what = "keys";
    for (int i = 0; i < n; ++i) {
      const auto& [key, text] = Pick(kKeys);
      Qt::KeyboardModifiers mods = Qt::NoModifier;
      if (Uniform(0, 9) == 0) mods = Qt::ShiftModifier;
      if (Uniform(0, 19) == 0) mods = Qt::ControlModifier;
      what += " " + std::to_string(int(key)) + ":" + text.toStdString();
      Key(&f, key, text, mods);
    }
    Note(what);
  }
  void Key(QWidget* w, Qt::Key key, const QString& text, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &release);
  }
  void ImeText() {
    static const std::vector<QString> kTexts = {QStringLiteral("Привет"), QStringLiteral("строка\nдве"),
                                                QStringLiteral(""), QStringLiteral("\t\r"),
                                                QString(200, QChar(0x0429))};
    const QString s = Pick(kTexts);
    Note("input method " + s.left(20).toStdString());
    QInputMethodEvent e(QString(), {});
    e.setCommitString(s);
    QApplication::sendEvent(&f, &e);
  }
  void ZoomText() {
    static const std::vector<QString> kTexts = {QStringLiteral("100"), QStringLiteral("0"),   QStringLiteral("-5"),
                                                QStringLiteral("99999999999"), QStringLiteral("abc"),
                                                QString(),            QStringLiteral("1e9"), QStringLiteral("12,5"),
                                                QStringLiteral("3"),  QStringLiteral("800"), QStringLiteral("2500")};
    QComboBox* box = Part<QComboBox>(f, "ZoomComboBox");
    if (!box->isVisible() || !box->isEnabled()) return;
    const QString s = Pick(kTexts);
    const bool enter = Uniform(0, 3) != 0;
    Note("zoom box '" + s.toStdString() + "'" + (enter ? " enter" : ""));
    // Text that is no integer is refused with the conversion's message.
    bool number = false;
    s.toInt(&number);
    bad_ = bad_ || !number;
    TypeZoom(s, enter);
  }
  void DepthBox() {
    QComboBox* box = Part<QComboBox>(f, "BPPComboBox");
    if (!box->isVisible() || !box->isEnabled() || box->count() == 0) return;
    const int i = Uniform(0, box->count() - 1);
    Note("depth box " + std::to_string(i));
    box->setCurrentIndex(i);
    emit box->activated(i);
  }
  void Wheel() {
    QWidget& w = Surface();
    const QPoint p = RandomPoint(w);
    const int d = Pick(std::vector<int>{-480, -120, -15, 15, 120, 480});
    const bool horizontal = Uniform(0, 3) == 0;
    const Qt::KeyboardModifiers mods = Uniform(0, 4) == 0 ? Qt::ControlModifier : Qt::NoModifier;
    Note("wheel " + std::to_string(d));
    QWheelEvent e(QPointF(p), w.mapToGlobal(QPointF(p)), QPoint(), horizontal ? QPoint(d, 0) : QPoint(0, d),
                  Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &e);
  }
  void Resize() {
    const QSize s(Uniform(120, 1100), Uniform(100, 800));
    Note("resize " + std::to_string(s.width()) + "x" + std::to_string(s.height()));
    f.resize(s);
    QApplication::processEvents();
    if (f.PseudoText().Display.Shown != TShownDisplay::sdPage) resizedInDisplay_ = true;
  }
};

}  // namespace monkey
