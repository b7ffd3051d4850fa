#include "Expand1to24.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
constexpr std::array<std::array<uint8_t, 24>, 256> MakeExpansionTable() {
  std::array<std::array<uint8_t, 24>, 256> t{};
  for (int v = 0; v < 256; ++v)
    for (int bit = 0; bit < 8; ++bit)
      for (int k = 0; k < 3; ++k) t[size_t(v)][size_t(bit * 3 + k)] = (v & (0x80 >> bit)) ? 255 : 0;
  return t;
}
constexpr auto kExpand = MakeExpansionTable();
}  // namespace

void Expand1to24Row(const uint8_t* in, int32_t width, uint8_t* out) {
  if (width <= 0) return;
  const int32_t full = width / 8, rest = width % 8;
  int32_t i = 0;
  while (i < full) {
    // Most of a page is paper: eight bytes of one colour are 192 equal bytes.
    if (i + 8 <= full) {
      uint64_t eight;
      std::memcpy(&eight, in + i, 8);
      if (eight == ~uint64_t(0) || eight == 0) {
        std::memset(out, eight ? 0xFF : 0x00, 192);
        i += 8;
        out += 192;
        continue;
      }
    }
    const int32_t stop = std::min(full, i + 8);
    for (; i < stop; ++i, out += 24) std::memcpy(out, kExpand[in[i]].data(), 24);
  }
  if (rest) std::memcpy(out, kExpand[in[full]].data(), size_t(rest) * 3);
}

void RowToRGB(const TBitmap& bmp, int32_t y, uint8_t* out) {
  const uint8_t* src = bmp.ScanLine(y);
  const int32_t w = bmp.Width();
  switch (bmp.PixelFormat()) {
    case TPixelFormat::pf1bit: Expand1to24Row(src, w, out); break;
    case TPixelFormat::pf24bit:
      for (int32_t x = 0; x < w; ++x, src += 3, out += 3) {
        out[0] = src[2];
        out[1] = src[1];
        out[2] = src[0];
      }
      break;
    case TPixelFormat::pfOther:
      for (int32_t x = 0; x < w; ++x, out += 3) {
        const TRGB c = bmp.Pixel(x, y);
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
      }
      break;
  }
}
