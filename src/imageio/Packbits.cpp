#include "Packbits.h"

#include <algorithm>
#include <cstring>

size_t PackBitsDecodeRow(const uint8_t* data, size_t size, size_t pos, uint8_t* row, size_t rowBytes,
                         size_t* produced) {
  size_t done = 0;
  while (done < rowBytes && pos < size) {
    const int n = int8_t(data[pos++]);
    if (n >= 0) {
      const size_t count = std::min({size_t(n) + 1, rowBytes - done, size - pos});
      std::memcpy(row + done, data + pos, count);
      done += count;
      // A literal cut at the row's end still uses up all its bytes.
      pos = std::min(size, pos + size_t(n) + 1);
    } else if (n != -128) {
      if (pos >= size) break;
      const size_t count = std::min(size_t(1 - n), rowBytes - done);
      std::memset(row + done, data[pos++], count);
      done += count;
    }
  }
  if (produced) *produced = done;
  return pos;
}

void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  size_t p = 0;
  size_t litStart = 0, litLen = 0;
  const auto flushLiteral = [&] {
    if (!litLen) return;
    out.push_back(uint8_t(litLen - 1));
    out.insert(out.end(), row + litStart, row + litStart + litLen);
    litLen = 0;
  };
  while (p < n) {
    size_t run = 1;
    while (run < 128 && p + run < n && row[p + run] == row[p]) ++run;
    if (run < 4) {
      if (litLen == 128) flushLiteral();
      if (!litLen) litStart = p;
      ++litLen;
      ++p;
    } else {
      flushLiteral();
      out.push_back(uint8_t(int8_t(1 - int(run))));
      out.push_back(row[p]);
      p += run;
    }
  }
  flushLiteral();
}
