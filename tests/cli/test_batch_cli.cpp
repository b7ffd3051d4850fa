// The batch forms of info, analyse and convert: a JSON line per file in the
// order given, the single-file results, failures that do not stop the run,
// --skip-existing, --out-dir, and the README's many-machine example.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "analysis/Lists.h"
#include "analysis/MadePages.h"
#include "imageio/Imageboxio.h"

namespace fs = std::filesystem;
using testsupport::RunCli;

namespace {

void WriteBmp(const fs::path& path, const TBitmap& bmp) {
  TPlainImageHost host;
  *host.GetFBitmap() = bmp;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  io.SaveToFileBMP(path.string());
}

// Text pages that differ from one another (sizes, columns, line heights).
std::vector<fs::path> MakePages(const fs::path& dir, int count) {
  std::vector<fs::path> pages;
  for (int i = 0; i < count; ++i) {
    TBitmap b = made::White(700 + 37 * i, 600 + 23 * i);
    made::Text(b, 40, 40, 330, b.Height() - 40, uint32_t(10 + i), 14 + 2 * i);
    if (i % 2) made::Text(b, 380, 60, b.Width() - 40, b.Height() - 60, uint32_t(50 + i));
    pages.push_back(dir / ("page" + std::to_string(i) + ".bmp"));
    WriteBmp(pages.back(), b);
  }
  return pages;
}

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

std::string Quoted(const std::vector<fs::path>& files) {
  std::string s;
  for (const fs::path& f : files) s += Q(f) + " ";
  return s;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string FileKey(const fs::path& p) { return "{\"file\": \"" + p.string() + "\""; }

// The value of a "name: value" line of analyse's summary.
std::string SummaryValue(const std::string& out, const std::string& name) {
  const std::regex re("(^|\n)" + name + ": ([^\n]*)");
  std::smatch m;
  return std::regex_search(out, m, re) ? m[2].str() : std::string();
}

// The batch line analyse should give for FILE: its single-file summary as
// JSON, up to "time" (which differs from run to run).
std::string ExpectedAnalyseHead(const fs::path& file, const std::string& extra = "") {
  const auto single = RunCli("analyse " + Q(file) + extra);
  EXPECT_EQ(single.code, 0) << single.err;
  std::string s = FileKey(file);
  for (const char* name : {"bg", "RegScanCount", "RegFoundCount", "AreaScanCount", "AreaFoundCount"})
    s += std::string(", \"") + name + "\": " + SummaryValue(single.out, name);
  return s + ", \"time\": ";
}

std::string WithoutTime(const std::string& line) { return std::regex_replace(line, std::regex("\"time\": [^,}]*"), ""); }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// A file that cannot be read gives its error line; the pages around it give
// the single-file results, in the order given, for any number of jobs.
TEST(CliBatch, AnalyseGoesOnPastAFailureAndExitsWithOne) {
  const fs::path dir = testsupport::TempDir("cli-batch");
  std::vector<fs::path> files = MakePages(dir, 5);
  {
    std::ofstream bad(dir / "bad.bmp", std::ios::binary);
    bad << "BM this is not a bitmap";
  }
  files.insert(files.begin() + 2, dir / "bad.bmp");
  files.insert(files.begin() + 4, dir / "missing.tif");

  std::vector<std::string> expected;
  for (const fs::path& f : files)
    expected.push_back(f.filename() == "bad.bmp" || f.filename() == "missing.tif" ? "" : ExpectedAnalyseHead(f));

  std::string oneJob;
  for (const char* jobs : {"1", "3", "16"}) {
    SCOPED_TRACE(jobs);
    const auto r = RunCli("analyse " + Quoted(files) + "--jobs " + jobs);
    EXPECT_EQ(r.code, 1);
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), files.size()) << r.out;
    for (size_t i = 0; i < files.size(); ++i) {
      SCOPED_TRACE(files[i].string());
      if (expected[i].empty()) {
        EXPECT_EQ(lines[i].rfind(FileKey(files[i]) + ", \"error\": \"", 0), 0u) << lines[i];
        EXPECT_NE(r.err.find("pagorin-cli: "), std::string::npos);
        EXPECT_NE(r.err.find(files[i].filename().string()), std::string::npos) << r.err;
      } else {
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i] << "\nexpected " << expected[i];
        EXPECT_EQ(lines[i].back(), '}');
      }
    }
    if (oneJob.empty()) oneJob = WithoutTime(r.out);
    EXPECT_EQ(WithoutTime(r.out), oneJob);
  }

  // Without the bad files the run succeeds.
  std::vector<fs::path> good;
  for (const fs::path& f : files)
    if (f.filename() != "bad.bmp" && f.filename() != "missing.tif") good.push_back(f);
  const auto ok = RunCli("analyse " + Quoted(good));
  EXPECT_EQ(ok.code, 0) << ok.err;
  EXPECT_EQ(Lines(ok.out).size(), good.size());
}

// info: each line is the single-file object with "file" put first; one file
// with --jobs is the batch form too; the single form is unchanged.
TEST(CliBatch, InfoLinesAreTheSingleFileObjects) {
  const fs::path dir = testsupport::TempDir("cli-batch");
  std::vector<fs::path> files = MakePages(dir, 3);
  for (const char* fixture : {"eurotext.tif", "8087_054.3B.tif"})
    if (const std::string p = testsupport::FixturePage(fixture); !p.empty()) files.push_back(p);
  const auto batch = RunCli("info " + Quoted(files) + " --skew --jobs 4");
  ASSERT_EQ(batch.code, 0) << batch.err;
  const auto lines = Lines(batch.out);
  ASSERT_EQ(lines.size(), files.size());
  for (size_t i = 0; i < files.size(); ++i) {
    const auto single = RunCli("info " + Q(files[i]) + " --skew");
    ASSERT_EQ(single.code, 0);
    ASSERT_EQ(single.out.substr(0, 1), "{");
    EXPECT_EQ(lines[i] + "\n", FileKey(files[i]) + ", " + single.out.substr(1));
    const auto one = RunCli("info " + Q(files[i]) + " --skew --jobs 1");
    EXPECT_EQ(one.out, lines[i] + "\n");
  }
}

TEST(CliBatch, SkipExistingAnalysesOnlyPagesWithoutCurrentLists) {
  const fs::path dir = testsupport::TempDir("cli-batch");
  const std::vector<fs::path> files = MakePages(dir, 4);
  EXPECT_EQ(RunCli("analyse " + Quoted(files) + "--skip-existing").code, 2) << "needs --write-lists";

  const auto first = RunCli("analyse " + Quoted(files) + "--write-lists --skip-existing --jobs 2");
  ASSERT_EQ(first.code, 0) << first.err;
  for (const std::string& line : Lines(first.out)) EXPECT_EQ(line.find("skipped"), std::string::npos) << line;
  for (const fs::path& f : files) {
    ASSERT_TRUE(fs::exists(AreaFileName(f.string())));
    ASSERT_TRUE(fs::exists(RegionFileName(f.string())));
  }
  // Page 1's area file is older than the page; page 2 lost its region file;
  // page 3's lists are as new as the page (equal times are up to date).
  const auto pageTime = fs::last_write_time(files[1]);
  fs::last_write_time(AreaFileName(files[1].string()), pageTime - std::chrono::seconds(5));
  fs::remove(RegionFileName(files[2].string()));
  fs::last_write_time(AreaFileName(files[3].string()), fs::last_write_time(files[3]));
  fs::last_write_time(RegionFileName(files[3].string()), fs::last_write_time(files[3]));
  const std::string before0 = ReadFile(AreaFileName(files[0].string()));

  const auto again = RunCli("analyse " + Quoted(files) + "--write-lists --skip-existing");
  ASSERT_EQ(again.code, 0) << again.err;
  const auto lines = Lines(again.out);
  ASSERT_EQ(lines.size(), 4u);
  const bool skippedExpected[] = {true, false, false, true};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    if (skippedExpected[i]) {
      EXPECT_EQ(lines[i], FileKey(files[i]) + ", \"skipped\": true}");
    } else {
      EXPECT_EQ(lines[i].rfind(ExpectedAnalyseHead(files[i]), 0), 0u) << lines[i];
    }
  }
  EXPECT_TRUE(fs::exists(RegionFileName(files[2].string())));
  EXPECT_GE(fs::last_write_time(AreaFileName(files[1].string())), pageTime);
  EXPECT_EQ(ReadFile(AreaFileName(files[0].string())), before0);
}

// convert --out-dir: DIR/ and the input's name, --to changes the extension;
// the files are those of the single-file form.
TEST(CliBatch, ConvertOutDirWritesWhatSingleRunsWrite) {
  const fs::path dir = testsupport::TempDir("cli-batch");
  const std::vector<fs::path> files = MakePages(dir, 3);
  const fs::path out = dir / "out" / "deeper";
  const struct {
    const char* to;
    const char* ext;
  } cases[] = {{"", ".bmp"}, {" --to tif", ".tif"}, {" --to .gif", ".gif"}};
  for (const auto& [to, ext] : cases) {
    SCOPED_TRACE(to);
    const auto r = RunCli("convert " + Quoted(files) + "--rotate 90 --out-dir " + Q(out) + to + " --jobs 2");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto lines = Lines(r.out);
    ASSERT_EQ(lines.size(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
      const fs::path name = fs::path(files[i].filename()).replace_extension(ext);
      const fs::path written = out / name;
      EXPECT_EQ(lines[i], FileKey(files[i]) + ", \"out\": \"" + written.string() + "\"}");
      const fs::path single = dir / ("single" + name.extension().string());
      ASSERT_EQ(RunCli("convert " + Q(files[i]) + " " + Q(single) + " --rotate 90").code, 0);
      EXPECT_EQ(ReadFile(written), ReadFile(single)) << written;
    }
  }
}

TEST(CliBatch, ConvertOutDirRefusesCollisionsAndOverwritingTheInput) {
  const fs::path dir = testsupport::TempDir("cli-batch");
  fs::create_directories(dir / "a");
  fs::create_directories(dir / "b");
  const std::vector<fs::path> a = MakePages(dir / "a", 2);
  const std::vector<fs::path> b = MakePages(dir / "b", 1);
  const auto clash = RunCli("convert " + Quoted({a[0], b[0]}) + "--out-dir " + Q(dir / "out"));
  EXPECT_EQ(clash.code, 2);
  EXPECT_FALSE(fs::exists(dir / "out" / "page0.bmp"));

  const std::string original = ReadFile(a[1]);
  const auto self = RunCli("convert " + Quoted(a) + "--rotate 90 --out-dir " + Q(dir / "a") + " --to tif");
  EXPECT_EQ(self.code, 0) << "another extension is another file";
  const auto same = RunCli("convert " + Quoted(a) + "--rotate 90 --out-dir " + Q(dir / "a"));
  EXPECT_EQ(same.code, 1);
  EXPECT_EQ(Lines(same.out).size(), 2u);
  EXPECT_NE(same.out.find("\"error\""), std::string::npos);
  EXPECT_EQ(ReadFile(a[1]), original);
  EXPECT_EQ(RunCli("convert " + Q(a[0]) + " --jobs 2").code, 2) << "batch convert needs --out-dir";
}

// The README's block for many machines, run here with this machine alone.
TEST(CliBatch, ReadmeManyMachineExampleRunsOnOneMachine) {
  if (std::system("command -v parallel >/dev/null 2>&1") != 0) GTEST_SKIP() << "GNU parallel absent";
  const std::string readme = ReadFile(fs::path(PAGORIN_SOURCE_DIR) / "README.md");
  const size_t marker = readme.find("<!-- batch-example -->\n```sh\n");
  ASSERT_NE(marker, std::string::npos);
  const size_t start = readme.find('\n', readme.find("```sh", marker)) + 1;
  const std::string script = readme.substr(start, readme.find("```", start) - start);

  const fs::path dir = testsupport::TempDir("cli-batch");
  fs::create_directories(dir / "archive" / "box1");
  const std::vector<fs::path> pages = MakePages(dir / "archive" / "box1", 3);
  std::vector<fs::path> tifs;
  for (const fs::path& p : pages) {
    tifs.push_back(fs::path(p).replace_extension(".tif"));
    ASSERT_EQ(RunCli("convert " + Q(p) + " " + Q(tifs.back())).code, 0);
    fs::remove(p);
  }
  { std::ofstream(dir / "machines.txt") << ":\n"; }
  { std::ofstream(dir / "example.sh") << script; }
  const std::string run = "cd " + Q(dir) + " && PATH=" + Q(fs::path(testsupport::CliPath()).parent_path()) +
                          ":\"$PATH\" bash -e example.sh 2>/dev/null";
  ASSERT_EQ(std::system(run.c_str()), 0) << script;
  const auto lines = Lines(ReadFile(dir / "results.jsonl"));
  ASSERT_EQ(lines.size(), tifs.size());
  for (size_t i = 0; i < tifs.size(); ++i) {
    EXPECT_EQ(lines[i].rfind(ExpectedAnalyseHead(tifs[i]), 0), 0u) << lines[i];
    EXPECT_TRUE(fs::exists(AreaFileName(tifs[i].string())));
  }
  // Run again: every page is done.
  ASSERT_EQ(std::system(run.c_str()), 0);
  for (const std::string& line : Lines(ReadFile(dir / "results.jsonl")))
    EXPECT_NE(line.find("\"skipped\": true"), std::string::npos) << line;
}
