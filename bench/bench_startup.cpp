// From process start to the first painted frame of a scanned page, in
// child processes run in alternating rounds: the main window (offscreen)
// against a minimal Qt viewer of the same page (libtiff's decoding shown by
// a QLabel in a QScrollArea of the same size). Then, for information, one
// zoom change of the main window repainted, and the decoding of the file
// alone, ours against libtiff's.
//
//   bench_startup [FILE]   (default: the 300 dpi fixture page 8087_054.3B.tif)
#include <tiffio.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "app/MainUnit.h"
#include "app/PagorinApplication.h"
#include "app/PlatformServices.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "view/Imagebox.h"

namespace {

using bench::Clock;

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

// Notes when a widget has finished painting.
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

constexpr int kWindowW = 1280, kWindowH = 900;

// The main window opening `file` as named on the command line; prints the
// first frame and a zoom change.
int OursChild(const std::string& file, double beforeMain, Clock::time_point mainStart, char* argv0) {
  int appArgc = 1;
  char* appArgv[] = {argv0, nullptr};
  TPagorinApplication app(appArgc, appArgv);
  // No dialog may block: messages are collected instead.
  TScopedScriptedPlatform platform;
  TAppForms forms;
  CreateAppForms(forms, {QString::fromLocal8Bit(file.c_str())});
  TMainForm& f = *forms.MainForm;
  if (!platform.Messages.empty()) {
    std::printf("the page did not load: %s\n", platform.Messages[0].Text.toLocal8Bit().constData());
    return 1;
  }
  TPaintWatch watch;
  f.ViewImage->installEventFilter(&watch);
  f.resize(kWindowW, kWindowH);
  f.show();
  while (watch.paints == 0) app.processEvents(QEventLoop::AllEvents, 50);
  std::printf("FIRSTFRAME %.3f\n", beforeMain + Ms(mainStart, watch.painted));
  // One zoom change: the 200 % item, repainted at once.
  const auto zoomStart = Clock::now();
  f.Percent200MenuClick();
  f.ViewImage->repaint();
  std::printf("ZOOM %.3f\n", Ms(zoomStart, watch.painted));
  return 0;
}

// libtiff's decoding of the first page as a QImage: 1-bit pages as they
// are, others through libtiff's RGBA reader.
QImage LibtiffImage(const std::string& file) {
  TIFF* t = TIFFOpen(file.c_str(), "r");
  if (!t) return {};
  uint32_t w = 0, h = 0;
  uint16_t bps = 1, spp = 1, photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  QImage img;
  if (bps == 1 && spp == 1) {
    img = QImage(int(w), int(h), QImage::Format_Mono);
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    img.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
    for (uint32_t y = 0; y < h; ++y) TIFFReadScanline(t, img.scanLine(int(y)), y);
  } else {
    img = QImage(int(w), int(h), QImage::Format_ARGB32);
    TIFFReadRGBAImageOriented(t, w, h, reinterpret_cast<uint32_t*>(img.bits()), ORIENTATION_TOPLEFT, 0);
    img = img.rgbSwapped();
  }
  TIFFClose(t);
  return img;
}

// The minimal viewer: the page in a QLabel in a QScrollArea.
int PeerChild(const std::string& file, double beforeMain, Clock::time_point mainStart, char* argv0) {
  int appArgc = 1;
  char* appArgv[] = {argv0, nullptr};
  QApplication app(appArgc, appArgv);
  TIFFSetWarningHandler(nullptr);
  const QImage img = LibtiffImage(file);
  if (img.isNull()) {
    std::printf("libtiff could not read %s\n", file.c_str());
    return 1;
  }
  QScrollArea area;
  QLabel* label = new QLabel;
  label->setPixmap(QPixmap::fromImage(img));
  area.setWidget(label);
  TPaintWatch watch;
  label->installEventFilter(&watch);
  area.resize(kWindowW, kWindowH);
  area.show();
  while (watch.paints == 0) app.processEvents(QEventLoop::AllEvents, 50);
  std::printf("FIRSTFRAME %.3f\n", beforeMain + Ms(mainStart, watch.painted));
  return 0;
}

// Runs this program as a child and picks the values it prints.
bool RunChild(const std::string& self, const char* mode, const std::string& file, double& first, double* zoom) {
  const std::string cmd = "'" + self + "' --child " + mode + " '" + file + "' 2>/dev/null";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return false;
  char line[512];
  bool got = false;
  while (std::fgets(line, sizeof line, p)) {
    double v = 0;
    if (std::sscanf(line, "FIRSTFRAME %lf", &v) == 1) {
      first = v;
      got = true;
    } else if (zoom && std::sscanf(line, "ZOOM %lf", &v) == 1) {
      *zoom = v;
    } else {
      std::fputs(line, stdout);
    }
  }
  return pclose(p) == 0 && got;
}

}  // namespace

int main(int argc, char** argv) {
  const auto mainStart = Clock::now();
  const double beforeMain = SinceProcessStartMs();
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 4 && std::string(argv[1]) == "--child") {
    const std::string mode = argv[2];
    return mode == "ours" ? OursChild(argv[3], beforeMain, mainStart, argv[0])
                          : PeerChild(argv[3], beforeMain, mainStart, argv[0]);
  }
  const std::string file =
      argc > 1 ? argv[1] : (std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif").string();
  if (!std::filesystem::exists(file)) {
    std::printf("bench_startup: %s not found\n", file.c_str());
    return 1;
  }
  const std::string self = std::filesystem::canonical("/proc/self/exe").string();

  // Whole processes, alternating; one of each first to warm the caches.
  std::vector<double> ours, peer, zooms;
  const int kRounds = 9;
  for (int r = -1; r < kRounds; ++r) {
    double a = 0, b = 0, z = 0;
    const bool oursFirst = r % 2 == 0;
    bool ok = true;
    if (oursFirst) ok = RunChild(self, "ours", file, a, &z) && RunChild(self, "peer", file, b, nullptr);
    else ok = RunChild(self, "peer", file, b, nullptr) && RunChild(self, "ours", file, a, &z);
    if (!ok) {
      std::printf("bench_startup: a child run failed\n");
      return 1;
    }
    if (r < 0) continue;
    ours.push_back(a);
    peer.push_back(b);
    zooms.push_back(z);
  }
  const std::string name = std::filesystem::path(file).filename().string();
  bench::Row("first painted frame of " + name + " (vs QScrollArea + QLabel viewer)",
             bench::TPair{bench::Stats(ours), bench::Stats(peer)}, 1.2);
  std::printf("zoom change to 200 %% repainted: %.1f ms (median)\n", bench::Stats(zooms).median);

  // Decoding the file alone: ours to a bitmap, libtiff's strips.
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  TIFF* probe = TIFFOpen(file.c_str(), "r");
  if (probe) {
    TIFFClose(probe);
    bench::Row("decode " + name + " from the file (ours into a bitmap)", bench::Alternate([&] {
                 TPlainImageHost host;
                 TImageBoxIO io;
                 io.SetAttachedImageBox(&host);
                 InstallLZWCoders(io.Params());
                 io.LoadFromFile(file);
               }, [&] {
                 TIFF* t = TIFFOpen(file.c_str(), "r");
                 std::vector<uint8_t> buf(size_t(TIFFStripSize(t)));
                 for (tstrip_t s = 0; s < TIFFNumberOfStrips(t); ++s) TIFFReadEncodedStrip(t, s, buf.data(), tsize_t(-1));
                 TIFFClose(t);
               }, {9, 1, 1}),
               0);
  }
  return 0;
}
