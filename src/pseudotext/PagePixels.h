// Storing colours into a page of any depth the image model holds: white
// fills for the editing commands and single pixels for drawn text.
#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"
#include "imaging/Imgdefs.h"

// The value a colour has in the bitmap's stored pixels: 1 bit by grey
// level (>= 128 is the set, white bit), 4 and 8 bits the nearest palette
// entry (the first on ties), 16 bits 5-5-5, 24 and 32 bits blue, green, red.
uint32_t StoredColourValue(const TBitmap& bmp, const TRGB& c);
// White as stored: in a palette image the entry nearest to white.
inline uint32_t StoredWhite(const TBitmap& bmp) { return StoredColourValue(bmp, CreateRGB(255, 255, 255)); }

// Writes a stored value at a pixel that lies on the page (not checked).
void PutStoredPixel(TBitmap& bmp, int32_t x, int32_t y, uint32_t value);

// Fills the rectangle from (x1, y1) to (x2, y2), right and bottom
// exclusive, with white; the rectangle is clipped to the page, so
// coordinates from list files may lie anywhere.
void FillRectWhite(TBitmap& bmp, int64_t x1, int64_t y1, int64_t x2, int64_t y2);
