// Not built yet: every entry point says so.
#include "Bmpfilt.h"
void BMPReadStream(TStream&, TBitmap&, int64_t, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("BMP reader not built yet"); }
void BMPWriteStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("BMP writer not built yet"); }
