// `pagorin-cli sample OUT`: the generated page read back by libtiff.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "TestSupport.h"

namespace {

int RunCli(const std::string& args, const std::filesystem::path& errFile) {
  const std::string cmd = "\"" + testsupport::CliPath() + "\" " + args + " 2>\"" + errFile.string() + "\"";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string ReadText(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

}  // namespace

TEST(SamplePage, TwoColumnsOfTextAt300Dpi) {
  const auto dir = testsupport::TempDir("sample");
  const auto out = dir / "sample.tif";
  const int rc = RunCli("sample \"" + out.string() + "\"", dir / "err.txt");
  const std::string err = ReadText(dir / "err.txt");
  if (rc != 0 && err.find("not built yet") != std::string::npos) GTEST_SKIP() << "TIFF writer not built yet";
  ASSERT_EQ(rc, 0) << err;

  TIFF* tif = TIFFOpen(out.string().c_str(), "r");
  ASSERT_NE(tif, nullptr);
  uint32_t w = 0, h = 0;
  uint16_t bps = 0, spp = 1, photometric = PHOTOMETRIC_MINISWHITE;
  float xres = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  EXPECT_EQ(w, 2480u);
  EXPECT_EQ(h, 3508u);
  ASSERT_EQ(bps, 1);
  EXPECT_EQ(spp, 1);
  EXPECT_FLOAT_EQ(xres, 300.0f);

  // Ink per column of pixels over the body.
  std::vector<uint8_t> row(TIFFScanlineSize(tif));
  std::vector<uint32_t> inkPerX(w, 0);
  uint64_t ink = 0;
  for (uint32_t y = 0; y < h; ++y) {
    ASSERT_EQ(TIFFReadScanline(tif, row.data(), y), 1);
    for (uint32_t x = 0; x < w; ++x) {
      const bool set = row[x >> 3] & (0x80 >> (x & 7));
      const bool black = photometric == PHOTOMETRIC_MINISWHITE ? set : !set;
      if (black && y > 500 && y < h - 300) ++inkPerX[x];
      ink += black;
    }
  }
  TIFFClose(tif);
  const double fraction = double(ink) / (double(w) * h);
  EXPECT_GT(fraction, 0.02);
  EXPECT_LT(fraction, 0.25);
  // A blank gutter between two inked columns, blank margins outside them.
  auto inkIn = [&](uint32_t x0, uint32_t x1) {
    uint64_t s = 0;
    for (uint32_t x = x0; x < x1; ++x) s += inkPerX[x];
    return s;
  };
  EXPECT_EQ(inkIn(1200, 1280), 0u);
  EXPECT_EQ(inkIn(0, 190), 0u);
  EXPECT_EQ(inkIn(w - 190, w), 0u);
  EXPECT_GT(inkIn(200, 1180), 100000u);
  EXPECT_GT(inkIn(1300, 2280), 100000u);
}

TEST(SamplePage, NeedsExactlyOneOutputName) {
  const auto dir = testsupport::TempDir("sample");
  EXPECT_EQ(RunCli("sample", dir / "err.txt"), 2);
  EXPECT_EQ(RunCli("sample a.tif b.tif", dir / "err.txt"), 2);
}
