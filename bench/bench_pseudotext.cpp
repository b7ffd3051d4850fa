// The pseudo-text display of the largest area of a 300 dpi fixture page
// (analysed with the default options) against Qt's QImage::scaled with
// Qt::FastTransformation of the same area to the same scaled size, on the
// page as it is (1 bit) and converted to 24 bits; and the time of the
// reflow of the whole page at the widths of a narrow and a wide screen.
//
// Ours builds the whole display (a white bitmap, the copy, the layout); the
// peer scales an image of the area made beforehand. Ours and the peer run
// in alternating rounds after a warm-up; each figure is the median of the
// rounds, with the spread (first and last quartile) beside it.
//
// The last line is the larger of the two display ratios, ours / Qt.
#include <QImage>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "analysis/Analysis.h"
#include "imageio/Imageboxio.h"
#include "imaging/ImageHost.h"
#include "imaging/Imageboxproc.h"
#include "pseudotext/PseudoTextLayout.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRounds = 31, kInner = 10, kWarmUp = 3;

struct TStats {
  double median = 0, q1 = 0, q3 = 0;
};
TStats Stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v[v.size() / 2], v[v.size() / 4], v[v.size() * 3 / 4]};
}

double BatchUs(const std::function<void()>& fn) {
  const auto t0 = Clock::now();
  for (int i = 0; i < kInner; ++i) fn();
  return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / kInner;
}

// Alternating rounds, ours first in even rounds, the peer first in odd ones.
std::pair<TStats, TStats> Interleaved(const std::function<void()>& ours, const std::function<void()>& peer) {
  for (int i = 0; i < kWarmUp; ++i) {
    ours();
    peer();
  }
  std::vector<double> o, p;
  for (int r = 0; r < kRounds; ++r) {
    if (r % 2 == 0) {
      o.push_back(BatchUs(ours));
      p.push_back(BatchUs(peer));
    } else {
      p.push_back(BatchUs(peer));
      o.push_back(BatchUs(ours));
    }
  }
  return {Stats(o), Stats(p)};
}

// The area of the page as a Qt image of the same depth.
QImage AreaImage(const TBitmap& page, const TAreaRec& a) {
  const int w = a.Right - a.Left + 1, h = a.Bottom - a.Top + 1;
  if (page.PixelFormat() == TPixelFormat::pf1bit) {
    QImage img(w, h, QImage::Format_Mono);
    img.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) img.setPixel(x, y, page.GetBit(a.Left + x, a.Top + y) ? 1 : 0);
    return img;
  }
  QImage img(w, h, QImage::Format_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TRGB c = page.GetRGB(a.Left + x, a.Top + y);
      img.setPixel(x, y, qRgb(c.r, c.g, c.b));
    }
  return img;
}

// "ours%/peer%": each side's interquartile range over its median.
std::string SpreadText(const TStats& ours, const TStats& peer) {
  const auto pct = [](const TStats& s) { return s.median > 0 ? 100 * (s.q3 - s.q1) / s.median : 0.0; };
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f%%/%.0f%%", pct(ours), pct(peer));
  return buf;
}

void Print(const char* what, const TStats& s) {
  std::printf("  %-34s median %9.1f us  (quartiles %.1f .. %.1f)\n", what, s.median, s.q1, s.q3);
}

}  // namespace

int main() {
  const std::string path = (std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif").string();
  if (!std::filesystem::exists(path)) {
    std::printf("fixture page %s not found: nothing measured\n", path.c_str());
    return 0;
  }
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.LoadFromFile(path);
  const TBitmap page = *host.GetFBitmap();

  TAnalysis an;
  TBitmap work = page;
  an.Run(work);
  if (an.AreaList.Count() == 0) {
    std::printf("no area found: nothing measured\n");
    return 0;
  }
  // The largest area of text: an area of one region (a picture) is shown
  // at natural size, unscaled.
  int32_t largest = -1;
  int64_t best = -1;
  for (int32_t i = 0; i < an.AreaList.Count(); ++i) {
    const TAreaRec& a = an.AreaList[i];
    if (a.RegionCount < 2) continue;
    const int64_t size = int64_t(a.Right - a.Left + 1) * (a.Bottom - a.Top + 1);
    if (size > best) {
      best = size;
      largest = i;
    }
  }
  if (largest < 0) {
    std::printf("no area of text found: nothing measured\n");
    return 0;
  }
  const TAreaRec area = an.AreaList[largest];
  for (int32_t i = 0; i < an.AreaList.Count(); ++i) {
    const TAreaRec& a = an.AreaList[i];
    std::printf("  area %2d: %4d,%4d .. %4d,%4d  %4d regions, median %d x %d\n", i, a.Left, a.Top, a.Right, a.Bottom,
                a.RegionCount, a.CharWidth, a.CharHeight);
  }
  an.MakeAreaRegions(area.Left, area.Top, area.Right, area.Bottom);
  const TRegionList regions = an.AreaRegionList;
  const double fontSize = an.Options.FontSize, spV = an.Options.SpV;
  const int32_t clientWidth = 1000;
  const double q = fontSize / area.CharHeight;
  const int SW = int((area.Right - area.Left + 1) * q), SH = int((area.Bottom - area.Top + 1) * q);
  std::printf("%s %dx%d: %d areas; the largest, %d, is %dx%d with %d regions, median height %d: scale %.3f to %dx%d\n",
              path.substr(path.rfind('/') + 1).c_str(), page.Width(), page.Height(), an.AreaList.Count(), largest,
              area.Right - area.Left + 1, area.Bottom - area.Top + 1, regions.Count(), area.CharHeight, q, SW, SH);

  double worst = 0;
  for (const TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    TBitmap doc = page;
    if (fmt == TPixelFormat::pf24bit) {
      TImageBoxProc proc;
      TPlainImageHost h24;
      *h24.GetFBitmap() = page;
      proc.SetAttachedImageBox(&h24);
      proc.ConvertTo24Bit();
      doc = *h24.GetFBitmap();
    }
    const QImage areaImg = AreaImage(doc, area);
    TPseudoTextDisplay shown;
    QImage scaled;
    const auto [ours, peer] = Interleaved(
        [&] { shown = PseudoTextDisplay(doc, area, regions, fontSize, spV, clientWidth); },
        [&] { scaled = areaImg.scaled(SW, SH, Qt::IgnoreAspectRatio, Qt::FastTransformation); });
    const char* kind = shown.Kind == TPseudoTextKind::ptWrapped ? "wrapped" : (shown.Kind == TPseudoTextKind::ptScaled ? "scaled" : "natural");
    std::printf("%s: our display (%s, %dx%d) vs QImage::scaled (%dx%d):\n", fmt == TPixelFormat::pf1bit ? "1 bit" : "24 bits",
                kind, shown.Image.Width(), shown.Image.Height(), scaled.width(), scaled.height());
    Print("ours PseudoTextDisplay", ours);
    Print("Qt QImage::scaled, fast", peer);
    const double ratio = ours.median / peer.median;
    std::printf("  ours / Qt: %.3f\n", ratio);
    worst = std::max(worst, ratio);
    const std::string depth = fmt == TPixelFormat::pf1bit ? "1 bit" : "24 bits";
    bench::Row("display of the largest area, " + depth + " (vs QImage::scaled fast of the area)", ours.median / 1000,
               peer.median / 1000, 1.0, SpreadText(ours, peer));

    for (const int32_t w : {600, 1000}) {
      std::vector<double> t;
      TBitmap all;
      for (int r = 0; r < kWarmUp + 11; ++r) {
        const auto t0 = Clock::now();
        all = PseudoTextReflow(doc, an.AreaList, an.RegionList, fontSize, spV, w);
        if (r >= kWarmUp) t.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
      }
      const TStats s = Stats(t);
      std::printf("  reflow of the whole page, width %4d: %dx%d, median %.2f ms (quartiles %.2f .. %.2f)\n", w,
                  all.Width(), all.Height(), s.median, s.q1, s.q3);
      bench::Row("reflow of the whole page, " + depth + ", width " + std::to_string(w) +
                     " (vs QImage::scaled of the largest area)",
                 s.median, peer.median / 1000, 0, SpreadText(s, peer));
    }
  }
  std::printf("pseudo-text display ours/Qt QImage::scaled (worse of 1 and 24 bits) ratio: %.3f\n", worst);
  return 0;
}
