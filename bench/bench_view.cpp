// Repaint time of the image view against a plain QPainter::drawImage of an
// already converted QImage of the same visible area, for a 2560 x 3300 page
// (the size of the 300 dpi fixture pages) in 1 and 24 bits at fit zoom,
// 100 % and 400 %. Also shown, for information: the repaint with the scroll
// bars, and a pan or zoom step (cache rebuilt, then repainted) against
// drawImage scaling from a whole converted page. The last line is the worst
// repaint ratio, ours / peer.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

#include "view/BitmapImage.h"
#include "view/Imagebox.h"

namespace {
constexpr int kPageW = 2560, kPageH = 3300;
constexpr int kViewW = 1200, kViewH = 900;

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

double MinTimeUs(int reps, int inner, const std::function<void()>& fn) {
  double best = 1e300;
  for (int r = 0; r < reps; ++r) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < inner; ++i) fn();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / inner);
  }
  return best;
}

// The peer: a widget that draws one image, converted beforehand.
class TPlainImageWidget : public QWidget {
 public:
  QImage image;
  QImage page;  // the whole page, converted, for the pan comparison
  QRectF target, source;
  bool fromPage = false;
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    if (fromPage) p.drawImage(target, page, source);
    else p.drawImage(target.topLeft(), image);
  }
};
}  // namespace

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  double worst = 0;
  for (TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    TImageBox box;
    box.SetBorderStyle(TImageViewBase::bsNone);
    box.SetScrollBars(true);
    box.SetCenter(true);
    box.resize(kViewW, kViewH);
    box.show();
    QApplication::processEvents();
    FillPage(*box.GetFBitmap(), fmt);
    box.Update();
    TPlainImageWidget peer;
    peer.setAttribute(Qt::WA_OpaquePaintEvent);  // no background erase, as in the view
    peer.resize(kViewW, kViewH);
    peer.show();
    QApplication::processEvents();
    peer.page = BitmapToQImage(*box.GetFBitmap());

    struct Zoom {
      const char* name;
      int zoom;  // 0: fit
    };
    for (const Zoom z : {Zoom{"fit", 0}, Zoom{"100%", 100}, Zoom{"400%", 400}}) {
      if (z.zoom == 0) box.Fit();
      else box.SetZoom(z.zoom);
      box.SetViewXY(box.Layout().ZoomedWidth / 3, box.Layout().ZoomedHeight / 3);
      box.repaint();
      const TViewLayout& l = box.Layout();
      // The same visible area, converted once, for the peer.
      RenderStretched(*box.GetFBitmap(), l.SourceRect(), l.DrawnWidth, l.DrawnHeight, peer.image);
      peer.target = QRectF(l.OffsetX, l.OffsetY, l.DrawnWidth, l.DrawnHeight);
      peer.fromPage = false;

      const int inner = 20;
      // The page area only: the scroll bars are child widgets the peer lacks.
      const QRect page(l.OffsetX, l.OffsetY, l.DrawnWidth, l.DrawnHeight);
      const int builds = box.CacheBuilds();
      const double ours = MinTimeUs(5, inner, [&] { box.repaint(page); });
      if (box.CacheBuilds() != builds) std::printf("(cache rebuilt %d times)\n", box.CacheBuilds() - builds);
      const double theirs = MinTimeUs(5, inner, [&] { peer.repaint(page); });
      const double oursWithBars = MinTimeUs(5, inner, [&] { box.repaint(); });
      const double ratio = ours / theirs;
      worst = std::max(worst, ratio);

      // A pan or zoom step converts the visible area into the cache again;
      // the peer instead scales a sub-rectangle of the whole converted page.
      QImage scratch;
      const TViewRect s = l.SourceRect();
      const double oursPan = MinTimeUs(3, 10, [&] {
        RenderStretched(*box.GetFBitmap(), s, l.DrawnWidth, l.DrawnHeight, scratch);
      }) + ours;
      int step = 0;
      peer.fromPage = true;
      peer.source = QRectF(s.Left, s.Top, s.Width(), s.Height());
      const double theirsPan = MinTimeUs(3, 10, [&] {
        peer.source.translate((++step & 1) ? 1 : -1, 0);
        peer.repaint(page);
      });
      std::printf("%-6s %-5s repaint: ours %7.1f us, drawImage %7.1f us, ratio %.2f (with scroll bars %7.1f us) | "
                  "rebuild + repaint: ours %7.1f us, drawImage from page %7.1f us, ratio %.2f\n",
                  fmt == TPixelFormat::pf1bit ? "1-bit" : "24-bit", z.name, ours, theirs, ratio, oursWithBars, oursPan,
                  theirsPan, oursPan / theirsPan);
    }
  }
  std::printf("repaint ratio (ours / plain drawImage), worst of six: %.2f\n", worst);
  return 0;
}
