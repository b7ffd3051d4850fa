// BMP codec.
#pragma once
#include <vector>
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

// Reads one BMP at the stream's position; `size` is its byte length when
// known (a file's size), else 0.
void BMPReadStream(TStream& stream, TBitmap& bitmap, int64_t size, TIOParamsVals& params, TProgressRec& progress);
void BMPWriteStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// One row of palette indices run-length coded (RLE8, or RLE4 with `rle4`),
// ending in the end-of-line pair; appended to `out`.
void BMPEncodeRleRow(const uint8_t* indices, int32_t n, bool rle4, std::vector<uint8_t>& out);
