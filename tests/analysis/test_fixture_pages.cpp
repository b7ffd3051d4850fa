// The scanned fixture pages, decoded by libtiff, analysed and checked
// against the plain recursive readings of the rules.
#include <gtest/gtest.h>
#include <tiffio.h>

#include "Pages.h"
#include "Reference.h"
#include "TestSupport.h"
#include "analysis/Analysis.h"

using namespace pages;

namespace {

bool LoadWithLibtiff(const std::string& path, TBitmap& bmp) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  uint16_t bps = 0, photo = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo);
  bool ok = bps == 1;
  if (ok) {
    bmp.SetSize(int32_t(w), int32_t(h), TPixelFormat::pf1bit);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < h && ok; ++y) {
      ok = TIFFReadScanline(tif, line.data(), y) >= 0;
      for (size_t i = 0; i < line.size() && i < bmp.RowBytes(); ++i)
        bmp.ScanLine(int32_t(y))[i] = photo == PHOTOMETRIC_MINISWHITE ? uint8_t(~line[i]) : line[i];
    }
  }
  TIFFClose(tif);
  return ok;
}

class FixturePages : public ::testing::TestWithParam<const char*> {};

}  // namespace

TEST_P(FixturePages, AnalysisAgreesWithThePlainReading) {
  const std::string path = testsupport::FixturePage(GetParam());
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page;
  ASSERT_TRUE(LoadWithLibtiff(path, page));
  TBitmap work = page;
  TAnalysis an;
  an.Run(work);

  TBitmap refPage = page;
  TAnalysis prep;
  prep.PreparePixelAccess(refPage);
  prep.KillColor();
  prep.SeekBGColor();
  EXPECT_EQ(prep.PageBGColor, an.PageBGColor);
  reference::TRegionReference regions{prep.PixelAccess, prep.PageBGColor, prep.PageBGColor, {}, 0};
  regions.Scan(0, 0, page.Width() - 1, page.Height() - 1);
  EXPECT_EQ(an.RegScanCount, regions.scans);
  ASSERT_EQ(an.RegionList.Count(), int32_t(regions.out.size()));

  reference::TAreaReference areas;
  for (const TRegionRec& r : regions.out) areas.regions.Add(r);
  areas.GV(0, 0, page.Width() - 1, page.Height() - 1);
  EXPECT_EQ(an.AreaScanCount, areas.gv);
  EXPECT_EQ(Boxes(an.AreaList), Boxes(areas.areas));
  for (int32_t i = 0; i < an.RegionList.Count(); ++i) {
    const TRegionRec& a = an.RegionList[i];
    const TRegionRec& e = areas.regions[i];
    ASSERT_EQ((TBox{a.Left, a.Top, a.Right, a.Bottom}), (TBox{e.Left, e.Top, e.Right, e.Bottom})) << i;
    ASSERT_EQ(a.CharWidth, e.CharWidth) << i;
    ASSERT_EQ(a.CharHeight, e.CharHeight) << i;
    ASSERT_EQ(a.BackColor, e.BackColor) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, FixturePages, ::testing::Values("8087_054.3B.tif", "8071_093.3B.tif"));

TEST_P(FixturePages, CommandLineGivesTheSameFigures) {
  const std::string path = testsupport::FixturePage(GetParam());
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page;
  ASSERT_TRUE(LoadWithLibtiff(path, page));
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
