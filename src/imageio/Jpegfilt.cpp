// Not built yet: every entry point says so.
#include "Jpegfilt.h"
void ReadJPegStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("JPEG reader not built yet"); }
void WriteJPegStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("JPEG writer not built yet"); }
