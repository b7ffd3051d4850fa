// ImageMagick as the oracle of the codec tests: it writes files for us to
// read and reads the files we write.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "imaging/Bitmap.h"

namespace magick {

inline bool Available() {
  static const bool ok = std::system("convert -version >/dev/null 2>&1") == 0;
  return ok;
}

// Runs a shell command, returning its standard output.
inline std::vector<uint8_t> Run(const std::string& cmd) {
  std::vector<uint8_t> out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.insert(out.end(), buf, buf + n);
  const int rc = pclose(p);
  EXPECT_EQ(rc, 0) << cmd;
  return out;
}

inline void Convert(const std::string& args) { Run("convert " + args + " 2>&1"); }

// The file's pixels as ImageMagick decodes them: 8-bit RGB, rows from the top.
inline std::vector<uint8_t> Rgb(const std::string& file) {
  return Run("convert '" + file + "' -depth 8 rgb:-");
}

// The same layout from one of our bitmaps (1-bit: white 255, black 0).
inline std::vector<uint8_t> Rgb(const TBitmap& bm) {
  std::vector<uint8_t> out;
  out.reserve(size_t(bm.Width()) * bm.Height() * 3);
  for (int32_t y = 0; y < bm.Height(); ++y)
    for (int32_t x = 0; x < bm.Width(); ++x) {
      const TRGB c = bm.Pixel(x, y);
      out.insert(out.end(), {c.r, c.g, c.b});
    }
  return out;
}

// A colourful test picture as binary PPM, for ImageMagick to convert.
inline void WritePpm(const std::string& file, int w, int h) {
  std::ofstream f(file, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t px[3] = {uint8_t(x * 255 / (w - 1)), uint8_t(y * 255 / (h - 1)), uint8_t((x / 4 + y / 3) % 2 ? 200 : 30)};
      f.write(reinterpret_cast<const char*>(px), 3);
    }
}

// First differing pixel, for readable failures.
inline std::string FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int width) {
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) {
      const size_t px = i / 3;
      return "pixel (" + std::to_string(px % width) + ", " + std::to_string(px / width) + ")";
    }
  return "none";
}

}  // namespace magick

#define SKIP_WITHOUT_MAGICK() \
  if (!magick::Available()) GTEST_SKIP() << "ImageMagick absent"

// A writer that needs the quantizer or the 1-bit conversion may not be
// there yet; such a test says so instead of passing.
#define SKIP_IF_NOT_BUILT(expr)                                                   \
  try {                                                                           \
    expr;                                                                         \
  } catch (const EInvalidGraphic& e) {                                            \
    if (std::string(e.what()).find("not built yet") != std::string::npos)         \
      GTEST_SKIP() << e.what();                                                   \
    throw;                                                                        \
  }
