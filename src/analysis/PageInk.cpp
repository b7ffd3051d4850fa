#include "PageInk.h"

#include <algorithm>

TBitmap DarkMask(const TBitmap& page) {
  TBitmap mask;
  if (page.PixelFormat() != TPixelFormat::pf24bit || page.Empty()) return mask;
  const int32_t w = page.Width(), h = page.Height();
  mask.SetSize(w, h, TPixelFormat::pf1bit);
  for (int32_t y = 0; y < h; ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(page.ScanLine(y));
    uint8_t* dst = mask.ScanLine(y);
    for (int32_t x0 = 0; x0 < w; x0 += 8) {
      uint8_t bits = 0xFF;
      const int32_t n = std::min<int32_t>(8, w - x0);
      for (int32_t i = 0; i < n; ++i)
        if (IsDark(src[x0 + i])) bits &= uint8_t(~(0x80u >> i));
      dst[x0 >> 3] = bits;
    }
  }
  return mask;
}
