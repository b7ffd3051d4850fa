// The full analysis (preparation, region scanning, area scanning) against
// Leptonica's 8-connected components on the same pixels, on the fixture
// pages and on the first page tiled 2 x 2 and 4 x 4. Pages are decoded with
// libtiff so that only the analysis is timed. Ours and Leptonica alternate
// in rounds; each row gives the medians and the spread (min - max).
// A tiled row also gives its total against k times the single page's
// (k = number of tiles): 1.0 is exactly linear growth.
#include <leptonica/allheaders.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The page repeated n x n times, edge to edge.
TBitmap Tile(const TBitmap& page, int n) {
  TBitmap out(page.Width() * n, page.Height() * n, TPixelFormat::pf1bit);
  for (int ty = 0; ty < n; ++ty)
    for (int32_t y = 0; y < page.Height(); ++y) {
      const uint8_t* src = page.ScanLine(y);
      uint8_t* dst = out.ScanLine(ty * page.Height() + y);
      for (int tx = 0; tx < n; ++tx)
        for (int32_t x = 0; x < page.Width(); ++x) {
          const int32_t ox = tx * page.Width() + x;
          const bool white = (src[x >> 3] >> (7 - (x & 7))) & 1;
          if (!white) dst[ox >> 3] &= uint8_t(~(0x80 >> (ox & 7)));
        }
    }
  return out;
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

struct TSamples {
  std::vector<double> v;
  double Median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : (s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2);
  }
  double Min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

struct TRow {
  std::string name;
  int tiles = 1;
  TSamples prep, regions, areas, total, lept;
  int regionCount = 0, areaCount = 0, comps = 0;
};

TRow Measure(const std::string& name, const TBitmap& page, int tiles, int rounds) {
  TRow row;
  row.name = name;
  row.tiles = tiles;
  PIX* pix = ToPix(page);
  for (int round = 0; round < rounds; ++round) {
    // Alternate which side goes first, so neither always runs on a warm cache.
    for (int side = 0; side < 2; ++side) {
      if ((side == 0) == (round % 2 == 0)) {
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
        row.prep.v.push_back(Ms(t1 - t0));
        row.regions.v.push_back(Ms(t2 - t1));
        row.areas.v.push_back(Ms(t3 - t2));
        row.total.v.push_back(Ms(t3 - t0));
        row.regionCount = an.RegionList.Count();
        row.areaCount = an.AreaList.Count();
      } else {
        const auto l0 = TClock::now();
        BOXA* boxa = pixConnComp(pix, nullptr, 8);
        const auto l1 = TClock::now();
        row.comps = boxaGetCount(boxa);
        boxaDestroy(&boxa);
        row.lept.v.push_back(Ms(l1 - l0));
      }
    }
  }
  pixDestroy(&pix);
  return row;
}

void Print(const TRow& r, const TRow* single) {
  auto ms = [](const TSamples& s) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f [%.2f-%.2f]", s.Median(), s.Min(), s.Max());
    return std::string(buf);
  };
  std::printf("%s: %d regions, %d areas; Leptonica %d components\n", r.name.c_str(), r.regionCount, r.areaCount,
              r.comps);
  std::printf("  ours ms: prep %s, regions %s, areas %s, total %s\n", ms(r.prep).c_str(), ms(r.regions).c_str(),
              ms(r.areas).c_str(), ms(r.total).c_str());
  const double lept = r.lept.Median();
  std::printf("  Leptonica pixConnComp ms: %s\n", ms(r.lept).c_str());
  std::printf("  ours/Leptonica: prep %.3f, regions %.3f, areas %.3f, total %.3f (goal <= 0.8)\n",
              r.prep.Median() / lept, r.regions.Median() / lept, r.areas.Median() / lept, r.total.Median() / lept);
  bench::Row("analysis of " + r.name + " (vs pixConnComp)", r.total.Median(), lept, 0.8);
  if (single && r.tiles > 1) {
    const double k = r.tiles;
    bench::Row("growth of " + r.name + " vs " + std::to_string(r.tiles) + " x single", r.total.Median(),
               k * single->total.Median(), 1.1);
    std::printf("  against %g x the single page: prep %.3f, regions %.3f, areas %.3f, total %.3f (goal <= 1.1)\n", k,
                r.prep.Median() / (k * single->prep.Median()), r.regions.Median() / (k * single->regions.Median()),
                r.areas.Median() / (k * single->areas.Median()), r.total.Median() / (k * single->total.Median()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  // An optional argument scales the number of rounds.
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::filesystem::path dir = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages";
  const char* names[] = {"8087_054.3B.tif", "8071_093.3B.tif", "eurotext.tif", "phototest.tif"};
  double oursTotal = 0, leptTotal = 0;
  bool any = false;
  for (const char* name : names) {
    TBitmap page;
    if (!LoadPage((dir / name).string(), page)) {
      std::printf("%s: not found or not 1-bit, skipped\n", name);
      continue;
    }
    any = true;
    const TRow single = Measure(name, page, 1, 11 * scale);
    Print(single, nullptr);
    oursTotal += single.total.Median();
    leptTotal += single.lept.Median();
    if (name == names[0]) {
      for (int n : {2, 4}) {
        const TBitmap tiled = Tile(page, n);
        const TRow row = Measure(std::string(name) + " tiled " + std::to_string(n) + "x" + std::to_string(n), tiled,
                                 n * n, (n == 2 ? 7 : 5) * scale);
        Print(row, &single);
      }
    }
  }
  if (!any || leptTotal <= 0) {
    std::printf("no fixture pages: nothing measured\n");
    return 0;
  }
  std::printf("analysis ours/Leptonica pixConnComp total ratio (single pages): %.3f\n", oursTotal / leptTotal);
  return 0;
}
