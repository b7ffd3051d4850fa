#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "CliCleanup.h"
#include "CliCommon.h"
#include "analysis/Analysis.h"

namespace {

// A progress line on the terminal, redrawn at most ten times a second.
class TTerminalProgress : public TAnalysisProgress {
 public:
  TTerminalProgress() : enabled_(isatty(STDERR_FILENO) != 0) {}
  ~TTerminalProgress() override {
    if (drawn_) std::fputs("\n", stderr);
  }
  void SetCount(TWorkBox box, int64_t value) override {
    counts_[int(box)] = value;
    Draw(false);
  }
  void SetWorkDone(bool done) override {
    if (done) Draw(true);
  }

 private:
  void Draw(bool force) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!force && drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    drawn_ = true;
    std::fprintf(stderr, "\rcolours %lld/%lld  regions %lld/%lld  areas %lld/%lld ",
                 (long long)counts_[int(TWorkBox::ColWorkCount)], (long long)counts_[int(TWorkBox::ColEntCount)],
                 (long long)counts_[int(TWorkBox::RegCount)], (long long)counts_[int(TWorkBox::AllRegCount)],
                 (long long)counts_[int(TWorkBox::AreaCount)], (long long)counts_[int(TWorkBox::AllAreaCount)]);
  }
  bool enabled_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point last_{};
  int64_t counts_[kWorkBoxCount] = {};
};

double Option(const TParsedArgs& a, const char* name, double current) {
  const auto it = a.values.find(name);
  if (it == a.values.end()) return current;
  double v = 0;
  try {
    v = StrToFloat(it->second, ".");
  } catch (const EConvertError&) {
    throw EUsage(std::string(name) + " needs a number, not '" + it->second + "'");
  }
  if (!(v > 0)) throw EUsage(std::string(name) + " must be greater than 0");
  return v;
}

// "[a,b,...]" of a record's fields.
std::string Row(std::initializer_list<int64_t> fields) {
  std::string s = "[";
  for (const int64_t v : fields) s += (s.size() > 1 ? "," : "") + std::to_string(v);
  return s + "]";
}

std::string Json(const TAnalysis& an, const TBitmap& bmp) {
  std::string s = "{\"width\":" + std::to_string(bmp.Width()) + ",\"height\":" + std::to_string(bmp.Height()) +
                  ",\"bg\":" + std::to_string(an.PageBGColor) + ",\"regions\":[";
  for (int32_t i = 0; i < an.RegionList.Count(); ++i) {
    const TRegionRec& r = an.RegionList[i];
    s += (i ? "," : "") + Row({r.Left, r.Top, r.Right, r.Bottom, r.CharWidth, r.CharHeight, r.BackColor});
  }
  s += "],\"areas\":[";
  for (int32_t i = 0; i < an.AreaList.Count(); ++i) {
    const TAreaRec& a = an.AreaList[i];
    s += (i ? "," : "") + Row({a.Left, a.Top, a.Right, a.Bottom, a.CharWidth, a.CharHeight, a.RegionCount});
  }
  return s + "]}\n";
}

}  // namespace

// The analysis run of "Псевдо&текст" without a window.
int CmdAnalyse(const TArgs& args) {
  return RunCommand([&] {
    const TParsedArgs a = ParseArgs(args, {"--json", "--page", "--SpY", "--SpGY", "--SpX", "--SpChar"},
                                    {"--write-lists", kDeskewFlag, kRemoveBorderFlag});
    if (a.positional.size() != 1)
      throw EUsage(
          "usage: pagorin-cli analyse FILE [--json OUT|-] [--write-lists] [--SpY v --SpGY v --SpX v --SpChar v] "
          "[--page N] [--remove-border] [--deskew]");
    const std::string& file = a.positional[0];
    TAnalysisOptions options;
    options.SpY = Option(a, "--SpY", options.SpY);
    options.SpGY = Option(a, "--SpGY", options.SpGY);
    options.SpX = Option(a, "--SpX", options.SpX);
    options.SpChar = Option(a, "--SpChar", options.SpChar);
    options.RemoveBorderFirst = a.Has(kRemoveBorderFlag);
    options.DeskewFirst = a.Has(kDeskewFlag);
    // List files beside FILE must describe FILE's pixels, not a cleaned copy.
    if (a.Has("--write-lists") && CleanupBeforeAnalysis(options).Any())
      throw EUsage("--write-lists cannot be combined with --deskew or --remove-border");

    TCliDocument doc;
    doc.Load(file, int32_t(a.Int("--page", 0)));
    TAnalysis& an = doc.doc.Analysis();
    an.Options = options;
    // The run works on the cleaned page, as in the window with the preparation options on.
    const TPageCleanup cleanup = CleanupBeforeAnalysis(options);
    const TCleanupReport cleaned = CleanPage(doc.Bitmap(), cleanup);
    TTerminalProgress progress;
    an.SetProgress(&progress);
    const TClockReading runStart = ClockReading();
    an.Run(doc.Bitmap());
    // The lists are found on the page as the colour phase left it, as in the window.
    if (a.flags.count("--write-lists") && !doc.doc.SaveLists())
      throw EFOpenError("cannot write the list files of \"" + file + "\"");
    const double seconds = double(ElapsedHundredths(runStart, ClockReading())) * 0.01;
    an.SetProgress(nullptr);

    const auto json = a.values.find("--json");
    const bool jsonToStdout = json != a.values.end() && json->second == "-";
    FILE* summary = jsonToStdout ? stderr : stdout;
    std::fprintf(summary, "bg: %u\nRegScanCount: %d\nRegFoundCount: %d\nAreaScanCount: %d\nAreaFoundCount: %d\n",
                 an.PageBGColor, an.RegScanCount, an.RegFoundCount, an.AreaScanCount, an.AreaFoundCount);
    std::fprintf(summary, "time: %s s\n", FloatToStrGeneral(seconds).c_str());
    if (cleanup.removeBorder) {
      const auto& d = cleaned.border.depth;
      std::fprintf(summary, "border: %d %d %d %d\n", d[0], d[1], d[2], d[3]);
    }
    if (cleanup.deskew)
      std::fprintf(summary, "skew: %s\n", cleaned.rotated ? FixedTwo(cleaned.skew.angle).c_str()
                                                          : cleaned.skew.reliable ? "level" : "none");
    if (json != a.values.end()) {
      const std::string text = Json(an, doc.Bitmap());
      if (jsonToStdout) {
        std::fputs(text.c_str(), stdout);
      } else {
        TSafeFileWriter out(json->second);
        out.Stream().WriteBuffer(text.data(), text.size());
        out.Commit();
      }
    }
    return 0;
  });
}
