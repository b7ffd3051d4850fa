// The full analysis of the fixture pages (preparation, region scanning,
// area scanning) against Leptonica's 8-connected components on the same
// pixels. Pages are decoded with libtiff so that only the analysis is
// timed. Ours and Leptonica run in alternating rounds; the figures are the
// medians of the rounds. The last line prints ours / Leptonica in total.
#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "analysis/Analysis.h"

namespace {

using TClock = std::chrono::steady_clock;
double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool LoadPage(const std::string& path, TBitmap& bmp) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  uint16_t bps = 0, spp = 1, photo = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo);
  if (bps != 1 || spp != 1) {
    TIFFClose(tif);
    return false;
  }
  bmp.SetSize(int32_t(w), int32_t(h), TPixelFormat::pf1bit);
  std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
  for (uint32_t y = 0; y < h; ++y) {
    TIFFReadScanline(tif, line.data(), y);
    uint8_t* row = bmp.ScanLine(int32_t(y));
    for (size_t i = 0; i < line.size() && i < bmp.RowBytes(); ++i)
      row[i] = photo == PHOTOMETRIC_MINISWHITE ? uint8_t(~line[i]) : line[i];
  }
  TIFFClose(tif);
  return true;
}

// Leptonica's 1-bit images: 1 is black, pixel 0 in the word's top bit.
PIX* ToPix(const TBitmap& bmp) {
  PIX* pix = pixCreate(bmp.Width(), bmp.Height(), 1);
  const int wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    l_uint32* line = data + size_t(y) * wpl;
    for (int i = 0; i < wpl; ++i) {
      l_uint32 word = 0;
      for (int k = 0; k < 4; ++k) {
        const size_t b = size_t(i) * 4 + k;
        word = (word << 8) | uint8_t(b < bmp.RowBytes() ? ~row[b] : 0);
      }
      line[i] = word;
    }
  }
  return pix;
}

struct TTimes {
  double prep = 0, regions = 0, areas = 0, total = 0;
};

}  // namespace

int main() {
  const std::filesystem::path dir = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages";
  const char* names[] = {"8087_054.3B.tif", "8071_093.3B.tif"};
  const int kRounds = 7;
  double oursTotal = 0, leptTotal = 0;
  TTimes sum{0, 0, 0, 0};
  bool any = false;
  for (const char* name : names) {
    TBitmap page;
    if (!LoadPage((dir / name).string(), page)) {
      std::printf("%s: not found or not 1-bit, skipped\n", name);
      continue;
    }
    any = true;
    std::vector<double> prep, regionTimes, areaTimes, total, leptTimes;
    int regions = 0, areas = 0, comps = 0;
    const auto ours = [&] {
      TBitmap bmp = page;
      TAnalysis an;
      const auto t0 = TClock::now();
      an.PreparePixelAccess(bmp);
      an.RegionList.Clear();
      an.AreaList.Clear();
      an.KillColor();
      an.SeekBGColor();
      const auto t1 = TClock::now();
      an.ScanRegion(0, 0, bmp.Width() - 1, bmp.Height() - 1);
      const auto t2 = TClock::now();
      an.ScanGVArea(0, 0, bmp.Width() - 1, bmp.Height() - 1);
      const auto t3 = TClock::now();
      prep.push_back(Ms(t1 - t0));
      regionTimes.push_back(Ms(t2 - t1));
      areaTimes.push_back(Ms(t3 - t2));
      total.push_back(Ms(t3 - t0));
      regions = an.RegionList.Count();
      areas = an.AreaList.Count();
    };
    const auto leptonica = [&] {
      PIX* pix = ToPix(page);
      const auto l0 = TClock::now();
      BOXA* boxa = pixConnComp(pix, nullptr, 8);
      const auto l1 = TClock::now();
      comps = boxaGetCount(boxa);
      boxaDestroy(&boxa);
      pixDestroy(&pix);
      leptTimes.push_back(Ms(l1 - l0));
    };
    for (int round = 0; round < kRounds; ++round) {
      if (round % 2 == 0) {
        ours();
        leptonica();
      } else {
        leptonica();
        ours();
      }
    }
    const TTimes best{bench::Stats(prep).median, bench::Stats(regionTimes).median, bench::Stats(areaTimes).median,
                      bench::Stats(total).median};
    const bench::TStats leptStats = bench::Stats(leptTimes);
    const double lept = leptStats.median;
    std::printf("%s %dx%d: ours prep %.2f ms, regions %.2f ms, areas %.2f ms, total %.2f ms "
                "(%d regions, %d areas); Leptonica pixConnComp %.2f ms (%d components)\n",
                name, page.Width(), page.Height(), best.prep, best.regions, best.areas, best.total, regions, areas,
                lept, comps);
    std::printf("%s ours/Leptonica: prep %.3f, regions %.3f, areas %.3f, total %.3f\n", name, best.prep / lept,
                best.regions / lept, best.areas / lept, best.total / lept);
    const std::string page4 = std::string(name).substr(0, 4);
    bench::Row("analysis of page " + page4 + " (vs pixConnComp)", bench::TPair{bench::Stats(total), leptStats}, 0.8);
    bench::Row("  of which preparation, page " + page4, best.prep, lept, 0);
    bench::Row("  of which region scanning, page " + page4, best.regions, lept, 0);
    bench::Row("  of which area scanning, page " + page4, best.areas, lept, 0);
    sum.prep += best.prep;
    sum.regions += best.regions;
    sum.areas += best.areas;
    oursTotal += best.total;
    leptTotal += lept;
  }
  if (!any || leptTotal <= 0) {
    std::printf("no fixture pages: nothing measured\n");
    return 0;
  }
  std::printf("both pages ours/Leptonica: prep %.3f, regions %.3f, areas %.3f\n", sum.prep / leptTotal,
              sum.regions / leptTotal, sum.areas / leptTotal);
  std::printf("analysis ours/Leptonica pixConnComp total ratio: %.3f\n", oursTotal / leptTotal);
  return 0;
}
