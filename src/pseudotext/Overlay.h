// The highlight overlay: region outlines, area outlines and inverted marked
// regions, drawn into the page bitmap itself with exclusive-or so that the
// view zooms and scrolls them with the page and a second drawing restores
// every pixel. Coordinates come from list files, which are untrusted: all
// drawing is clipped to the bitmap and computed in 64 bits.
#pragma once

#include <cstdint>

#include "analysis/Records.h"
#include "imaging/Bitmap.h"
#include "imaging/Imgdefs.h"

namespace overlay {

// Pen colours of the outlines and of the mark inversion.
inline constexpr TColor kRegionPen = 0x008000;  // green: red 0, green 128, blue 0
inline constexpr TColor kAreaPen = 0x0000FF;    // red: red 255
inline constexpr TColor kMarkPen = 0xFFFFFF;    // white: all bits set

// Exclusive-or drawing with a pen: on a 24-bit page the pen's bytes are
// xor-ed into blue, green and red; on a 1-bit page any pen but black inverts
// the pixel (mapping green or red to the nearer of black and white would make
// the outlines invisible on scanned pages); on a palette page the stored
// index is xor-ed with the index of the palette colour nearest the pen.

// A line from (x0, y) towards (x1, y) without its end point; clipped.
void XorHLine(TBitmap& bmp, int64_t x0, int64_t x1, int64_t y, TColor pen);
// A line from (x, y0) towards (x, y1) without its end point; clipped.
void XorVLine(TBitmap& bmp, int64_t x, int64_t y0, int64_t y1, TColor pen);

// The closed outline through (l, t), (r, t), (r, b), (l, b): four lines,
// each without its end point, so every pixel of the outline is touched once.
void XorOutline(TBitmap& bmp, int64_t l, int64_t t, int64_t r, int64_t b, TColor pen);

}  // namespace overlay

// Outline of every region, two pixels outside its rectangle, in list order.
void ShowRegionsRectangle(TBitmap& bmp, const TRegionList& regions);
// Outline of every area, three pixels outside its rectangle, in list order.
void ShowAreasRectangle(TBitmap& bmp, const TAreaList& areas);
// Inverts the block one pixel outside a region's rectangle (argument order
// as the marking commands pass it: left, top, bottom, right).
void ShowMarkRegion(TBitmap& bmp, int32_t x1, int32_t y1, int32_t y2, int32_t x2);
// ShowMarkRegion of every marked region, in list order.
void ShowMarkedRegions(TBitmap& bmp, const TRegionList& regions);

// Which outlines the overlay holds: the menu items "Подсвечивать &регионы"
// and "Подсвечивать &области" count only while both checked and enabled.
struct THighlightFlags {
  bool regions = false;
  bool areas = false;
};

// Toggles the whole overlay: region outlines, area outlines as the flags
// say, then the marked regions. Calling it twice restores the bitmap.
void Highlight(TBitmap& bmp, const TRegionList& regions, const TAreaList& areas, THighlightFlags flags);
