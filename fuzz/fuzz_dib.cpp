// Packed device-independent bitmaps from outside (the clipboard form).
#include <cstddef>
#include <cstdint>

#include "imaging/CopyRoutines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TBitmap b;
  try {
    _CopyDIB2Bitmap(data, size, b);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  // Whatever was read must survive the way back.
  const auto again = _CopyBitmaptoDIB(b, 0, 0, 0, 0);
  TBitmap c;
  _CopyDIB2Bitmap(again.data(), again.size(), c);
  return 0;
}
