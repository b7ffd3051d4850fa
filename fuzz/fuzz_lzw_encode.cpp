// The LZW encoders over any data: what the GIF encoder makes of the bytes as
// indices, and the TIFF encoder of them fed in pieces, must decode to them.
// First byte: GIF bits per pixel, interlace, TIFF piece size; then the data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "imageio/Giflzw.h"
#include "imageio/Tiflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int depth = 1 + data[0] % 8;
  const bool interlaced = data[0] & 8;
  const size_t piece = 1 + size_t(data[0] >> 4) * 97;
  const uint8_t* bytes = data + 1;
  const size_t n = size - 1;

  // GIF: the bytes as rows of up to 61 indices of `depth` bits.
  const int32_t w = int32_t(n < 61 ? n : 61);
  const int32_t h = int32_t(n / size_t(w));
  const int codeSize = depth < 2 ? 2 : depth;
  std::vector<uint8_t> px(bytes, bytes + size_t(w) * size_t(h));
  for (uint8_t& v : px) v &= uint8_t((1 << codeSize) - 1);
  TMemoryStream coded;
  GIFLZWCompress(coded, w, h, interlaced, px.data(), depth);
  coded.Seek(0);
  std::vector<uint8_t> back(px.size(), 0xEE);
  GIFLZWDecompress(coded, w, h, interlaced, back.data());
  if (back != px || coded.Position() != coded.Size()) std::abort();

  // TIFF: the bytes as one row, encoded in pieces.
  TTiffLzwEncoder enc;
  for (size_t at = 0; at < n; at += piece) enc.Put(bytes + at, n - at < piece ? n - at : piece);
  enc.Finish();
  void* state = nullptr;
  const uint8_t* row = TIFFLZWDecompress(enc.Out().data(), enc.Out().size(), int32_t(n), state);
  const bool same = row && std::equal(bytes, bytes + n, row);
  TIFFLZWDecompress(nullptr, 0, 0, state);
  if (!same) std::abort();
  return 0;
}
