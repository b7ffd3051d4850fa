// The LZW strip decoder: two bytes of row length, then the strip.
#include <cstddef>
#include <cstdint>

#include "imageio/Tiflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int32_t rowBytes = 1 + ((data[0] | (data[1] << 8)) % 8192);
  void* state = nullptr;
  uint64_t sum = 0;
  for (int row = 0; row < 4096; ++row) {
    const uint8_t* r = TIFFLZWDecompress(data + 2, size - 2, rowBytes, state);
    if (!r) break;
    for (int32_t i = 0; i < rowBytes; ++i) sum += r[i];  // every byte handed out must be readable
  }
  TIFFLZWDecompress(nullptr, 0, 0, state);
  return int(sum & 0);
}
