// Start-up, at process level: from starting `pagorin FILE` to its first
// painted frame holding the page, against a minimal Qt viewer opening the
// same page (startup_peer_viewer: libtiff, a QScrollArea with a widget that
// draws the exposed part of the page), both offscreen, run alternately in
// rounds after a warm-up; medians and the 10-90 % spread. For information
// the same viewer with a QLabel holding the page's QPixmap runs in the same
// rounds. The frame is reported by a library preloaded into every program
// (startup_frame_hook), so none of them carries a hook of its own.
//
// Then, for information, in this process: the first painted frame of the
// main window built here, one zoom change repainted, and the decode time of
// the same file alone, ours and libtiff's for a TIFF.
//
//   bench_startup [FILE]   (default: the 300 dpi fixture page 8087_054.3B.tif)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <time.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>

#include "BenchCommon.h"
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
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
#include "app/WindowSettings.h"
#include "../tests/support/ScriptedPlatform.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "view/Imagebox.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::milli>(b - a).count(); }

// A settings location of this run's own (XDG_CONFIG_HOME of the programs
// started, the settings file of the window built here), so that no window
// measured restores the geometry the user's window left behind, or stores
// its own over it. Removed when the program ends.
struct TSettingsHome {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pagorin-bench-startup-" + std::to_string(getpid()));
  TSettingsHome() { std::filesystem::create_directories(dir); }
  ~TSettingsHome() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
};
const TSettingsHome& SettingsHome() {
  static const TSettingsHome home;
  return home;
}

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

// ---------------------------------------------------------------- process level

// Milliseconds from starting `program file` to the byte its preloaded hook
// writes after the first frame with a widget of class `pageClass` painted;
// -1 when it ends without one or takes more than 20 s.
double FirstFrameMs(const std::string& program, const std::string& hook, const std::vector<std::string>& args,
                    const char* pageClass, double* cpuMs = nullptr) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return -1;
  const int childFd = fcntl(fds[1], F_DUPFD, 10);  // without close-on-exec
  close(fds[1]);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string v = *e;
    if (v.rfind("QT_QPA_PLATFORM=", 0) != 0 && v.rfind("LD_PRELOAD=", 0) != 0 && v.rfind("XDG_CONFIG_HOME=", 0) != 0)
      env.push_back(v);
  }
  env.push_back("XDG_CONFIG_HOME=" + SettingsHome().dir.string());
  env.push_back("QT_QPA_PLATFORM=offscreen");
  env.push_back("LD_PRELOAD=" + hook);
  env.push_back("PAGORIN_BENCH_FRAME_FD=" + std::to_string(childFd));
  env.push_back(std::string("PAGORIN_BENCH_PAGE_CLASS=") + pageClass);
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (std::string& v : env) envp.push_back(v.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(childFd);
  double ms = -1;
  if (spawned == 0) {
    pollfd p{fds[0], POLLIN, 0};
    char byte = 0;
    if (poll(&p, 1, 20000) == 1 && read(fds[0], &byte, 1) == 1) ms = Ms(start, Clock::now());
    else kill(pid, SIGKILL);
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    if (cpuMs)
      *cpuMs = (use.ru_utime.tv_sec + use.ru_stime.tv_sec) * 1000.0 + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1000.0;
  }
  close(fds[0]);
  return ms;
}

std::string ExecutableDir() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

double Spread(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() * 9 / 10] - v[v.size() / 10];
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Alternating rounds of both programs; false when either failed to paint.
bool ProcessLevelRow(const std::string& file) {
  const std::string dir = ExecutableDir();
  const std::string ours = dir + "/pagorin", peer = dir + "/startup_peer_viewer",
                    hook = dir + "/libstartup_frame_hook.so";
  for (const std::string& f : {ours, peer, hook})
    if (!std::filesystem::exists(f)) {
      std::printf("bench_startup: %s not built: process-level row skipped\n", f.c_str());
      return false;
    }
  constexpr int kWarmUp = 3, kRounds = 31;
  struct TRun {
    const char* name;
    std::string program;
    std::vector<std::string> args;
    const char* pageClass;
    std::vector<double> ms, cpu;
  };
  TRun runs[] = {{"pagorin", ours, {file}, "TImageBoxView", {}, {}},
                 {"minimal viewer", peer, {file}, "TPageWidget", {}, {}},
                 {"QLabel viewer", peer, {"--label", file}, "QLabel", {}, {}}};
  constexpr int kRuns = 3;
  for (int r = 0; r < kWarmUp + kRounds; ++r)
    for (int i = 0; i < kRuns; ++i) {
      TRun& run = runs[(r + i) % kRuns];  // each program first in turn
      double cpu = 0;
      const double ms = FirstFrameMs(run.program, hook, run.args, run.pageClass, &cpu);
      if (ms < 0) {
        std::printf("bench_startup: %s painted no first frame\n", run.name);
        return false;
      }
      if (r >= kWarmUp) {
        run.ms.push_back(ms);
        run.cpu.push_back(cpu);
      }
    }
  const double mo = Median(runs[0].ms), mp = Median(runs[1].ms), ml = Median(runs[2].ms);
  std::printf("first painted frame, %d rounds: `pagorin FILE` %.1f ms (spread %.1f); minimal Qt viewer (libtiff, a "
              "widget drawing the page in a QScrollArea) %.1f ms (spread %.1f), ratio %.3f; the viewer with a QLabel "
              "holding the page's QPixmap %.1f ms (spread %.1f), ratio %.3f\n",
              kRounds, mo, Spread(runs[0].ms), mp, Spread(runs[1].ms), mo / mp, ml, Spread(runs[2].ms), mo / ml);
  std::printf("processor time to the first frame (user + system, median): pagorin %.1f ms, minimal viewer %.1f ms, "
              "ratio %.3f; QLabel viewer %.1f ms\n",
              Median(runs[0].cpu), Median(runs[1].cpu), Median(runs[0].cpu) / Median(runs[1].cpu), Median(runs[2].cpu));
  bench::Row("first painted frame (vs libtiff + QScrollArea viewer)", mo, mp, 1.2);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const double beforeMain = SinceProcessStartMs();
  const std::string file =
      argc > 1 ? argv[1] : (std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif").string();
  if (!std::filesystem::exists(file)) {
    std::printf("bench_startup: %s not found\n", file.c_str());
    return 1;
  }
  if (!qEnvironmentVariableIsSet("PAGORIN_BENCH_IN_PROCESS_ONLY")) ProcessLevelRow(file);
  setenv("QT_QPA_PLATFORM", "offscreen", 0);

  const auto appStart = Clock::now();
  int appArgc = 1;
  char* appArgv[] = {argv[0], nullptr};
  TPagorinApplication app(appArgc, appArgv);
  // The fonts the window's text needs, loaded first to see what they cost.
  const auto fontsStart = Clock::now();
  if (qEnvironmentVariableIsSet("PAGORIN_BENCH_FONTS_FIRST")) {
    QFont small(QStringLiteral("Small Fonts"));
    small.setPixelSize(8);
    QFontMetrics(small).horizontalAdvance(QStringLiteral("Открыть"));
    QFontMetrics(QFont(QStringLiteral("MS Sans Serif"), 8)).horizontalAdvance(QStringLiteral("Файл"));
  }
  const auto formsStart = Clock::now();
  // No dialog may block: messages are collected instead.
  TScopedScriptedPlatform platform;
  SetSettingsFile(QString::fromStdString((SettingsHome().dir / "settings.ini").string()));
  TAppForms forms;
  CreateAppForms(forms, {QString::fromLocal8Bit(file.c_str())});  // the file named on the command line
  TMainForm& f = *forms.MainForm;
  const auto showStart = Clock::now();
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
  const double startup = Ms(appStart, watch.painted);

  // One zoom change: the 200 % item, repainted at once.
  const auto zoomStart = Clock::now();
  f.Action(TActionId::Percent200Menu)->trigger();
  view.repaint();
  const double zoom = Ms(zoomStart, watch.painted);

  const double ours = OurDecodeMs(file);
  const double peer = LibtiffDecodeMs(file);
  const TBitmap& page = view.Bitmap();
  std::printf("page %s: %d x %d, %d bit\n", file.c_str(), page.Width(), page.Height(), page.BitsPerPixel());
  std::printf("in this process: application %.1f ms, fonts loaded first %.1f ms, forms with the page loaded %.1f ms, "
              "shown to the page painted %.1f ms: first frame %.1f ms (this program ran %.1f ms before main)\n",
              Ms(appStart, fontsStart), Ms(fontsStart, formsStart), Ms(formsStart, showStart),
              Ms(showStart, watch.painted), startup, beforeMain);
  std::printf("zoom change to 200 %% repainted:     %8.1f ms\n", zoom);
  std::printf("decode alone, ours:                  %8.1f ms\n", ours);
  if (peer >= 0) std::printf("decode alone, libtiff:               %8.1f ms\n", peer);
  std::printf("ratios: startup/decode(ours) %.2f, zoom/decode(ours) %.2f", startup / ours, zoom / ours);
  if (peer > 0) std::printf(", decode ours/libtiff %.2f, startup/decode(libtiff) %.2f", ours / peer, startup / peer);
  std::printf("\n");
  return 0;
}
