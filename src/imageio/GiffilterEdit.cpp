// Not built yet: the writers wait for the colour reduction routines.
#include "Giffilter.h"
void WriteGif(const std::string&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("GIF writer not built yet"); }
void WriteGifStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("GIF writer not built yet"); }
int32_t _InsertGifIm(const std::string&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("GIF writer not built yet"); }
int32_t _InsertGifImStream(TStream&, TBitmap&, TIOParamsVals&, TProgressRec&) { throw EInvalidGraphic("GIF writer not built yet"); }
int32_t _DeleteGifIm(const std::string&, int32_t, bool) { throw EInvalidGraphic("GIF writer not built yet"); }
void _GifMakeAnimate(const std::string&, int32_t, int32_t, int32_t) { throw EInvalidGraphic("GIF writer not built yet"); }
bool _CheckGifAnimate(const std::string&) { return false; }
