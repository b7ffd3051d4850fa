// BMP codec.
#pragma once
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

// Reads one BMP at the stream's position; `size` is its byte length when
// known (a file's size), else 0.
void BMPReadStream(TStream& stream, TBitmap& bitmap, int64_t size, TIOParamsVals& params, TProgressRec& progress);
void BMPWriteStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
