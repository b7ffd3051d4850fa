// libtiff as the oracle of the TIFF tests: files written with its API,
// and our files read back through it with every warning counted.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "imageio/IOParams.h"
#include "imageio/Stream.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"
#include "imaging/Bitmap.h"

namespace tifftest {

inline int& Warnings() {
  static int n = 0;
  return n;
}
inline std::string& LastWarning() {
  static std::string s;
  return s;
}
inline void CountWarning(const char* module, const char* fmt, va_list ap) {
  char buf[512];
  vsnprintf(buf, sizeof buf, fmt, ap);
  ++Warnings();
  LastWarning() = std::string(module ? module : "") + ": " + buf;
}
// Installs the counting handlers (for warnings and errors alike).
inline void QuietLibtiff() {
  TIFFSetWarningHandler(CountWarning);
  TIFFSetErrorHandler(CountWarning);
}

// A deterministic test page: text-like blobs, long runs, an all-black and an
// alternating row, so every coding mode is exercised.
inline std::vector<uint8_t> BilevelRows(int w, int h, uint32_t seed = 7) {
  const size_t bpr = (size_t(w) + 7) / 8;
  std::vector<uint8_t> rows(bpr * size_t(h), 0);
  uint32_t s = seed;
  const auto rnd = [&] { return s = s * 1103515245u + 12345u, (s >> 16) & 0x7FFF; };
  const auto set = [&](int x, int y) { rows[size_t(y) * bpr + size_t(x) / 8] |= uint8_t(0x80 >> (x % 8)); };
  for (int b = 0; b < w * h / 400; ++b) {
    const int x0 = int(rnd() % uint32_t(w)), y0 = int(rnd() % uint32_t(h));
    const int bw = 1 + int(rnd() % 40), bh = 1 + int(rnd() % 12);
    for (int y = y0; y < std::min(h, y0 + bh); ++y)
      for (int x = x0; x < std::min(w, x0 + bw); ++x)
        if (rnd() % 5) set(x, y);
  }
  if (h > 3) {
    for (int x = 0; x < w; ++x) set(x, 1);                // all black
    for (int x = 0; x < w; x += 2) set(x, 2);             // alternating
    std::memset(&rows[3 * bpr], 0, bpr);                  // all white
  }
  return rows;
}

inline std::vector<uint8_t> ByteRows(size_t n, uint32_t seed = 3) {
  std::vector<uint8_t> v(n);
  uint32_t s = seed;
  for (size_t i = 0; i < n; ++i) {
    s = s * 1664525u + 1013904223u;
    // Smooth stretches (so LZW and the predictor have work) mixed with noise.
    v[i] = (i / 97) % 3 ? uint8_t(i / 13) : uint8_t(s >> 24);
  }
  return v;
}

struct TLibtiffImage {
  uint32_t width = 0, height = 0;
  uint16_t bits = 1, samples = 1, photometric = 0, planar = 1, compression = 1;
  uint16_t predictor = 1, fillOrder = 1;
  uint32_t g3Options = 0;
  uint32_t rowsPerStrip = 0;  // 0: libtiff's default
  std::vector<uint16_t> colormap;  // 3 * 2^bits
  std::vector<uint8_t> raw;        // contiguous rows, or plane after plane
};

// Adds one directory to an open libtiff file.
inline void WriteDirectory(TIFF* t, const TLibtiffImage& im) {
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, im.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, im.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, im.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, im.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, im.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, im.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, im.compression);
  TIFFSetField(t, TIFFTAG_FILLORDER, im.fillOrder);
  if (im.samples == 4) {
    const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  if (im.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, im.predictor);
  if (im.compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, im.g3Options);
  if (!im.colormap.empty()) {
    const size_t n = im.colormap.size() / 3;
    TIFFSetField(t, TIFFTAG_COLORMAP, im.colormap.data(), im.colormap.data() + n, im.colormap.data() + 2 * n);
  }
  const uint32_t rps = im.rowsPerStrip ? im.rowsPerStrip : TIFFDefaultStripSize(t, 0);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rps);
  const size_t planes = im.planar == 2 ? im.samples : 1;
  const size_t bpr = (size_t(im.width) * (planes == 1 ? im.samples : 1) * im.bits + 7) / 8;
  const uint32_t strips = (im.height + rps - 1) / rps;
  for (size_t p = 0; p < planes; ++p)
    for (uint32_t s = 0; s < strips; ++s) {
      const uint32_t rows = std::min(rps, im.height - s * rps);
      const uint8_t* src = im.raw.data() + p * bpr * im.height + size_t(s) * rps * bpr;
      TIFFWriteEncodedStrip(t, uint32_t(p * strips + s), const_cast<uint8_t*>(src), tmsize_t(rows * bpr));
    }
  TIFFWriteDirectory(t);
}

inline std::vector<uint8_t> WriteLibtiff(const std::filesystem::path& file, const std::vector<TLibtiffImage>& pages,
                                         bool bigEndian = false) {
  TIFF* t = TIFFOpen(file.string().c_str(), bigEndian ? "wb" : "wl");
  for (const auto& p : pages) WriteDirectory(t, p);
  TIFFClose(t);
  return ReadWholeFile(file.string());
}

// libtiff's decoding of directory `dir`: contiguous rows or plane after plane.
inline std::vector<uint8_t> LibtiffDecode(const std::string& file, int dir, TLibtiffImage* info = nullptr) {
  TIFF* t = TIFFOpen(file.c_str(), "r");
  if (!t) return {};
  TIFFSetDirectory(t, uint16_t(dir));
  std::vector<uint8_t> out;
  const tmsize_t stripSize = TIFFStripSize(t);
  std::vector<uint8_t> buf(static_cast<size_t>(stripSize));
  for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s) {
    const tmsize_t n = TIFFReadEncodedStrip(t, s, buf.data(), stripSize);
    if (n < 0) break;
    out.insert(out.end(), buf.begin(), buf.begin() + n);
  }
  if (info) {
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &info->width);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &info->height);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &info->bits);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &info->samples);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &info->photometric);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &info->planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &info->compression);
  }
  TIFFClose(t);
  return out;
}

// Our reader over the bytes of a whole file.
inline TBitmap ReadOurs(const std::vector<uint8_t>& file, int32_t index = 0, TIOParamsVals* out = nullptr,
                        int32_t* images = nullptr) {
  TMemoryStream m(file);
  TBitmap bmp;
  TIOParamsVals p;
  p.TIFF_ImageIndex = index;
  p.TIFF_LZWDecompress = TIFFLZWDecompress;
  TProgressRec progress;
  int32_t n = 0;
  TIFFReadStream(&bmp, m, n, &p, progress);
  if (out) *out = p;
  if (images) *images = n;
  return bmp;
}

}  // namespace tifftest
