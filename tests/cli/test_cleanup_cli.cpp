// `info --skew`, and `convert` / `analyse` with --deskew and --remove-border:
// the same cleaning as the core's, on made pages and on 8071_093.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "TestSupport.h"
#include "analysis/Analysis.h"
#include "analysis/MadePages.h"
#include "analysis/PageCleanup.h"
#include "imageio/Imageboxio.h"

namespace fs = std::filesystem;
using testsupport::RunCli;

namespace {

// Two columns of level text lines.
TBitmap TextPage() {
  TBitmap b = made::White(1200, 900);
  made::Text(b, 80, 80, 560, 820, 3);
  made::Text(b, 640, 80, 1120, 820, 4);
  return b;
}

TBitmap Turned(TBitmap page, double degrees) {
  RemoveSkew(page, -degrees);
  return page;
}

void WriteBmp(const fs::path& path, const TBitmap& bmp) {
  TPlainImageHost host;
  *host.GetFBitmap() = bmp;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().BitsPerSample = bmp.PixelFormat() == TPixelFormat::pf1bit ? 1 : 8;
  io.Params().SamplesPerPixel = bmp.PixelFormat() == TPixelFormat::pf1bit ? 1 : 3;
  io.SaveToFileBMP(path.string());
}

TBitmap Read(const fs::path& path) {
  TBitmap b;
  TImageBoxIO io;
  io.SetAttachedBitmap(&b);
  io.LoadFromFile(path.string());
  return b;
}

std::vector<uint8_t> Pixels(const TBitmap& b) { return {b.Bits(), b.Bits() + b.BitsSize()}; }

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

// The value of `"key": value` in a JSON line, "" when absent.
std::string JsonValue(const std::string& json, const std::string& key) {
  const std::regex re("\"" + key + "\": ([^,}]+)");
  std::smatch m;
  return std::regex_search(json, m, re) ? m[1].str() : std::string();
}

// The value of a "name: value" line of analyse's summary.
std::string SummaryValue(const std::string& out, const std::string& name) {
  const std::regex re("(^|\n)" + name + ": ([^\n]*)");
  std::smatch m;
  return std::regex_search(out, m, re) ? m[2].str() : std::string();
}

}  // namespace

TEST(CliCleanup, InfoSkewGivesTheAngleOrNull) {
  const fs::path dir = testsupport::TempDir("cli-cleanup");
  struct TCase {
    const char* name;
    TBitmap page;
    bool reliable;
    double degrees;
  } cases[] = {{"up.bmp", Turned(TextPage(), 2.5), true, 2.5},
               {"down.bmp", made::To24(Turned(TextPage(), -1.0)), true, -1.0},
               {"blank.bmp", made::White(500, 400), false, 0.0}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBmp(dir / c.name, c.page);
    const auto plain = RunCli("info " + Q(dir / c.name));
    ASSERT_EQ(plain.code, 0) << plain.err;
    EXPECT_EQ(plain.out.find("skew"), std::string::npos) << "only asked for";

    const auto r = RunCli("info " + Q(dir / c.name) + " --skew");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string skew = JsonValue(r.out, "skew");
    const std::string confidence = JsonValue(r.out, "skewConfidence");
    ASSERT_FALSE(confidence.empty()) << r.out;
    const TSkew core = MeasureSkew(c.page);
    EXPECT_EQ(core.reliable, c.reliable);
    if (c.reliable) {
      ASSERT_NE(skew, "null");
      EXPECT_NEAR(std::stod(skew), c.degrees, 0.1);
      EXPECT_NEAR(std::stod(skew), core.angle, 0.005);
      EXPECT_GE(std::stod(confidence), kSkewMinConfidence);
    } else {
      EXPECT_EQ(skew, "null");
      EXPECT_EQ(confidence, "0.00");
    }
    EXPECT_EQ(r.out.back(), '\n');
    EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
  }
}

// convert cleans before it turns and saves: the written page is the core's
// cleaning of the read page.
TEST(CliCleanup, ConvertCleansAsTheCoreDoes) {
  const fs::path dir = testsupport::TempDir("cli-cleanup");
  TBitmap banded = Turned(TextPage(), 1.5);
  made::Ink(banded, 0, banded.Height() - 50, banded.Width() - 1, banded.Height() - 1);
  made::Ink(banded, banded.Width() - 30, 0, banded.Width() - 1, banded.Height() - 1);
  WriteBmp(dir / "in.bmp", banded);
  struct TCase {
    const char* flags;
    TPageCleanup what;
  } cases[] = {{"--deskew", {.removeBorder = false, .deskew = true}},
               {"--remove-border", {.removeBorder = true, .deskew = false}},
               {"--deskew --remove-border", {.removeBorder = true, .deskew = true}}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.flags);
    const fs::path out = dir / "out.bmp";
    const auto r = RunCli("convert " + Q(dir / "in.bmp") + " " + Q(out) + " --bpp 1 " + c.flags);
    ASSERT_EQ(r.code, 0) << r.err;
    TBitmap expected = banded;
    const TCleanupReport report = CleanPage(expected, c.what);
    ASSERT_TRUE(report.Changed());
    const TBitmap got = Read(out);
    ASSERT_EQ(got.Width(), expected.Width());
    ASSERT_EQ(got.Height(), expected.Height());
    EXPECT_EQ(Pixels(got), Pixels(expected));
  }
}

TEST(CliCleanup, AnalyseRemovesTheBorderOf8071) {
  const std::string page = testsupport::FixturePage("8071_093.3B.tif");
  SKIP_WITHOUT_FIXTURE(page);
  const auto plain = RunCli("analyse '" + page + "'");
  ASSERT_EQ(plain.code, 0) << plain.err;
  EXPECT_EQ(SummaryValue(plain.out, "RegFoundCount"), "1");
  EXPECT_EQ(SummaryValue(plain.out, "border"), "");

  const auto r = RunCli("analyse '" + page + "' --remove-border");
  ASSERT_EQ(r.code, 0) << r.err;
  TBitmap cleaned = made::Fixture("8071_093.3B.tif");
  const TScanBorder border = RemoveScanBorder(cleaned);
  TAnalysis an;
  an.Run(cleaned);
  EXPECT_GT(an.RegionList.Count(), 1000);
  EXPECT_GE(an.AreaList.Count(), 5);
  EXPECT_EQ(SummaryValue(r.out, "RegFoundCount"), std::to_string(an.RegFoundCount));
  EXPECT_EQ(SummaryValue(r.out, "AreaFoundCount"), std::to_string(an.AreaFoundCount));
  EXPECT_EQ(SummaryValue(r.out, "border"), std::to_string(border.depth[0]) + " " + std::to_string(border.depth[1]) +
                                               " " + std::to_string(border.depth[2]) + " " +
                                               std::to_string(border.depth[3]));
}

TEST(CliCleanup, AnalyseDeskewsFirstAndRefusesListFilesOfAnotherPage) {
  const fs::path dir = testsupport::TempDir("cli-cleanup");
  const TBitmap turned = Turned(TextPage(), -2.0);
  WriteBmp(dir / "page.bmp", turned);
  const auto r = RunCli("analyse " + Q(dir / "page.bmp") + " --deskew --json -");
  ASSERT_EQ(r.code, 0) << r.err;
  TBitmap level = turned;
  const TSkew skew = Deskew(level);
  TAnalysis an;
  an.Run(level);
  ASSERT_GT(an.AreaList.Count(), 0);
  EXPECT_NEAR(std::stod(SummaryValue(r.err, "skew")), -2.0, 0.1);
  EXPECT_NEAR(std::stod(SummaryValue(r.err, "skew")), skew.angle, 0.005);
  EXPECT_EQ(SummaryValue(r.err, "AreaFoundCount"), std::to_string(an.AreaFoundCount));
  EXPECT_NE(r.out.find("{\"width\":" + std::to_string(level.Width()) + ",\"height\":" +
                       std::to_string(level.Height()) + ","),
            std::string::npos)
      << r.out.substr(0, 80);

  // List files beside the file must describe the file's own pixels.
  const auto lists = RunCli("analyse " + Q(dir / "page.bmp") + " --remove-border --write-lists");
  EXPECT_EQ(lists.code, 2);
  EXPECT_NE(lists.err.find("--write-lists cannot be combined"), std::string::npos) << lists.err;
  EXPECT_FALSE(fs::exists(dir / "page.ar1"));
}

TEST(CliCleanup, HelpNamesTheFlags) {
  const auto r = RunCli("--help");
  ASSERT_EQ(r.code, 0);
  for (const char* flag : {"--skew", "--deskew", "--remove-border", "skewConfidence"})
    EXPECT_NE(r.out.find(flag), std::string::npos) << flag;
  const auto bad = RunCli("info x.bmp --deskew");
  EXPECT_EQ(bad.code, 2) << "info measures, it does not clean";
}
