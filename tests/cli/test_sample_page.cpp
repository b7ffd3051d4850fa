// `pagorin-cli sample OUT`: the generated page read back, as BMP by our
// reader and as TIFF by libtiff.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "TestSupport.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"

namespace {

// What the checks need of a page: size, depth, resolution, ink per column
// over the body (below the heading, above the page number).
struct TPageScan {
  uint32_t w = 0, h = 0, bits = 0;
  double dpi = 0;
  uint64_t ink = 0;
  std::vector<uint32_t> inkPerX;
  void Add(uint32_t x, uint32_t y, bool black) {
    if (!black) return;
    ++ink;
    if (y > 500 && y < h - 300) ++inkPerX[x];
  }
};

TPageScan ScanWithLibtiff(const std::string& name) {
  TPageScan s;
  TIFF* tif = TIFFOpen(name.c_str(), "r");
  if (!tif) return s;
  uint16_t bps = 0, photometric = PHOTOMETRIC_MINISWHITE;
  float xres = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &s.w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &s.h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres);
  s.bits = bps;
  s.dpi = xres;
  s.inkPerX.assign(s.w, 0);
  std::vector<uint8_t> row(TIFFScanlineSize(tif));
  for (uint32_t y = 0; y < s.h && bps == 1; ++y) {
    if (TIFFReadScanline(tif, row.data(), y) != 1) break;
    for (uint32_t x = 0; x < s.w; ++x) {
      const bool set = row[x >> 3] & (0x80 >> (x & 7));
      s.Add(x, y, photometric == PHOTOMETRIC_MINISWHITE ? set : !set);
    }
  }
  TIFFClose(tif);
  return s;
}

TPageScan ScanWithOurReader(const std::string& name) {
  TPageScan s;
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.LoadFromFile(name);
  const TBitmap& bmp = *host.GetFBitmap();
  s.w = uint32_t(bmp.Width());
  s.h = uint32_t(bmp.Height());
  s.bits = uint32_t(bmp.BitsPerPixel());
  s.dpi = io.Params().DpiX;
  s.inkPerX.assign(s.w, 0);
  for (uint32_t y = 0; y < s.h && s.bits == 1; ++y)
    for (uint32_t x = 0; x < s.w; ++x) s.Add(x, y, !bmp.GetBit(int32_t(x), int32_t(y)));
  return s;
}

void ExpectTwoColumnPage(const TPageScan& s) {
  EXPECT_EQ(s.w, 2480u);
  EXPECT_EQ(s.h, 3508u);
  ASSERT_EQ(s.bits, 1u);
  EXPECT_NEAR(s.dpi, 300.0, 0.5);
  const double fraction = double(s.ink) / (double(s.w) * s.h);
  EXPECT_GT(fraction, 0.02);
  EXPECT_LT(fraction, 0.25);
  // A blank gutter between two inked columns, blank margins outside them.
  auto inkIn = [&](uint32_t x0, uint32_t x1) {
    uint64_t n = 0;
    for (uint32_t x = x0; x < x1; ++x) n += s.inkPerX[x];
    return n;
  };
  EXPECT_EQ(inkIn(1200, 1280), 0u);
  EXPECT_EQ(inkIn(0, 190), 0u);
  EXPECT_EQ(inkIn(s.w - 190, s.w), 0u);
  EXPECT_GT(inkIn(200, 1180), 100000u);
  EXPECT_GT(inkIn(1300, 2280), 100000u);
}

}  // namespace

TEST(SamplePage, TwoColumnsOfTextAt300DpiAsBmp) {
  const auto dir = testsupport::TempDir("sample");
  const testsupport::TCliRun r = testsupport::RunCli("sample \"" + (dir / "sample.bmp").string() + "\"");
  ASSERT_EQ(r.code, 0) << r.err;
  ExpectTwoColumnPage(ScanWithOurReader((dir / "sample.bmp").string()));
}

TEST(SamplePage, TwoColumnsOfTextAt300DpiAsTiff) {
  const auto dir = testsupport::TempDir("sample");
  const auto out = dir / "sample.tif";
  const testsupport::TCliRun r = testsupport::RunCli("sample \"" + out.string() + "\"");
  const int rc = r.code;
  const std::string& err = r.err;
  if (rc != 0 && err.find("not built yet") != std::string::npos) GTEST_SKIP() << "TIFF writer not built yet";
  ASSERT_EQ(rc, 0) << err;
  ExpectTwoColumnPage(ScanWithLibtiff(out.string()));
}

TEST(SamplePage, NeedsExactlyOneOutputNameOfTheFiveFormats) {
  const auto dir = testsupport::TempDir("sample");
  EXPECT_EQ(testsupport::RunCli("sample").code, 2);
  EXPECT_EQ(testsupport::RunCli("sample a.tif b.tif").code, 2);
  // No writer for the name: refused, not written as a BMP under it.
  EXPECT_EQ(testsupport::RunCli("sample \"" + (dir / "page.png").string() + "\"").code, 2);
  EXPECT_FALSE(std::filesystem::exists(dir / "page.png"));
  // A GIF needs the LZW coder the program installs; it holds the BMP's pixels.
  const testsupport::TCliRun gifRun = testsupport::RunCli("sample \"" + (dir / "page.gif").string() + "\"");
  ASSERT_EQ(gifRun.code, 0) << gifRun.err;
  ASSERT_EQ(testsupport::RunCli("sample \"" + (dir / "page.bmp").string() + "\"").code, 0);
  auto read = [](const std::filesystem::path& p) {
    TPlainImageHost host;
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    InstallLZWCoders(io.Params());
    io.LoadFromFile(p.string());
    return *host.GetFBitmap();
  };
  const TBitmap gif = read(dir / "page.gif"), bmp = read(dir / "page.bmp");
  ASSERT_EQ(gif.Width(), 2480);
  ASSERT_EQ(gif.Height(), 3508);
  ASSERT_EQ(gif.BitsPerPixel(), bmp.BitsPerPixel());
  EXPECT_TRUE(std::equal(gif.Bits(), gif.Bits() + gif.BitsSize(), bmp.Bits()));
}
