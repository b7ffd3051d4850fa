// Which pixels of a page count as dark: ink for the skew measurement, and
// the stuff scanner borders are made of.
#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

// A 24-bit pixel is dark when its grey level (30 r + 59 g + 11 b) div 100
// is below this; a 1-bit pixel when its bit is clear.
constexpr int kDarkGreyLevel = 128;

inline bool IsDark(const TRGB& c) { return 30 * c.r + 59 * c.g + 11 * c.b < 100 * kDarkGreyLevel; }

// A 1-bit copy of a 24-bit page, clear bits where the page is dark. Only 1-
// and 24-bit pages are handled; any other gives an empty bitmap.
TBitmap DarkMask(const TBitmap& page);

// The bits of row y of a 1-bit page, with the padding after the last pixel
// set (white) so that whole bytes can be counted.
inline uint8_t PaddedByte(const uint8_t* row, int32_t byteIndex, int32_t width) {
  const int32_t rest = width - 8 * byteIndex;
  const uint8_t b = row[byteIndex];
  return rest >= 8 ? b : uint8_t(b | (0xFFu >> rest));
}
