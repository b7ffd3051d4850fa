// Icon and cursor reader on arbitrary bytes, at two requested sizes.
#include <cstddef>
#include <cstdint>

#include "imageio/Icofilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const int32_t side : {16, 48}) {
    TBitmap bm;
    try {
      ReadIcoImage(data, size, side == 48, side, side, bm);
    } catch (const EInvalidGraphic&) {
    }
  }
  return 0;
}
