// Not built yet: every entry point says so.
#include "Tiffilt.h"
void TIFFReadStream(TBitmap*, TStream&, int32_t&, TIOParamsVals*, TProgressRec&) { throw EInvalidGraphic("TIFF reader not built yet"); }
int32_t _EnumTIFFImStream(TStream&) { throw EInvalidGraphic("TIFF reader not built yet"); }
int32_t TIFFWriteStream(TStream&, bool, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("TIFF writer not built yet"); }
int32_t _DeleteTIFFImStream(TStream&, int32_t) { throw EInvalidGraphic("TIFF writer not built yet"); }
