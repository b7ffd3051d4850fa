// Whole TIFF files: read the first image (or the one the last byte names),
// count the images, and delete one in memory and read the result again.
#include <cstddef>
#include <cstdint>

#include "imageio/Stream.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"

namespace {
void Read(const uint8_t* data, size_t size, int32_t index) {
  TMemoryStream m(data, size);
  TBitmap bmp;
  TIOParamsVals p;
  p.TIFF_ImageIndex = index;
  p.TIFF_LZWDecompress = TIFFLZWDecompress;
  TProgressRec progress;
  int32_t n = 0;
  try {
    TIFFReadStream(&bmp, m, n, &p, progress);
  } catch (const EInvalidGraphic&) {
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int32_t index = size ? data[size - 1] % 4 : 0;
  Read(data, size, 0);
  if (index) Read(data, size, index);
  try {
    TMemoryStream m(data, size);
    _DeleteTIFFImStream(m, index);
    Read(m.Data().data(), m.Data().size(), 0);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
