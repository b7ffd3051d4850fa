// BMP reader on arbitrary bytes, with and without a known size.
#include <cstddef>
#include <cstdint>

#include "imageio/Bmpfilt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool known : {false, true}) {
    TMemoryStream s(data, size);
    TBitmap bm;
    TIOParamsVals params;
    TProgressRec progress;
    try {
      BMPReadStream(s, bm, known ? int64_t(size) : 0, params, progress);
    } catch (const EInvalidGraphic&) {
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
