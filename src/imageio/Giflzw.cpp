// Not built yet: every entry point says so.
#include "Giflzw.h"
void GIFLZWDecompress(TStream&, int32_t, int32_t, bool, uint8_t*) { throw EInvalidGraphic("GIF decoder not built yet"); }
void GIFNONLZWCompress(TStream&, int32_t, int32_t, bool, const uint8_t*, int32_t) { throw EInvalidGraphic("GIF encoder not built yet"); }
