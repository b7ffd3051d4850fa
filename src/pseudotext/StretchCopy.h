// The stretch copy of the pseudo-text display: a source rectangle of one
// bitmap drawn, scaled, onto a destination rectangle of another.
//
// Rectangles are left, top, right, bottom with right and bottom exclusive.
// With a w x h source and a w' x h' destination, destination column i
// (0 <= i < w') takes the source columns a(i) = floor(i * w / w') through
// max(a(i) + 1, floor((i + 1) * w / w')) - 1, rows likewise, and its value is
// the bitwise and of all those source pixels. Enlarging therefore samples by
// nearest position and shrinking lets the darker pixel win: on a 1-bit page
// a destination pixel is black when any of its source pixels is, on 24 bits
// each byte is the and of its bytes.
//
// The rectangles may come from untrusted list files: destination pixels
// outside the destination bitmap are dropped, and source pixels outside the
// source bitmap count as white paper (they leave the and unchanged), so the
// mapping never depends on where the page ends. All arithmetic is wide
// enough for any 64-bit coordinates.
#pragma once

#include <cstdint>

#include "imaging/Bitmap.h"

struct TStretchRect {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;   // exclusive
  int64_t Bottom = 0;  // exclusive
  int64_t Width() const { return Right - Left; }
  int64_t Height() const { return Bottom - Top; }
};

// Whether StretchCopy can copy between the two bitmaps: the same pixel
// format, 1 bit or a whole number of bytes per pixel.
bool StretchCopyPossible(const TBitmap& src, const TBitmap& dst);

// Draws `from` of `src` onto `to` of `dst`. Nothing is drawn when the
// destination or the source rectangle is empty or when the formats do not
// allow it (see StretchCopyPossible). `src` and `dst` must not be the same
// bitmap.
void StretchCopy(const TBitmap& src, const TStretchRect& from, TBitmap& dst, const TStretchRect& to);
