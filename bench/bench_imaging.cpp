// Quarter turns and colour reduction against Leptonica on the same pixels.
// Prints a table of median times and ours / peer; the ratios come last.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imaging/Imageboxproc.h"

namespace {
// Median of `runs` timings of fn, each after an untimed setup.
double MedianMs(int runs, const std::function<void()>& fn, const std::function<void()>& setup = {}) {
  std::vector<double> t;
  for (int i = 0; i < runs; ++i) {
    if (setup) setup();
    const auto a = std::chrono::steady_clock::now();
    fn();
    t.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

// Leptonica stores 1 as black; ours stores 1 as white.
TBitmap FromPix1(PIX* pix) {
  const int32_t w = int32_t(pixGetWidth(pix)), h = int32_t(pixGetHeight(pix));
  TBitmap b(w, h, TPixelFormat::pf1bit);
  const l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int32_t y = 0; y < h; ++y) {
    const l_uint32* line = data + size_t(y) * size_t(wpl);
    uint8_t* row = b.ScanLine(y);
    for (int32_t i = 0; i < (w + 7) / 8; ++i) row[i] = uint8_t(~(line[i / 4] >> (24 - 8 * (i % 4))));
  }
  return b;
}

PIX* ToPix32(const TBitmap& b) {
  PIX* pix = pixCreate(b.Width(), b.Height(), 32);
  l_uint32* data = pixGetData(pix);
  const int wpl = pixGetWpl(pix);
  for (int32_t y = 0; y < b.Height(); ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(b.ScanLine(y));
    l_uint32* line = data + size_t(y) * size_t(wpl);
    for (int32_t x = 0; x < b.Width(); ++x)
      line[x] = (l_uint32(row[x].r) << 24) | (l_uint32(row[x].g) << 16) | (l_uint32(row[x].b) << 8);
  }
  return pix;
}

// A4 at 300 dpi in colour: smooth gradients, coloured blocks and a little
// noise, so it holds far more than 65536 colours.
TBitmap ColourPage() {
  const int32_t w = 2480, h = 3508;
  TBitmap b(w, h, TPixelFormat::pf24bit);
  uint32_t s = 12345;
  for (int32_t y = 0; y < h; ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(b.ScanLine(y));
    for (int32_t x = 0; x < w; ++x) {
      s = s * 1664525u + 1013904223u;
      const int n = int((s >> 24) & 15) - 8;
      int r = x * 255 / w, g = y * 255 / h, bl = 255 - (x + y) * 255 / (w + h);
      if ((x / 300 + y / 400) % 3 == 0) { r = 230; g = 40 + (x % 300) / 3; bl = 60; }
      row[x] = CreateRGB(uint8_t(std::clamp(r + n, 0, 255)), uint8_t(std::clamp(g + n, 0, 255)),
                         uint8_t(std::clamp(bl + n, 0, 255)));
    }
  }
  return b;
}

struct Row {
  std::string what;
  double ours, peer;
};
}  // namespace

int main() {
  setMsgSeverity(L_SEVERITY_ERROR);
  const std::filesystem::path page = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif";
  if (!std::filesystem::exists(page)) {
    std::printf("fixture page absent: nothing measured\n");
    return 0;
  }
  PIX* pix1 = pixRead(page.string().c_str());
  if (!pix1 || pixGetDepth(pix1) != 1) {
    std::printf("could not read the fixture page as 1 bpp\n");
    return 1;
  }
  const TBitmap mono = FromPix1(pix1);
  TBitmap colour24;
  _Conv1to24(mono, colour24, TProgressRec{});
  PIX* pix32 = ToPix32(colour24);
  const int runs = 9;
  std::vector<Row> rows;

  TProgressRec none;
  TBitmap work = mono;  // turned in place, a fresh bitmap each time
  rows.push_back({"rotate 90, 1-bit " + std::to_string(mono.Width()) + "x" + std::to_string(mono.Height()),
                  MedianMs(runs, [&] { _rotate1bit(work, 90, 0, none); }), MedianMs(runs, [&] {
                    PIX* d = pixRotate90(pix1, -1);
                    pixDestroy(&d);
                  })});
  rows.push_back({"rotate 90, 24-bit (peer 32 bpp)", MedianMs(runs, [&] { TBitmap d; _Rot90(colour24, d); }),
                  MedianMs(runs, [&] {
                    PIX* d = pixRotate90(pix32, -1);
                    pixDestroy(&d);
                  })});

  const TBitmap a4 = ColourPage();
  PIX* a4pix = ToPix32(a4);
  const int qruns = 3;
  const auto fresh = [&] { work = a4; };
  const double ours256 = MedianMs(qruns, [&] { _ConvertTo(work, 256, nullptr, {}); }, fresh);
  const double median = MedianMs(qruns, [&] {
    PIX* d = pixMedianCutQuant(a4pix, 0);
    pixDestroy(&d);
  });
  const double octree = MedianMs(qruns, [&] {
    PIX* d = pixOctreeColorQuant(a4pix, 240, 0);
    pixDestroy(&d);
  });
  rows.push_back({"256 colours, 24-bit A4 (peer median cut)", ours256, median});
  rows.push_back({"256 colours, 24-bit A4 (peer octree, 240)", ours256, octree});

  std::printf("%-44s %10s %10s %8s\n", "operation", "ours ms", "peer ms", "ratio");
  for (const auto& r : rows) std::printf("%-44s %10.2f %10.2f %8.2f\n", r.what.c_str(), r.ours, r.peer, r.ours / r.peer);
  // The two halves of the reduction: learning the palette, then mapping.
  std::vector<TRGB> palette(256);
  const double learn = MedianMs(qruns, [&] { TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(a4, palette.data(), 0, 256, -1)); });
  std::printf("%-44s %10.2f %10s %8s\n", "  of which NeuQuant learning, 256 neurons", learn, "-", "-");
  std::printf("%-44s %10.2f %10s %8s\n", "  of which mapping every pixel", ours256 - learn, "-", "-");
  for (int64_t n : {int64_t(65536), int64_t(1) << 24, int64_t(1) << 32}) {
    const double ms = MedianMs(qruns, [&] { _ConvertTo(work, n, nullptr, {}); }, fresh);
    std::printf("%-44s %10.2f %10s %8s\n", ("ConvertTo " + std::to_string(n) + ", 24-bit A4").c_str(), ms, "-", "-");
  }
  pixDestroy(&a4pix);
  pixDestroy(&pix32);
  pixDestroy(&pix1);
  std::printf("ours/peer: rotate90 1-bit %.2f, rotate90 24-bit %.2f, 256 colours %.2f\n", rows[0].ours / rows[0].peer,
              rows[1].ours / rows[1].peer, rows[2].ours / rows[2].peer);
  return 0;
}
