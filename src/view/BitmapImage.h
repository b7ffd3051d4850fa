// Conversions between the image model and QImage for drawing.
#pragma once

#include <QImage>

#include "ViewLayout.h"
#include "imaging/Bitmap.h"

// The whole bitmap as an RGB32 image (1-bit: clear = black, set = white).
QImage BitmapToQImage(const TBitmap& bmp);
// The bitmap rectangle `src` stretched without filtering to dw x dh pixels
// (each destination pixel takes the source pixel under it), into
// `out`, which is reallocated only when its size differs.
void RenderStretched(const TBitmap& bmp, const TViewRect& src, int dw, int dh, QImage& out);
// Writes an RGB image of the bitmap's size back into a 24-bit bitmap, or
// into a 1-bit bitmap by grey level (>= 128 is white).
void QImageToBitmap(const QImage& img, TBitmap& bmp);
