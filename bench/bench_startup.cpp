// From process start to the first painted frame of a scanned page in the
// main window (offscreen), then one zoom change repainted, each reported
// with the decode time of the same file alone: ours, and libtiff's for a
// TIFF. The last line holds the ratios: startup / decode, ours / libtiff.
//
//   bench_startup [FILE]   (default: the 300 dpi fixture page 8087_054.3B.tif)
#include <tiffio.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/MainUnit.h"
#include "app/PagorinApplication.h"
#include "app/PlatformServices.h"
#include "../tests/support/ScriptedPlatform.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "view/Imagebox.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// Milliseconds this process had run before `main` took its first reading
// (process start time from /proc, clock-tick resolution).
double SinceProcessStartMs() {
  std::ifstream stat("/proc/self/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = s.rfind(')');
  if (close == std::string::npos) return 0;
  // Field 22 (starttime); fields after the command name start at field 3.
  size_t pos = close + 2;
  for (int field = 3; field < 22 && pos != std::string::npos; ++field) pos = s.find(' ', pos) + 1;
  const double startTicks = std::strtod(s.c_str() + pos, nullptr);
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
  return std::max(0.0, nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK)));
}

// Notes when the page view has finished painting.
class TPaintWatch : public QObject {
 public:
  Clock::time_point painted{};
  int paints = 0;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    watched->removeEventFilter(this);
    const bool handled = watched->event(e);  // paint now, then take the time
    painted = Clock::now();
    ++paints;
    watched->installEventFilter(this);
    return handled;
  }
};

template <class Fn>
double MedianMs(int runs, Fn fn) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    const auto a = Clock::now();
    fn();
    t.push_back(Ms(a, Clock::now()));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double OurDecodeMs(const std::string& file) {
  return MedianMs(5, [&] {
    TPlainImageHost host;
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    InstallLZWCoders(io.Params());
    io.LoadFromFile(file);
  });
}

// libtiff decoding every strip of the first page; -1 when not a TIFF.
double LibtiffDecodeMs(const std::string& file) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* probe = TIFFOpen(file.c_str(), "r");
  if (!probe) return -1;
  TIFFClose(probe);
  return MedianMs(5, [&] {
    TIFF* t = TIFFOpen(file.c_str(), "r");
    std::vector<uint8_t> buf(TIFFStripSize(t));
    for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) TIFFReadEncodedStrip(t, s, buf.data(), tsize_t(-1));
    TIFFClose(t);
  });
}

}  // namespace

int main(int argc, char** argv) {
  const auto mainStart = Clock::now();
  const double beforeMain = SinceProcessStartMs();
  const std::string file =
      argc > 1 ? argv[1] : (std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif").string();
  if (!std::filesystem::exists(file)) {
    std::printf("bench_startup: %s not found\n", file.c_str());
    return 1;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  int appArgc = 1;
  char* appArgv[] = {argv[0], nullptr};
  TPagorinApplication app(appArgc, appArgv);
  // No dialog may block: messages are collected instead.
  TScopedScriptedPlatform platform;
  TAppForms forms;
  CreateAppForms(forms, {QString::fromLocal8Bit(file.c_str())});  // the file named on the command line
  TMainForm& f = *forms.MainForm;
  if (!platform.Messages.empty()) {
    std::printf("bench_startup: the page did not load: %s\n", platform.Messages[0].Text.toLocal8Bit().constData());
    return 1;
  }
  TImageBox& view = *f.findChild<TImageBox*>(QStringLiteral("ViewImage"));
  TPaintWatch watch;
  view.installEventFilter(&watch);
  f.resize(1280, 900);
  f.show();
  while (watch.paints == 0) app.processEvents(QEventLoop::AllEvents, 50);
  const double startup = beforeMain + Ms(mainStart, watch.painted);

  // One zoom change: the 200 % item, repainted at once.
  const auto zoomStart = Clock::now();
  f.Action(TActionId::Percent200Menu)->trigger();
  view.repaint();
  const double zoom = Ms(zoomStart, watch.painted);

  const double ours = OurDecodeMs(file);
  const double peer = LibtiffDecodeMs(file);
  const TBitmap& page = view.Bitmap();
  std::printf("page %s: %d x %d, %d bit\n", file.c_str(), page.Width(), page.Height(), page.BitsPerPixel());
  std::printf("process start to first painted frame: %8.1f ms (%.1f ms before main)\n", startup, beforeMain);
  std::printf("zoom change to 200 %% repainted:     %8.1f ms\n", zoom);
  std::printf("decode alone, ours:                  %8.1f ms\n", ours);
  if (peer >= 0) std::printf("decode alone, libtiff:               %8.1f ms\n", peer);
  std::printf("ratios: startup/decode(ours) %.2f, zoom/decode(ours) %.2f", startup / ours, zoom / ours);
  if (peer > 0) std::printf(", decode ours/libtiff %.2f, startup/decode(libtiff) %.2f", ours / peer, startup / peer);
  std::printf("\n");
  return 0;
}
