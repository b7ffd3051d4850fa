#include "Packbits.h"

#include <algorithm>
#include <cstring>

size_t PackBitsDecodeRow(const uint8_t* data, size_t size, size_t pos, uint8_t* row, size_t rowBytes,
                         size_t* produced) {
  size_t done = 0;
  while (done < rowBytes && pos < size) {
    const int n = int8_t(data[pos++]);
    if (n >= 0) {
      const size_t want = size_t(n) + 1;
      if (want <= 8 && done + 8 <= rowBytes && pos + 8 <= size) {
        std::memcpy(row + done, data + pos, 8);  // short literals: one fixed-size copy
        done += want;
        pos += want;
        continue;
      }
      const size_t count = std::min({want, rowBytes - done, size - pos});
      std::memcpy(row + done, data + pos, count);
      done += count;
      // A literal cut at the row's end still uses up all its bytes.
      pos = std::min(size, pos + want);
    } else if (n != -128) {
      if (pos >= size) break;
      const uint8_t b = data[pos++];
      const size_t want = size_t(1 - n);
      if (want <= 8 && done + 8 <= rowBytes) {
        const uint64_t w = 0x0101010101010101ull * b;
        std::memcpy(row + done, &w, 8);
        done += want;
        continue;
      }
      const size_t count = std::min(want, rowBytes - done);
      std::memset(row + done, b, count);
      done += count;
    }
  }
  if (produced) *produced = done;
  return pos;
}

void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out) {
  // At worst one control byte per 128 literal bytes.
  const size_t start = out.size();
  out.resize(start + n + n / 128 + 2);
  uint8_t* o = out.data() + start;
  size_t p = 0;
  while (p < n) {
    // Bytes join the literal stretch until a run of four or more begins.
    size_t q = p;
    while (q + 3 < n && !(row[q] == row[q + 1] && row[q] == row[q + 2] && row[q] == row[q + 3])) ++q;
    if (q + 3 >= n) q = n;
    while (p < q) {  // the stretch, 128 bytes at a time
      const size_t k = std::min<size_t>(128, q - p);
      *o++ = uint8_t(k - 1);
      std::memcpy(o, row + p, k);
      o += k;
      p += k;
    }
    if (q >= n) break;
    const uint8_t b = row[q];
    const size_t limit = std::min<size_t>(128, n - q);
    size_t run = 4;
    // Long runs (white paper) are counted eight bytes at a time.
    const uint64_t same = 0x0101010101010101ull * b;
    uint64_t w;
    while (run + 8 <= limit && (std::memcpy(&w, row + q + run, 8), w == same)) run += 8;
    while (run < limit && row[q + run] == b) ++run;
    *o++ = uint8_t(int8_t(1 - int(run)));
    *o++ = b;
    p = q + run;
  }
  out.resize(size_t(o - out.data()));
}
