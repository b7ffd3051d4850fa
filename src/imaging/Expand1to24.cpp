#include "Expand1to24.h"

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
constexpr std::array<uint8_t, 96> Filled(uint8_t v) {
  std::array<uint8_t, 96> a{};
  for (uint8_t& b : a) b = v;
  return a;
}
constexpr auto kPaper96 = Filled(0xFF);
constexpr auto kInk96 = Filled(0x00);
}  // namespace

void Expand1to24Row(const uint8_t* in, int32_t width, uint8_t* out) {
  if (width <= 0) return;
  const int32_t full = width / 8, rest = width % 8;
  int32_t i = 0;
  for (; i + 4 <= full; i += 4, out += 96) {
    // Most of a page is paper: four bytes of one colour are 96 equal bytes.
    uint32_t four;
    std::memcpy(&four, in + i, 4);
    if (four == 0xFFFFFFFFu || four == 0) {
      std::memcpy(out, four ? kPaper96.data() : kInk96.data(), 96);
      continue;
    }
    for (int k = 0; k < 4; ++k) std::memcpy(out + 24 * k, kExpand[in[i + k]].data(), 24);
  }
  for (; i < full; ++i, out += 24) std::memcpy(out, kExpand[in[i]].data(), 24);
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
