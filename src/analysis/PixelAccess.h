// Raw pixel values of a bitmap at any depth the image model may report:
// colour-table indices below 16 bits, packed colour words above.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/Bitmap.h"

struct TPixelAccess {
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;
  uint16_t depth = 0;
  uint8_t* pixels = nullptr;
  uint8_t* topRow = nullptr;

  // Reads the bitmap's geometry afresh (loading or rotating replaces it).
  void Prepare(TBitmap& bmp);
  bool Valid() const { return topRow != nullptr; }
  bool Contains(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < width && y < height; }

  uint8_t* Row(int32_t y) const { return topRow - ptrdiff_t(y) * stride; }

  // 1: bit 7 - x mod 8; 4: high nibble for even x; 8; 16, 24, 32: little-endian.
  // Any other depth reads 0.
  uint32_t GetPoint(int32_t x, int32_t y) const { return Read(Row(y), x); }
  // 1: set for value 1, clear otherwise; 4: the nibble; 8, 16, 24: the low
  // bits (the byte after a 24-bit pixel is kept); 32: the word; others: nothing.
  void SetPoint(int32_t x, int32_t y, uint32_t value) const { Write(Row(y), x, value); }

  uint32_t Read(const uint8_t* row, int32_t x) const {
    switch (depth) {
      case 1: return (row[x >> 3] >> (7 - (x & 7))) & 1u;
      case 4: return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
      case 8: return row[x];
      case 16: return uint32_t(row[2 * x]) | (uint32_t(row[2 * x + 1]) << 8);
      case 24: {
        const uint8_t* p = row + 3 * ptrdiff_t(x);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
      }
      case 32: {
        const uint8_t* p = row + 4 * ptrdiff_t(x);
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
      }
      default: return 0;
    }
  }
  void Write(uint8_t* row, int32_t x, uint32_t v) const;

  // The mask of the bits BGPoint compares at this depth; 0 when no pixel can
  // be background.
  uint32_t CompareMask() const {
    switch (depth) {
      case 1:
      case 4:
      case 8: return 0xFFu;
      case 16: return 0xFFFFu;
      case 24:
      case 32: return 0xFFFFFFFFu;
      default: return 0;
    }
  }
};

// The colour table of a bitmap: the black and white pair of a 1-bit image,
// the palette of a 4- or 8-bit one; none for 16, 24 and 32 bits.
const TRGB* ColourTableOf(const TBitmap& bmp, size_t& count);
