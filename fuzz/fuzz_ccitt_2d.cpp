// CCITT decoder target; see ccitt_fuzz.h for the input layout.
#include "ccitt_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return FuzzCcitt(data, size, TFuzzCoding::twoD);
}
