// What the image view shows of a bitmap at a zoom, as opaque 32-bit pixels
// (0xFFRRGGBB). At 100 % and above every zoomed pixel is the bitmap pixel
// under it. Below 100 % a zoomed pixel stands for the block of bitmap pixels
// it covers: a 1-bit page shows the block's share of black pixels as a grey
// (on a curve that keeps one-pixel strokes dark), any other page the block's
// mean colour. The bitmap is only read. Plain C++, so it is tested without a
// window.
//
// The mapping is fixed in zoomed-image coordinates, so a rectangle rendered
// in pieces gives the same pixels as rendered whole: the view converts only
// the strip a pan exposes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ViewLayout.h"
#include "imaging/Bitmap.h"

// The bitmap pixels [Start, End) that zoomed pixel z covers along an axis
// of srcLen bitmap pixels shown as zoomedLen: Start = z * srcLen div
// zoomedLen, End the next pixel's Start, at least Start + 1.
struct TZoomSpan {
  int32_t Start = 0;
  int32_t End = 0;
  int32_t Length() const { return End - Start; }
};
TZoomSpan ZoomSpan(int32_t z, int32_t srcLen, int32_t zoomedLen);

// The grey (0 black .. 255 white) of a block of `total` pixels of which
// `black` are black: 255 × (1 − √(black ÷ total)), rounded. The square root
// lifts thin strokes: a one-pixel line through a 4 × 4 block is 127.
uint8_t GreyForShare(uint64_t black, uint64_t total);

// Renders the rectangle `r` of the bitmap zoomed to zoomedW × zoomedH
// (r in zoomed coordinates, inside 0 .. zoomedW, 0 .. zoomedH) into `out`:
// row y of r starts at out + y × stride (in pixels).
void RenderZoomed(const TBitmap& bmp, int32_t zoomedW, int32_t zoomedH, const TViewRect& r, uint32_t* out,
                  size_t stride);

// One row of a 1-bit bitmap from column sx0, n pixels, 1:1 (set bit white).
void ExpandBitsRow(const uint8_t* row, int32_t sx0, int32_t n, uint32_t* out);
// n pixels of a 24-bit row (blue, green, red bytes), 1:1.
void ExpandBGRRow(const uint8_t* p, int32_t n, uint32_t* out);
