#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "Pages.h"
#include "TestSupport.h"
#include "analysis/Analysis.h"
#include "imageio/Imageboxio.h"

using namespace pages;

namespace {

using testsupport::RunCli;
using TCliResult = testsupport::TCliRun;

std::string Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Two columns of paragraphs, saved as a BMP.
std::string WritePage(const std::filesystem::path& dir) {
  TBitmap b = White1(400, 300);
  for (int col = 0; col < 2; ++col)
    for (int para = 0; para < 2; ++para)
      for (int line = 0; line < 3; ++line)
        for (int i = 0; i < 12; ++i) Letter1(b, 20 + col * 200 + i * 12, 30 + para * 110 + line * 18, 8, 11);
  TPlainImageHost host;
  *host.GetFBitmap() = b;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  const std::string name = (dir / "page.bmp").string();
  io.SaveToFile(name);
  return name;
}

}  // namespace

TEST(CliAnalyse, SameRunAsTheWindowWithJsonAndListFiles) {
  const auto dir = testsupport::TempDir("cli");
  const std::string page = WritePage(dir);

  TCliResult r = RunCli("analyse \"" + page + "\" --json - --write-lists");
  ASSERT_EQ(r.code, 0);

  // The same run in this process, on the page as the reader gives it.
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.LoadFromFile(page);
  TAnalysis an;
  ASSERT_EQ(host.GetFBitmap()->BitsPerPixel(), 1);
  an.Run(*host.GetFBitmap());
  ASSERT_EQ(an.AreaList.Count(), 4);
  ASSERT_EQ(an.RegionList.Count(), 144);

  const TRegionRec r0 = an.RegionList[0];
  const std::string head = "{\"width\":400,\"height\":300,\"bg\":1,\"regions\":[[" + std::to_string(r0.Left) + "," +
                           std::to_string(r0.Top) + "," + std::to_string(r0.Right) + "," + std::to_string(r0.Bottom) +
                           "," + std::to_string(r0.CharWidth) + "," + std::to_string(r0.CharHeight) + ",1]";
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  const TAreaRec a3 = an.AreaList[3];
  const std::string tail = "[" + std::to_string(a3.Left) + "," + std::to_string(a3.Top) + "," +
                           std::to_string(a3.Right) + "," + std::to_string(a3.Bottom) + "," +
                           std::to_string(a3.CharWidth) + "," + std::to_string(a3.CharHeight) + "," +
                           std::to_string(a3.RegionCount) + "]]}\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '['), 2 + 144 + 4);

  // The list files are those the window writes.
  const auto mine = dir / "mine";
  std::filesystem::create_directories(mine);
  ASSERT_TRUE(an.SaveListsToFile((mine / "page.bmp").string()));
  EXPECT_EQ(Bytes(dir / "page.ar1"), Bytes(mine / "page.ar1"));
  EXPECT_EQ(Bytes(dir / "page.re1"), Bytes(mine / "page.re1"));
  EXPECT_EQ(std::filesystem::file_size(dir / "page.re1"), 144u * 32);

  // The summary: background, the four counters, the time.
  r = RunCli("analyse \"" + page + "\"");
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("bg: 1\nRegScanCount: " + std::to_string(an.RegScanCount) +
                       "\nRegFoundCount: 144\nAreaScanCount: " + std::to_string(an.AreaScanCount) +
                       "\nAreaFoundCount: 4\ntime: "),
            std::string::npos)
      << r.out;
}

TEST(CliAnalyse, OptionsChangeTheAreasAndBadValuesAreUsageErrors) {
  const auto dir = testsupport::TempDir("cli");
  const std::string page = WritePage(dir);
  // Wide column and section gaps merge everything into one area.
  const TCliResult r = RunCli("analyse \"" + page + "\" --SpX 30 --SpGY 20 --SpY 20");
  ASSERT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("AreaFoundCount: 1\n"), std::string::npos) << r.out;

  for (const char* bad : {"--SpX 0", "--SpY -1", "--SpGY abc", "--SpChar", "--bogus 1"})
    EXPECT_EQ(RunCli("analyse \"" + page + "\" " + bad).code, 2) << bad;
  EXPECT_EQ(RunCli("analyse").code, 2);
  EXPECT_EQ(RunCli("analyse \"" + (dir / "none.bmp").string() + "\"").code, 1);
}
