// The GIF LZW decoder over hostile code streams; what it decodes is coded
// again by the run-length encoder, which must give back the same pixels.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imageio/Giflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  const int32_t w = 1 + ((data[0] | (data[1] << 8)) % 1024);
  const int32_t h = 1 + data[2] % 256;
  const bool interlaced = data[3] & 1;
  const int depth = 1 + (data[3] >> 1) % 8;
  TMemoryStream s(data + 4, size - 4);
  std::vector<uint8_t> px(size_t(w) * size_t(h), 0);
  try {
    GIFLZWDecompress(s, w, h, interlaced, px.data());
  } catch (const EInvalidGraphic&) {
  }
  const int codeSize = depth < 2 ? 2 : depth;
  for (uint8_t& v : px) v &= uint8_t((1 << codeSize) - 1);
  TMemoryStream coded;
  GIFNONLZWCompress(coded, w, h, interlaced, px.data(), depth);
  coded.Seek(0);
  std::vector<uint8_t> back(px.size(), 0xEE);
  GIFLZWDecompress(coded, w, h, interlaced, back.data());
  if (back != px) std::abort();
  return 0;
}
