// Bitmap copy routines shared by the conversions, the rotations and the
// codecs, and the packed device-independent bitmap (DIB) exchange form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Bitmap.h"

// The bit of pixel x of a 1-bit row (non-zero if set).
inline int _GetPixelbw(const uint8_t* row, int32_t x) { return row[x >> 3] & (0x80 >> (x & 7)); }
inline void _SetPixelbw(uint8_t* row, int32_t x, int value) {
  if (value) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
  else row[x >> 3] &= uint8_t(~(0x80 >> (x & 7)));
}

// Destination takes the source's format, size and whole pixel block.
void _CopyBitmap(const TBitmap& src, TBitmap& dst);
// The inclusive rectangle x1..x2, y1..y2 of the source; x2 = 0 means the
// last column and y2 = 0 the last row. The rectangle is clipped to the source.
void _CopyBitmapRect(const TBitmap& src, TBitmap& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Copies `count` bits, most significant first, from bit `srcOff` of `src` to
// bit `dstOff` of `dst`; destination bits outside the run are kept. Reads
// and writes only the bytes the run touches.
void _CopyBits(uint8_t* dst, const uint8_t* src, int64_t dstOff, int64_t count, int64_t srcOff);
// Inverts every byte of a 1-bit bitmap, padding included.
void _Negative1Bit(TBitmap& bmp);

// A packed DIB of a rectangle (inclusive, clipped like _CopyBitmapRect): the
// 40-byte information header, for 1 bit the colour table black then white,
// then the rows bottom row first.
std::vector<uint8_t> _CopyBitmaptoDIB(const TBitmap& bmp, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// Reads a packed DIB of 1, 4, 8, 16, 24 or 32 bits into a 1-bit (from 1 bit)
// or 24-bit bitmap. The bytes are untrusted: throws EInvalidGraphic on
// anything malformed or truncated.
void _CopyDIB2Bitmap(const uint8_t* dib, size_t size, TBitmap& dst);
