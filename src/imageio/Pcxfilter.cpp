// Not built yet: every entry point says so.
#include "Pcxfilter.h"
void ReadPcxStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&, int64_t) { throw EInvalidGraphic("PCX reader not built yet"); }
void ReadPcx(const std::string&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("PCX reader not built yet"); }
void WritePcxStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("PCX writer not built yet"); }
void WritePcx(const std::string&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("PCX writer not built yet"); }
