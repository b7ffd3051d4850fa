// The whole analysis on small pages of any depth: two bytes of size, one of
// depth, one of options, then the pixel bytes (white beyond them).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "analysis/Analysis.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t w = 1 + data[0] % 96, h = 1 + data[1] % 96;
  static const int kDepths[] = {1, 4, 8, 16, 24, 32};
  const int depth = kDepths[data[2] % 6];
  TBitmap bmp;
  bmp.SetSizeOther(w, h, depth);
  if (depth == 4 || depth == 8)
    for (int i = 0; i < (1 << depth); ++i) bmp.palette.push_back(CreateRGB(uint8_t(i * 37), uint8_t(i * 11), uint8_t(i)));
  const size_t n = std::min(size - 4, bmp.BitsSize());
  std::memcpy(bmp.Bits(), data + 4, n);

  TAnalysis an;
  an.Options.SpY = 0.5 + (data[3] & 7);
  an.Options.SpGY = 0.5 + ((data[3] >> 3) & 7);
  an.Options.SpChar = (data[3] >> 6) * 0.4;
  TBitmap copy = bmp;
  an.Run(bmp);
  an.PreparePixelAccess(copy);
  an.ImageFilter();
  an.RemoveColors();
  return 0;
}
