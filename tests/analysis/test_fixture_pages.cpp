// The scanned fixture pages, decoded by libtiff, analysed and checked
// against the plain recursive readings of the rules.
#include <gtest/gtest.h>

#include "Differential.h"
#include "Pages.h"
#include "TestSupport.h"
#include "analysis/Analysis.h"

using namespace pages;

namespace {

class FixturePages : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(FixturePages, AnalysisAgreesWithThePlainReading) {
  const std::string path = testsupport::FixturePage(GetParam());
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page;
  ASSERT_TRUE(LoadWithLibtiff(path, page));
  const differential::TFigures got = differential::Program(page, TAnalysisOptions());
  const differential::TFigures want = differential::Literal(page, TAnalysisOptions());
  EXPECT_EQ(differential::Difference(got, want), "");
  EXPECT_GT(got.areaFound, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, FixturePages, ::testing::Values("8087_054.3B.tif", "8071_093.3B.tif", "eurotext.tif",
                                                              "phototest.tif"));

TEST_P(FixturePages, CommandLineGivesTheSameFigures) {
  const std::string path = testsupport::FixturePage(GetParam());
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page;
  ASSERT_TRUE(pages::LoadWithLibtiff(path, page));
  TAnalysis an;
  an.Run(page);

  const std::string cmd = "\"" + testsupport::CliPath() + "\" analyse \"" + path + "\" 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string out;
  char buf[512];
  while (fgets(buf, sizeof buf, p)) out += buf;
  ASSERT_EQ(pclose(p), 0) << out;
  const std::string want = "bg: " + std::to_string(an.PageBGColor) + "\nRegScanCount: " +
                           std::to_string(an.RegScanCount) + "\nRegFoundCount: " + std::to_string(an.RegFoundCount) +
                           "\nAreaScanCount: " + std::to_string(an.AreaScanCount) +
                           "\nAreaFoundCount: " + std::to_string(an.AreaFoundCount) + "\n";
  EXPECT_EQ(out.substr(0, want.size()), want);
}
