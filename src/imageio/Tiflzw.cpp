// Not built yet: every entry point says so.
#include "Tiflzw.h"
const uint8_t* TIFFLZWDecompress(const uint8_t*, size_t, int32_t, void*&) { throw EInvalidGraphic("TIFF LZW decoder not built yet"); }
