#include "PagePixels.h"

#include <algorithm>
#include <cstring>

namespace {

uint32_t NearestPaletteIndex(const std::vector<TRGB>& palette, const TRGB& c, int bpp) {
  // Without a table every index shows black; all bits set is what fresh
  // pixel memory holds.
  if (palette.empty()) return (1u << bpp) - 1u;
  const size_t usable = std::min<size_t>(palette.size(), size_t(1) << bpp);
  uint32_t best = 0;
  int64_t bestDist = INT64_MAX;
  for (size_t i = 0; i < usable; ++i) {
    const int64_t dr = int64_t(palette[i].r) - c.r, dg = int64_t(palette[i].g) - c.g,
                  db = int64_t(palette[i].b) - c.b;
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = uint32_t(i);
    }
  }
  return best;
}

// White over the bits first..last of a 1-bit row.
void SetBitRun(uint8_t* row, int64_t first, int64_t last) {
  int64_t x = first;
  for (; x <= last && (x & 7); ++x) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
  const int64_t wholeBytes = (last + 1 - x) / 8;
  if (wholeBytes > 0) {
    std::memset(row + (x >> 3), 0xFF, size_t(wholeBytes));
    x += wholeBytes * 8;
  }
  for (; x <= last; ++x) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
}

}  // namespace

uint32_t StoredColourValue(const TBitmap& bmp, const TRGB& c) {
  switch (bmp.BitsPerPixel()) {
    case 1: return GreyLevel(c) >= 128 ? 1u : 0u;
    case 4:
    case 8: return NearestPaletteIndex(bmp.palette, c, bmp.BitsPerPixel());
    case 16: return uint32_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    default: return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16;
  }
}

void PutStoredPixel(TBitmap& bmp, int32_t x, int32_t y, uint32_t v) {
  uint8_t* row = bmp.ScanLine(y);
  switch (bmp.BitsPerPixel()) {
    case 1:
      if (v & 1) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
      break;
    case 4: {
      const int shift = (x & 1) ? 0 : 4;
      row[x >> 1] = uint8_t((row[x >> 1] & ~(0x0F << shift)) | ((v & 0x0F) << shift));
      break;
    }
    case 8: row[x] = uint8_t(v); break;
    case 16:
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      break;
    case 24:
      row[3 * x] = uint8_t(v);
      row[3 * x + 1] = uint8_t(v >> 8);
      row[3 * x + 2] = uint8_t(v >> 16);
      break;
    case 32:
      // The fourth byte carries no colour and is left as it is.
      row[4 * x] = uint8_t(v);
      row[4 * x + 1] = uint8_t(v >> 8);
      row[4 * x + 2] = uint8_t(v >> 16);
      break;
    default: break;
  }
}

void FillRectWhite(TBitmap& bmp, int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
  x1 = std::max<int64_t>(x1, 0);
  y1 = std::max<int64_t>(y1, 0);
  x2 = std::min<int64_t>(x2, bmp.Width());
  y2 = std::min<int64_t>(y2, bmp.Height());
  if (x1 >= x2 || y1 >= y2) return;
  const int bpp = bmp.BitsPerPixel();
  const uint32_t white = StoredWhite(bmp);
  for (int64_t y = y1; y < y2; ++y) {
    uint8_t* row = bmp.ScanLine(int32_t(y));
    if (bpp == 1) {
      SetBitRun(row, x1, x2 - 1);
    } else if (bpp == 24) {
      std::memset(row + 3 * x1, 0xFF, size_t(3 * (x2 - x1)));
    } else {
      for (int64_t x = x1; x < x2; ++x) PutStoredPixel(bmp, int32_t(x), int32_t(y), white);
    }
  }
  bmp.Touch();
}
