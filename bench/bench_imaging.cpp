// Quarter turns and colour reduction on the same pixels, ours and the peer
// in alternating rounds: the 1-bit turn against Leptonica's pixRotate90,
// the 24-bit turn against Qt's turn of a 24-bit QImage (Leptonica has none
// for 24-bit pixels; its 32-bit turn is shown for information), the
// 256-colour reduction against Leptonica's quantizers (reported).
#include <leptonica/allheaders.h>

#include <QImage>
#include <QTransform>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "imaging/Imageboxproc.h"

namespace {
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

// The same pixels as a QImage with the same byte order (blue, green, red).
QImage ToQImage(const TBitmap& b) {
  QImage img(b.Width(), b.Height(), QImage::Format_BGR888);
  for (int32_t y = 0; y < b.Height(); ++y) std::memcpy(img.scanLine(y), b.ScanLine(y), size_t(b.Width()) * 3);
  return img;
}

bool Same(const TBitmap& b, const QImage& img) {
  if (img.width() != b.Width() || img.height() != b.Height() || img.format() != QImage::Format_BGR888) return false;
  for (int32_t y = 0; y < b.Height(); ++y)
    if (std::memcmp(img.constScanLine(y), b.ScanLine(y), size_t(b.Width()) * 3) != 0) return false;
  return true;
}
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
  const bench::TOptions turns{11, 1, 1};
  const bench::TOptions reductions{5, 1, 1};

  TProgressRec none;
  TBitmap work = mono;  // turned in place, a fresh bitmap each time
  bench::Row("rotate 90, 1-bit " + std::to_string(mono.Width()) + "x" + std::to_string(mono.Height()) +
                 " (vs pixRotate90)",
             bench::Alternate([&] { _rotate1bit(work, 90, 0, none); }, [&] {
               PIX* d = pixRotate90(pix1, -1);
               pixDestroy(&d);
             }, turns),
             1.0);
  // The same counter-clockwise turn of the same 24-bit pixels by Qt.
  const QImage q24 = ToQImage(colour24);
  const QTransform ccw = QTransform().rotate(270);
  {
    TBitmap d;
    _Rot90(colour24, d);
    if (!Same(d, q24.transformed(ccw))) std::printf("(Qt's turn differs from ours: the row below compares unlike work)\n");
  }
  bench::Row("rotate 90, 24-bit (vs Qt, 24-bit QImage)",
             bench::Alternate([&] { TBitmap d; _Rot90(colour24, d); }, [&] { const QImage r = q24.transformed(ccw); },
                              turns),
             1.0);
  bench::Row("rotate 90, 24-bit (vs pixRotate90 on 32-bit pixels)",
             bench::Alternate([&] { TBitmap d; _Rot90(colour24, d); }, [&] {
               PIX* d = pixRotate90(pix32, -1);
               pixDestroy(&d);
             }, turns),
             0);

  const TBitmap a4 = ColourPage();
  PIX* a4pix = ToPix32(a4);
  const auto fresh = [&] { work = a4; };
  const auto ours256 = [&] { _ConvertTo(work, 256, nullptr, {}); };
  bench::Row("256 colours, 24-bit A4 (NeuQuant vs median cut)", bench::Alternate(ours256, [&] {
               PIX* d = pixMedianCutQuant(a4pix, 0);
               pixDestroy(&d);
             }, reductions, fresh, {}),
             0);
  const bench::TPair octree = bench::Alternate(ours256, [&] {
    PIX* d = pixOctreeColorQuant(a4pix, 240, 0);
    pixDestroy(&d);
  }, reductions, fresh, {});
  bench::Row("256 colours, 24-bit A4 (NeuQuant vs octree, 240)", octree, 0);
  const bench::TOptions once{3, 0, 1};
  const double ours256ms = octree.ours.median;
  // The two halves of the reduction: learning the palette, then mapping.
  std::vector<TRGB> palette(256);
  const double learn =
      bench::Measure([&] { TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(a4, palette.data(), 0, 256, -1)); }, once).median;
  std::printf("%-44s %10.2f %10s %8s\n", "  of which NeuQuant learning, 256 neurons", learn, "-", "-");
  std::printf("%-44s %10.2f %10s %8s\n", "  of which mapping every pixel", ours256ms - learn, "-", "-");
  for (int64_t n : {int64_t(65536), int64_t(1) << 24, int64_t(1) << 32}) {
    const double ms = bench::Measure([&] { _ConvertTo(work, n, nullptr, {}); }, once, fresh).median;
    std::printf("%-44s %10.2f %10s %8s\n", ("ConvertTo " + std::to_string(n) + ", 24-bit A4").c_str(), ms, "-", "-");
  }
  pixDestroy(&a4pix);
  pixDestroy(&pix32);
  pixDestroy(&pix1);
  return 0;
}
