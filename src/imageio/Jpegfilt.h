// JPEG glue over the libjpeg API.
#pragma once
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

void ReadJPegStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WriteJPegStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
