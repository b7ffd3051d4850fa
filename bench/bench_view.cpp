// Repaint time of the image view against a plain QPainter::drawImage of an
// already converted QImage of the same visible area, for a 2560 x 3300 page
// (the size of the 300 dpi fixture pages) in 1 and 24 bits at fit zoom,
// 100 % and 400 %.
//
// Both widgets fill one window, so they paint into the same backing store;
// the one measured is raised to the front. They are of the same size, have
// the same child scroll bars (shown or hidden alike), skip the background
// erase and repaint the same rectangle: the drawn page area. Ours and the
// peer run in alternating rounds after a warm-up, and each figure is the
// median of the rounds, so a busy machine moves both alike.
//
// It also compares a whole-window repaint (scroll bars included; the peer
// fills the margins around the page with the view's background, as the
// view does), and for information a pan step and a zoom step (each
// rebuilding the cache, as the view does), against drawImage from a whole
// converted page; and, when the fixture page is there, the pan and zoom
// steps on it.
//
// As a control, the same measurement runs the peer against a second peer
// drawing its own copy of the image: its spread is the noise of the run.
//
// The last line is the worst repaint ratio of the six, ours / peer.
#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

#include "BenchCommon.h"
#include "view/BitmapImage.h"
#include "view/Imagebox.h"
#include "view/ViewRender.h"

namespace {
constexpr int kPageW = 2560, kPageH = 3300;
constexpr int kViewW = 1200, kViewH = 900;
constexpr int kRounds = 41, kInner = 10, kWarmUp = 5;

using Clock = std::chrono::steady_clock;

// A page of text-like blobs on white.
void FillPage(TBitmap& bmp, TPixelFormat fmt) {
  bmp.SetSize(kPageW, kPageH, fmt);
  std::mt19937 rng(7);
  for (int line = 150; line + 40 < kPageH - 150; line += 60)
    for (int x = 150; x + 30 < kPageW - 150;) {
      const int w = 12 + int(rng() % 18), h = 22 + int(rng() % 14);
      const TRGB ink = CreateRGB(uint8_t(rng() % 90), uint8_t(rng() % 90), uint8_t(rng() % 160));
      for (int y = line; y < line + h; ++y)
        for (int xx = x; xx < x + w; ++xx) {
          if (fmt == TPixelFormat::pf1bit) bmp.SetBit(xx, y, false);
          else bmp.SetRGB(xx, y, ink);
        }
      x += w + 4 + int(rng() % 30 == 0 ? 40 : 0);
    }
}

// Microseconds per call of `fn`, `inner` calls in a row.
double BatchUs(int inner, const std::function<void()>& fn) {
  const auto t0 = Clock::now();
  for (int i = 0; i < inner; ++i) fn();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / inner;
}

struct TPair {
  double ours, peer;
  std::string spread;
  double Ratio() const { return ours / peer; }
};

// A compared row in milliseconds, from microseconds.
void RowUs(const std::string& name, const TPair& p, double goal) {
  bench::Row(name, p.ours / 1000, p.peer / 1000, goal, p.spread);
}

// Puts `w` in front of its sibling, with nothing left to paint.
void Front(QWidget& w) {
  w.raise();
  QApplication::processEvents();
}

// Medians of alternating rounds (ours first in even rounds, the peer first
// in odd ones), each round on the widget in front after a warm-up.
TPair Interleaved(QWidget& oursW, const std::function<void()>& ours, QWidget& peerW,
                  const std::function<void()>& peer) {
  auto round = [](QWidget& w, const std::function<void()>& fn) {
    Front(w);
    for (int i = 0; i < kWarmUp; ++i) fn();
    return BatchUs(kInner, fn);
  };
  std::vector<double> o, p;
  for (int r = 0; r < kRounds; ++r) {
    if (r % 2 == 0) {
      o.push_back(round(oursW, ours));
      p.push_back(round(peerW, peer));
    } else {
      p.push_back(round(peerW, peer));
      o.push_back(round(oursW, ours));
    }
  }
  const bench::TStats a = bench::Stats(o), b = bench::Stats(p);
  return {a.median, b.median, bench::Spread({a, b})};
}

// Median time of `step` alone, with `prepare` run untimed before each call.
double StepUs(const std::function<void()>& prepare, const std::function<void()>& step) {
  std::vector<double> t;
  for (int r = 0; r < kWarmUp + kRounds; ++r) {
    prepare();
    const double us = BatchUs(1, step);
    if (r >= kWarmUp) t.push_back(us);
  }
  return bench::Stats(t).median;
}

// The peer: a widget that draws one image, converted beforehand, and has
// the same scroll bar children as the view.
class TPlainImageWidget : public QWidget {
 public:
  QImage image;
  QImage page;  // the whole page, converted, for the pan comparison
  QPointF at;
  QRectF target, source;
  bool fromPage = false;
  QScrollBar hbar{Qt::Horizontal, this};
  QScrollBar vbar{Qt::Vertical, this};
  std::vector<QRect> margins;  // around the page, filled with `background`
  QColor background;

  explicit TPlainImageWidget(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }
  void CopyMargins(const TImageBoxView& view) {
    margins.clear();
    for (const TViewRect& b : view.Layout().BackgroundBands())
      if (b.Width() > 0 && b.Height() > 0) margins.emplace_back(b.Left, b.Top, b.Width(), b.Height());
    background = RGBToQColor(view.GetBackground());
  }
  void CopyBars(const TImageBoxView& view) {
    for (auto [mine, theirs] : {std::pair{&hbar, view.HorzScrollBar()}, std::pair{&vbar, view.VertScrollBar()}}) {
      mine->setRange(theirs->minimum(), theirs->maximum());
      mine->setPageStep(theirs->pageStep());
      mine->setValue(theirs->value());
      mine->setGeometry(theirs->geometry());
      mine->setVisible(theirs->isVisible());
    }
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    for (const QRect& m : margins)
      if (m.intersects(e->rect())) p.fillRect(m, background);
    if (fromPage) p.drawImage(target, page, source);
    else p.drawImage(at, image);
    if (hbar.isVisible() && vbar.isVisible()) {
      const QRect corner(vbar.x(), hbar.y(), vbar.width(), hbar.height());
      if (corner.intersects(e->rect())) p.fillRect(corner, palette().color(QPalette::Window));
    }
  }
};

void SetUpBox(TImageBox& box) {
  box.SetBorderStyle(TImageViewBase::bsNone);
  box.SetScrollBars(true);
  box.SetCenter(true);
  box.setGeometry(0, 0, kViewW, kViewH);
}

struct TZoomCase {
  const char* name;
  int zoom;  // 0: fit
};
constexpr TZoomCase kZooms[] = {{"fit", 0}, {"100%", 100}, {"400%", 400}};

int ZoomOf(TImageBox& box, const TZoomCase& z) {
  if (z.zoom != 0) return z.zoom;
  int32_t saved = box.Zoom();
  box.Fit();
  const int fit = box.Zoom();
  box.SetZoom(saved);
  return fit;
}

// A pan step of (dx, dy) and back, as dragging does, each followed by the
// paint the event loop does for it (the page and what else changed).
double PanStepUs(TImageBox& box, int dx, int dy) {
  const int32_t x0 = box.ViewX(), y0 = box.ViewY();
  int step = 0;
  return StepUs([] {}, [&] {
    const bool out = (++step & 1) != 0;
    box.SetViewXY(x0 + (out ? dx : 0), y0 + (out ? dy : 0));
    QApplication::processEvents();
  });
}

// From another zoom to `zoom`, painted.
double ZoomStepUs(TImageBox& box, int zoom) {
  const int other = zoom == 100 ? 400 : 100;
  return StepUs([&] {
    box.SetZoom(other);
    QApplication::processEvents();
  }, [&] {
    box.SetZoom(zoom);
    QApplication::processEvents();
  });
}

// Pan and zoom steps on a real scanned page, when the fixture is there.
void FixturePageSteps() {
  const std::filesystem::path file = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif";
  if (!std::filesystem::exists(file)) {
    std::printf("fixture page not found: pan and zoom steps on it skipped\n");
    return;
  }
  QWidget window;
  window.resize(kViewW, kViewH);
  TImageBox box(&window);
  SetUpBox(box);
  window.show();
  QApplication::processEvents();
  box.LoadFromFile(file.string());
  box.Update();
  std::printf("fixture page %s, %dx%d, %d bit:\n", file.filename().string().c_str(), box.Bitmap().Width(),
              box.Bitmap().Height(), box.Bitmap().BitsPerPixel());
  for (const TZoomCase& z : kZooms) {
    const int zoom = ZoomOf(box, z);
    const double zoomUs = ZoomStepUs(box, zoom);
    box.SetViewXY(box.Layout().ZoomedWidth / 3, box.Layout().ZoomedHeight / 3);
    QApplication::processEvents();
    const TViewLayout& l = box.Layout();
    if (l.ZoomedWidth <= l.DrawnWidth || l.ZoomedHeight <= l.DrawnHeight) {
      std::printf("  %-5s zoom step %7.1f us, nothing to scroll\n", z.name, zoomUs);
      continue;
    }
    const double downUs = PanStepUs(box, 0, 12), diagonalUs = PanStepUs(box, 12, 12);
    std::printf("  %-5s zoom step %7.1f us, pan step down %7.1f us, diagonal %7.1f us\n", z.name, zoomUs, downUs,
                diagonalUs);
  }
}

// ---------------------------------------------------------------- rows with goals

// A result line in the shared table format: name, ours and the peer in
// milliseconds (medians), their ratio and the goal for it.
void PrintRow(const char* name, double oursMs, double peerMs, double goal) {
  bench::Row(name, oursMs, peerMs, goal);
}

double Median(std::vector<double> v) { return bench::Stats(std::move(v)).median; }

double Spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() * 9 / 10] - v[v.size() / 10];
}

// Medians (and the 10-90 % spread) of alternating rounds of `ours` and
// `peer`, each round `inner` calls after `prepare` (untimed) and a warm-up call.
struct TAlternated {
  double ours, peer, oursSpread, peerSpread;
};
TAlternated Alternate(int rounds, int inner, const std::function<void()>& ours, const std::function<void()>& peer,
                      const std::function<void()>& prepareOurs = {}, const std::function<void()>& preparePeer = {}) {
  std::vector<double> o, p;
  auto round = [inner, &ours, &prepareOurs, &preparePeer](const std::function<void()>& fn) {
    const std::function<void()>& prepare = &fn == &ours ? prepareOurs : preparePeer;
    if (prepare) prepare();
    fn();
    return BatchUs(inner, fn);
  };
  for (int r = 0; r < rounds; ++r) {
    if (r % 2 == 0) {
      o.push_back(round(ours));
      p.push_back(round(peer));
    } else {
      p.push_back(round(peer));
      o.push_back(round(ours));
    }
  }
  return {Median(o), Median(p), Spread(o), Spread(p)};
}

// The cache rebuild at fit zoom: our conversion of the whole drawn page
// (scale-to-grey of a 1-bit page, area mean of a 24-bit one) against
// QImage::scaled with smooth transformation to the same size, of the page
// converted beforehand (to 8-bit grey for a 1-bit page, RGB32 otherwise).
void CacheRebuildRow(const char* rowName, const char* what, const TBitmap& page, bool goal) {
  TViewLayout l;
  l.BitmapWidth = page.Width();
  l.BitmapHeight = page.Height();
  l.OuterWidth = kViewW;
  l.OuterHeight = kViewH;
  l.ScrollBars = true;
  l.Center = true;
  l.Zoom = l.FitZoom();
  l.Update();
  const int zw = l.ZoomedWidth, zh = l.ZoomedHeight;
  QImage cache(l.DrawnWidth, l.DrawnHeight, QImage::Format_RGB32);
  const QImage rgb = BitmapToQImage(page);
  const QImage source = page.PixelFormat() == TPixelFormat::pf1bit ? rgb.convertToFormat(QImage::Format_Grayscale8) : rgb;
  QImage scaled;
  const TAlternated t = Alternate(
      21, 3,
      [&] {
        RenderZoomed(page, zw, zh, {0, 0, l.DrawnWidth, l.DrawnHeight}, reinterpret_cast<uint32_t*>(cache.bits()),
                     size_t(cache.bytesPerLine()) / 4);
      },
      [&] { scaled = source.scaled(zw, zh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
  // Qt scales large images on its thread pool; ours is one thread. For
  // information, the peer on one thread too.
  QThreadPool* pool = QThreadPool::globalInstance();
  const int threads = pool->maxThreadCount();
  pool->setMaxThreadCount(1);
  const double single = Median([&] {
    std::vector<double> v;
    for (int r = 0; r < 7; ++r) v.push_back(BatchUs(1, [&] {
      scaled = source.scaled(zw, zh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }));
    return v;
  }());
  pool->setMaxThreadCount(threads);
  std::printf("cache rebuild at fit (%d %%, %dx%d of %dx%d), %s: ours %.2f ms (spread %.2f), QImage::scaled smooth "
              "%.2f ms on %d threads (spread %.2f), ratio %.3f; the peer on one thread %.2f ms, ratio %.3f\n",
              l.Zoom, zw, zh, page.Width(), page.Height(), what, t.ours / 1000, t.oursSpread / 1000, t.peer / 1000,
              threads, t.peerSpread / 1000, t.ours / t.peer, single / 1000, t.ours / single);
  if (goal) PrintRow(rowName, t.ours / 1000, t.peer / 1000, 1.0);
}

// The peer of a pan: a QScrollArea holding a QLabel with the page's pixmap
// (made from the page converted to RGB32, the format the window draws in).
struct TScrollAreaPeer {
  QScrollArea area;
  QLabel label;
  explicit TScrollAreaPeer(QWidget* parent, const QImage& page) : area(parent) {
    label.setPixmap(QPixmap::fromImage(page));
    label.resize(page.size());
    area.setWidget(&label);
    area.setFrameShape(QFrame::NoFrame);
    area.setGeometry(0, 0, kViewW, kViewH);
  }
};

// A 12-pixel pan step at 100 %, down or diagonal, as the event loop paints
// it: the view's SetViewXY against setting the peer's scroll bars, each step
// going out and back so the origin stays in the middle of the page.
void PanRows(TPixelFormat fmt) {
  QWidget window;
  window.resize(kViewW, kViewH);
  TImageBox box(&window);
  SetUpBox(box);
  FillPage(*box.GetFBitmap(), fmt);
  box.Update();
  TScrollAreaPeer peer(&window, BitmapToQImage(box.Bitmap()));
  window.show();
  QApplication::processEvents();
  box.SetZoom(100);
  box.SetViewXY(box.Layout().ZoomedWidth / 3, box.Layout().ZoomedHeight / 3);
  QScrollBar* ph = peer.area.horizontalScrollBar();
  QScrollBar* pv = peer.area.verticalScrollBar();
  ph->setValue(box.ViewX());
  pv->setValue(box.ViewY());
  QApplication::processEvents();
  const char* bits = fmt == TPixelFormat::pf1bit ? "1bit" : "24bit";
  for (bool diagonal : {false, true}) {
    const int dx = diagonal ? 12 : 0, dy = 12;
    const int32_t x0 = box.ViewX(), y0 = box.ViewY();
    const int px0 = ph->value(), py0 = pv->value();
    int oursStep = 0, peerStep = 0;
    const int builds = box.CacheBuilds();
    auto ours = [&] {
      const bool out = (++oursStep & 1) != 0;
      box.SetViewXY(x0 + (out ? dx : 0), y0 + (out ? dy : 0));
      QApplication::processEvents();
    };
    auto peerFn = [&] {
      const bool out = (++peerStep & 1) != 0;
      if (dx) ph->setValue(px0 + (out ? dx : 0));
      pv->setValue(py0 + (out ? dy : 0));
      QApplication::processEvents();
    };
    // Each side in front while it runs.
    const TAlternated t = Alternate(
        kRounds, 20, ours, peerFn, [&] { Front(box); }, [&] { Front(peer.area); });
    if (box.CacheBuilds() == builds) std::printf("(the view's pan steps did not paint)\n");
    char name[64];
    std::snprintf(name, sizeof name, "view_pan12_%s_%s_100", bits, diagonal ? "diagonal" : "down");
    std::printf("pan step %s at 100 %%, %-8s: ours %.3f ms (spread %.3f), QScrollArea+QLabel %.3f ms (spread %.3f), "
                "ratio %.3f\n",
                bits, diagonal ? "diagonal" : "down", t.ours / 1000, t.oursSpread / 1000, t.peer / 1000,
                t.peerSpread / 1000, t.ours / t.peer);
    PrintRow(name, t.ours / 1000, t.peer / 1000, 1.0);
  }
}

void GoalRows() {
  const std::filesystem::path file = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif";
  if (std::filesystem::exists(file)) {
    TPlainImageHost host;
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    io.LoadFromFile(file.string());
    if (const TBitmap* page = host.GetFBitmap()) CacheRebuildRow("view_rebuild_fit_1bit_8087", "1-bit fixture page", *page, true);
  }
  TBitmap page;
  FillPage(page, TPixelFormat::pf1bit);
  CacheRebuildRow("view_rebuild_fit_1bit", "1-bit page", page, true);
  FillPage(page, TPixelFormat::pf24bit);
  CacheRebuildRow("view_rebuild_fit_24bit", "24-bit page (peer scales RGB32)", page, false);
  PanRows(TPixelFormat::pf1bit);
  PanRows(TPixelFormat::pf24bit);
}
}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  double worst = 0, controlLow = 1e9, controlHigh = 0;
  for (TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    QWidget window;
    window.resize(kViewW, kViewH);
    TImageBox box(&window);
    SetUpBox(box);
    TPlainImageWidget peer(&window), twin(&window);
    peer.setGeometry(0, 0, kViewW, kViewH);
    twin.setGeometry(0, 0, kViewW, kViewH);
    window.show();
    QApplication::processEvents();
    FillPage(*box.GetFBitmap(), fmt);
    box.Update();
    peer.page = BitmapToQImage(*box.GetFBitmap());

    for (const TZoomCase& z : kZooms) {
      Front(box);
      box.SetZoom(ZoomOf(box, z));
      box.SetViewXY(box.Layout().ZoomedWidth / 3, box.Layout().ZoomedHeight / 3);
      box.repaint();
      const TViewLayout& l = box.Layout();
      // The same visible area, converted once, at the same place.
      RenderStretched(*box.GetFBitmap(), l.SourceRect(), l.DrawnWidth, l.DrawnHeight, peer.image);
      peer.at = QPointF(l.OffsetX, l.OffsetY);
      peer.fromPage = false;
      peer.CopyBars(box);
      peer.CopyMargins(box);
      QApplication::processEvents();

      const QRect page(l.OffsetX, l.OffsetY, l.DrawnWidth, l.DrawnHeight);
      const int builds = box.CacheBuilds();
      twin.image = peer.image.copy();
      twin.at = peer.at;
      twin.CopyBars(box);
      const TPair repaint = Interleaved(box, [&] { box.repaint(page); }, peer, [&] { peer.repaint(page); });
      const TPair control = Interleaved(twin, [&] { twin.repaint(page); }, peer, [&] { peer.repaint(page); });
      twin.image = QImage();
      controlLow = std::min(controlLow, control.Ratio());
      controlHigh = std::max(controlHigh, control.Ratio());
      const TPair whole = Interleaved(box, [&] { box.repaint(); }, peer, [&] { peer.repaint(); });
      if (box.CacheBuilds() != builds) std::printf("(cache rebuilt %d times)\n", box.CacheBuilds() - builds);
      worst = std::max(worst, repaint.Ratio());

      // A pan step against the peer scaling a shifted part of the whole
      // page and moving its scroll bars alike.
      Front(box);
      const bool scrolls = l.ZoomedWidth > l.DrawnWidth && l.ZoomedHeight > l.DrawnHeight;
      const int builds0 = box.CacheBuilds();
      const double panUs = scrolls ? PanStepUs(box, 12, 12) : 0;
      if (scrolls && box.CacheBuilds() - builds0 < kRounds) std::printf("(a pan step did not paint)\n");
      const TViewRect s = l.SourceRect();
      peer.fromPage = true;
      peer.target = QRectF(page);
      peer.source = QRectF(s.Left, s.Top, s.Width(), s.Height());
      const double ds = 12.0 * l.BitmapWidth / std::max(1, l.ZoomedWidth);
      int step = 0;
      Front(peer);
      const double peerPanUs = !scrolls ? 0 : StepUs([] {}, [&] {
        const int d = (++step & 1) ? 12 : -12;
        peer.source.translate(d * ds / 12, d * ds / 12);
        peer.hbar.setValue(peer.hbar.value() + d);
        peer.vbar.setValue(peer.vbar.value() + d);
        peer.update(page);
        QApplication::processEvents();
      });
      Front(box);
      const double zoomUs = ZoomStepUs(box, box.Zoom());

      char pan[128] = "pan step: nothing to scroll";
      if (scrolls)
        std::snprintf(pan, sizeof pan, "pan step %6.1f us (drawImage from page %6.1f us, ratio %.2f)", panUs,
                      peerPanUs, panUs / peerPanUs);
      std::printf("%-6s %-5s repaint: ours %6.1f us, drawImage %6.1f us, ratio %.3f (control %.3f) | whole window:"
                  " %6.1f / %6.1f us | %s | zoom step %6.1f us\n",
                  fmt == TPixelFormat::pf1bit ? "1-bit" : "24-bit", z.name, repaint.ours, repaint.peer,
                  repaint.Ratio(), control.Ratio(), whole.ours, whole.peer, pan, zoomUs);
      const std::string what = std::string(fmt == TPixelFormat::pf1bit ? "1-bit" : "24-bit") + " page at " + z.name;
      RowUs("repaint of the " + what + " (vs drawImage)", repaint, 1.0);
      RowUs("  control: drawImage vs drawImage, " + what, control, 0);
      RowUs("whole-window repaint of the " + what + " (vs drawImage + margins)", whole, 1.0);
      if (scrolls) bench::Row("pan step of the " + what + " (vs drawImage from the page)", panUs / 1000, peerPanUs / 1000, 0);
    }
  }
  FixturePageSteps();
  GoalRows();
  std::printf("repaint ratio (ours / plain drawImage), worst of six: %.3f (control, drawImage / drawImage: %.3f-%.3f)\n",
              worst, controlLow, controlHigh);
  return 0;
}
