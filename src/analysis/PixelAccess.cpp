#include "PixelAccess.h"

void TPixelAccess::Prepare(TBitmap& bmp) {
  width = bmp.Width();
  height = bmp.Height();
  stride = int32_t(bmp.RowBytes());
  depth = uint16_t(bmp.BitsPerPixel());
  pixels = bmp.Bits();
  topRow = (width > 0 && height > 0) ? pixels + ptrdiff_t(height - 1) * stride : nullptr;
}

void TPixelAccess::Write(uint8_t* row, int32_t x, uint32_t v) const {
  switch (depth) {
    case 1: {
      const uint8_t bit = uint8_t(0x80u >> (x & 7));
      if (v == 1) row[x >> 3] |= bit;
      else row[x >> 3] &= uint8_t(~bit);
      return;
    }
    case 4: {
      uint8_t& b = row[x >> 1];
      b = (x & 1) ? uint8_t((b & 0xF0) | (v & 0x0F)) : uint8_t((b & 0x0F) | ((v & 0x0F) << 4));
      return;
    }
    case 8: row[x] = uint8_t(v); return;
    case 16:
      row[2 * x] = uint8_t(v);
      row[2 * x + 1] = uint8_t(v >> 8);
      return;
    case 24: {
      uint8_t* p = row + 3 * ptrdiff_t(x);
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      return;
    }
    case 32: {
      uint8_t* p = row + 4 * ptrdiff_t(x);
      p[0] = uint8_t(v);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v >> 16);
      p[3] = uint8_t(v >> 24);
      return;
    }
    default: return;
  }
}

const TRGB* ColourTableOf(const TBitmap& bmp, size_t& count) {
  static const TRGB kBlackWhite[2] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
  const int bpp = bmp.BitsPerPixel();
  if (bpp == 1) {
    count = 2;
    return bmp.palette.size() == 2 ? bmp.palette.data() : kBlackWhite;
  }
  if ((bpp == 4 || bpp == 8) && !bmp.palette.empty()) {
    count = bmp.palette.size();
    return bmp.palette.data();
  }
  count = 0;
  return nullptr;
}
