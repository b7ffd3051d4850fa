// 1-bit rows as 24-bit rows through a byte table: each byte of eight pixels
// becomes its 24 bytes at once. Black and white have equal channels, so the
// same bytes serve blue-green-red bitmaps and red-green-blue output.
#pragma once

#include <cstdint>

#include "Bitmap.h"

// The first `width` pixels of a 1-bit row (most significant bit first, set
// bit white) as width * 3 bytes.
void Expand1to24Row(const uint8_t* in, int32_t width, uint8_t* out);

// Row y of a bitmap as red-green-blue triples, width * 3 bytes.
void RowToRGB(const TBitmap& bmp, int32_t y, uint8_t* out);
