// Icons and cursors: the entries stored as device-independent bitmaps
// (1, 4, 8, 24 and 32 bits with an AND mask). Other entries (PNG) are not read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imaging/Bitmap.h"

// Picks the entry closest to width x height, and draws it at that size over
// a freshly sized 24-bit bitmap with its mask. Throws EInvalidGraphic.
void ReadIcoImage(const uint8_t* data, size_t size, bool cursor, int32_t width, int32_t height, TBitmap& bitmap);
