// TIFF strip coding against libtiff on the fixture pages: decoding each page
// stored as G4, G3 1-D, G3 2-D, LZW and PackBits (one strip, as both sides
// write it), encoding it as G4 and PackBits. Prints ours / libtiff per row
// and, last, the worst ratio.
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "imageio/Stream.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"

namespace {

// libtiff over a vector in memory, so neither side touches the disk.
struct TMem {
  std::vector<uint8_t> data;
  toff_t pos = 0;
};
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TMem*>(h);
  const tmsize_t k = std::max<tmsize_t>(0, std::min<tmsize_t>(n, tmsize_t(m->data.size()) - tmsize_t(m->pos)));
  std::memcpy(buf, m->data.data() + m->pos, size_t(k));
  m->pos += toff_t(k);
  return k;
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TMem*>(h);
  if (m->pos + toff_t(n) > m->data.size()) m->data.resize(size_t(m->pos) + size_t(n));
  std::memcpy(m->data.data() + m->pos, buf, size_t(n));
  m->pos += toff_t(n);
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TMem*>(h);
  m->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : m->data.size() + off;
  return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TMem*>(h)->data.size(); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}
TIFF* Open(TMem& m, const char* mode) {
  return TIFFClientOpen("mem", mode, &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

struct TPage {
  uint32_t w = 0, h = 0;
  std::vector<uint8_t> raw;  // min-is-white rows
};

TPage LoadPage(const std::string& file) {
  TPage p;
  TIFF* t = TIFFOpen(file.c_str(), "r");
  if (!t) return p;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.h);
  const size_t bpr = (p.w + 7) / 8;
  p.raw.resize(bpr * p.h);
  for (uint32_t y = 0; y < p.h; ++y) TIFFReadScanline(t, p.raw.data() + y * bpr, y);
  TIFFClose(t);
  return p;
}

// The page as libtiff writes it with one compression, in one strip.
std::vector<uint8_t> Encode(const TPage& p, uint16_t compression, uint32_t g3) {
  TMem m;
  TIFF* t = Open(m, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, g3);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.h);
  TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(p.raw.data()), tmsize_t(p.raw.size()));
  TIFFClose(t);
  return m.data;
}

double BestMs(int runs, const std::function<void()>& f) {
  double best = 1e30;
  for (int i = 0; i < runs; ++i) {
    const auto a = std::chrono::steady_clock::now();
    f();
    const auto b = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::milli>(b - a).count());
  }
  return best;
}

}  // namespace

int main() {
  TIFFSetWarningHandler(nullptr);
  const std::filesystem::path dir = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages";
  const int runs = 15;
  double worst = 0;
  std::string summary;
  for (const char* name : {"8087_054.3B.tif", "8071_093.3B.tif"}) {
    const TPage page = LoadPage((dir / name).string());
    if (page.raw.empty()) {
      std::printf("%s: fixture missing\n", name);
      continue;
    }
    std::printf("%s (%u x %u)\n", name, page.w, page.h);
    const struct {
      const char* label;
      uint16_t compression;
      uint32_t g3;
    } kinds[] = {{"G4", COMPRESSION_CCITTFAX4, 0},
                 {"G3 1-D", COMPRESSION_CCITTFAX3, 0},
                 {"G3 2-D", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
                 {"LZW", COMPRESSION_LZW, 0},
                 {"PackBits", COMPRESSION_PACKBITS, 0}};
    const auto row = [&](const std::string& what, double ours, double theirs) {
      const double ratio = ours / theirs;
      worst = std::max(worst, ratio);
      std::printf("  %-18s ours %7.2f ms  libtiff %7.2f ms  ours/libtiff %.2f\n", what.c_str(), ours, theirs, ratio);
      char buf[64];
      std::snprintf(buf, sizeof buf, " %s=%.2f", what.c_str(), ratio);
      summary += buf;
    };
    for (const auto& k : kinds) {
      TMem file;
      file.data = Encode(page, k.compression, k.g3);
      std::vector<uint8_t> out(page.raw.size());
      TIFF* t = Open(file, "r");
      const double theirs = BestMs(runs, [&] { TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size())); });
      TIFFClose(t);
      // Both sides decode into memory they already have: libtiff into its
      // buffer, we into the bitmap of the previous run.
      TMemoryStream m(file.data);
      TBitmap bmp;
      const double ours = BestMs(runs, [&] {
        m.Seek(0);
        TIOParamsVals p;
        p.TIFF_LZWDecompress = TIFFLZWDecompress;
        TProgressRec progress;
        int32_t n = 0;
        TIFFReadStream(&bmp, m, n, &p, progress);
      });
      row(std::string("decode ") + k.label, ours, theirs);
    }
    // Encoding: the same page from our bitmap and from libtiff's rows.
    TBitmap bmp;
    {
      TMemoryStream m(Encode(page, COMPRESSION_CCITTFAX4, 0));
      TIOParamsVals p;
      TProgressRec progress;
      int32_t n = 0;
      TIFFReadStream(&bmp, m, n, &p, progress);
    }
    for (const auto& k : {std::pair{"G4", COMPRESSION_CCITTFAX4}, std::pair{"PackBits", COMPRESSION_PACKBITS}}) {
      const double theirs = BestMs(runs, [&] { Encode(page, k.second, 0); });
      const double ours = BestMs(runs, [&] {
        TMemoryStream m;
        TIOParamsVals p;
        p.BitsPerSample = 1;
        p.SamplesPerPixel = 1;
        p.TIFF_Compression = k.second == COMPRESSION_CCITTFAX4 ? ioTIFF_G4FAX : ioTIFF_PACKBITS;
        TProgressRec progress;
        TIFFWriteStream(m, false, bmp, p, progress);
      });
      row(std::string("encode ") + k.first, ours, theirs);
    }
  }
  std::printf("ours/libtiff worst %.2f:%s\n", worst, summary.c_str());
  return 0;
}
