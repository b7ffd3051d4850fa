// Shared by the CCITT decoder targets: two bytes of width and a byte of
// options (bit 0: fill order 2), then the strip. Rows are decoded until the
// data ends, through the strip decoder and through the row functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "imageio/Tifccitt.h"

enum class TFuzzCoding { mh, g3, twoD };

inline int FuzzCcitt(const uint8_t* data, size_t size, TFuzzCoding coding) {
  if (size < 3) return 0;
  const int32_t width = 1 + ((data[0] | (data[1] << 8)) % 6000);
  const bool reversed = data[2] & 1;
  const uint8_t* strip = data + 3;
  const size_t n = size - 3;
  std::vector<uint8_t> row((size_t(width) + 7) / 8 + 1, 0x5A), ref(row.size(), 0);
  const uint8_t guard = row.back();

  TCcittDecoder d(strip, n, width, reversed);
  for (int y = 0; y < 20000 && !d.AtEnd(); ++y) {
    const int64_t before = d.BitPos();
    if (coding == TFuzzCoding::mh) d.DecodeMH(row.data(), y & 1);
    else if (coding == TFuzzCoding::g3) d.Decode1D(row.data(), y & 1);
    else d.Decode2D(row.data(), y & 1);
    if (d.BitPos() <= before) __builtin_trap();  // every row must advance
  }
  if (row.back() != guard) __builtin_trap();  // nothing past the row

  // The row functions, as a caller stepping through the strip would use them.
  int64_t pos = 0;
  size_t used = 0;
  for (int y = 0; y < 2000; ++y) {
    if (coding == TFuzzCoding::mh) {
      if (used >= n) break;
      const size_t u = size_t(CCITTHuffmanGetLine(row.data(), strip + used, n - used, width, reversed ? 2 : 1));
      if (!u) break;
      used += u;
      continue;
    }
    if (pos >= int64_t(n) * 8) break;
    const int64_t next = coding == TFuzzCoding::g3
                             ? _CCITTHuffmanGetLine(row.data(), strip, n, width, reversed ? 2 : 1, pos)
                             : CCITT3_2D_GetLine(row.data(), strip, n, width, ref.data(), reversed ? 2 : 1, pos);
    if (next <= pos) break;
    pos = next;
  }
  return 0;
}
