#include <unistd.h>

#include <chrono>
#include <memory>
#include <cstdio>
#include <string>

#include "Batch.h"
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

// One page analysed: the document, what the cleaning found and the run's time.
struct TPageRun {
  std::unique_ptr<TCliDocument> doc = std::make_unique<TCliDocument>();
  TCleanupReport cleaned;
  double seconds = 0;
};

TPageRun AnalyseFile(const std::string& file, int32_t page, const TAnalysisOptions& options, bool writeLists,
                     TAnalysisProgress* progress) {
  TPageRun run;
  TCliDocument& doc = *run.doc;
  doc.Load(file, page);
  TAnalysis& an = doc.doc.Analysis();
  an.Options = options;
  // The run works on the cleaned page, as in the window with the preparation options on.
  run.cleaned = CleanPage(doc.Bitmap(), CleanupBeforeAnalysis(options));
  an.SetProgress(progress);
  const TClockReading runStart = ClockReading();
  an.Run(doc.Bitmap());
  // The lists are found on the page as the colour phase left it, as in the window.
  if (writeLists && !doc.doc.SaveLists()) throw EFOpenError("cannot write the list files of \"" + file + "\"");
  run.seconds = double(ElapsedHundredths(runStart, ClockReading())) * 0.01;
  an.SetProgress(nullptr);
  return run;
}

// The batch line's members: the summary of the single-file form as JSON.
std::string BatchFields(const TPageRun& run, const TPageCleanup& cleanup) {
  const TAnalysis& an = run.doc->doc.Analysis();
  std::string s = "\"bg\": " + std::to_string(an.PageBGColor) +
                  ", \"RegScanCount\": " + std::to_string(an.RegScanCount) +
                  ", \"RegFoundCount\": " + std::to_string(an.RegFoundCount) +
                  ", \"AreaScanCount\": " + std::to_string(an.AreaScanCount) +
                  ", \"AreaFoundCount\": " + std::to_string(an.AreaFoundCount) +
                  ", \"time\": " + FloatToStrGeneral(run.seconds);
  if (cleanup.removeBorder) {
    const auto& d = run.cleaned.border.depth;
    s += ", \"border\": " + Row({d[0], d[1], d[2], d[3]});
  }
  if (cleanup.deskew)
    s += ", \"skew\": " + (run.cleaned.rotated ? FixedTwo(run.cleaned.skew.angle)
                                                : JsonString(run.cleaned.skew.reliable ? "level" : "none"));
  return s;
}

}  // namespace

// The analysis run of "Псевдо&текст" without a window.
int CmdAnalyse(const TArgs& args) {
  return RunCommand([&] {
    const TParsedArgs a = ParseArgs(args, {"--json", "--page", "--SpY", "--SpGY", "--SpX", "--SpChar", "--jobs"},
                                    {"--write-lists", "--skip-existing", kDeskewFlag, kRemoveBorderFlag});
    if (a.positional.empty())
      throw EUsage(
          "usage: pagorin-cli analyse FILE... [--json OUT|-] [--write-lists] [--SpY v --SpGY v --SpX v --SpChar v] "
          "[--page N] [--remove-border] [--deskew] [--jobs N] [--skip-existing]");
    TAnalysisOptions options;
    options.SpY = Option(a, "--SpY", options.SpY);
    options.SpGY = Option(a, "--SpGY", options.SpGY);
    options.SpX = Option(a, "--SpX", options.SpX);
    options.SpChar = Option(a, "--SpChar", options.SpChar);
    options.RemoveBorderFirst = a.Has(kRemoveBorderFlag);
    options.DeskewFirst = a.Has(kDeskewFlag);
    const bool writeLists = a.Has("--write-lists");
    // List files beside FILE must describe FILE's pixels, not a cleaned copy.
    if (writeLists && CleanupBeforeAnalysis(options).Any())
      throw EUsage("--write-lists cannot be combined with --deskew or --remove-border");
    const int32_t page = int32_t(a.Int("--page", 0));
    const TPageCleanup cleanup = CleanupBeforeAnalysis(options);

    // Several files, --jobs or --skip-existing: a JSON line per file.
    if (IsBatch(a, 1) || a.Has("--skip-existing")) {
      if (a.Has("--json")) throw EUsage("--json takes a single FILE; the batch form writes a JSON line per file");
      if (a.Has("--skip-existing") && !writeLists) throw EUsage("--skip-existing needs --write-lists");
      const bool skipExisting = a.Has("--skip-existing");
      return RunBatch(a.positional, BatchJobs(a), [&](const std::string& file) {
        if (skipExisting && ListsUpToDate(file, page)) return TBatchItem{"\"skipped\": true", true};
        return TBatchItem{BatchFields(AnalyseFile(file, page, options, writeLists, nullptr), cleanup)};
      });
    }

    const std::string& file = a.positional[0];
    TTerminalProgress progress;
    const TPageRun run = AnalyseFile(file, page, options, writeLists, &progress);
    const TAnalysis& an = run.doc->doc.Analysis();
    const TCleanupReport& cleaned = run.cleaned;
    const double seconds = run.seconds;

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
      const std::string text = Json(an, run.doc->Bitmap());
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
