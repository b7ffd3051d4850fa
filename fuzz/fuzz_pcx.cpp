// PCX reader on arbitrary bytes.
#include <cstddef>
#include <cstdint>

#include "imageio/Pcxfilter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s(data, size);
  TBitmap bm;
  TIOParamsVals params;
  TProgressRec progress;
  try {
    ReadPcxStream(s, bm, params, progress, int64_t(size));
  } catch (const EInvalidGraphic&) {
  } catch (const EStreamError&) {
  }
  return 0;
}
