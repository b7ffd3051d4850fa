#include "Overlay.h"

#include <algorithm>

namespace overlay {
namespace {

// Index of the palette entry nearest the pen (first one on a tie).
uint32_t NearestIndex(const std::vector<TRGB>& palette, const TRGB& c) {
  uint32_t best = 0;
  int64_t bestDist = INT64_MAX;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int64_t dr = int64_t(palette[i].r) - c.r, dg = int64_t(palette[i].g) - c.g,
                  db = int64_t(palette[i].b) - c.b;
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = uint32_t(i);
    }
  }
  return best;
}

// The value a pen colour has in a bitmap's stored pixels.
uint32_t PenValue(const TBitmap& bmp, TColor pen) {
  const TRGB c = ColorToRGB(pen);
  switch (bmp.BitsPerPixel()) {
    case 1: return c == TRGB{} ? 0u : 1u;
    case 4:
    case 8: return NearestIndex(bmp.palette, c);
    case 16: return uint32_t((c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3));
    default: return uint32_t(c.b) | uint32_t(c.g) << 8 | uint32_t(c.r) << 16;
  }
}

void XorStored(TBitmap& bmp, int32_t x, int32_t y, uint32_t v) {
  uint8_t* row = bmp.ScanLine(y);
  switch (bmp.BitsPerPixel()) {
    case 1:
      if (v & 1) row[x >> 3] ^= uint8_t(0x80 >> (x & 7));
      break;
    case 4: row[x >> 1] ^= uint8_t((v & 0x0F) << ((x & 1) ? 0 : 4)); break;
    case 8: row[x] ^= uint8_t(v); break;
    case 16:
      row[2 * x] ^= uint8_t(v);
      row[2 * x + 1] ^= uint8_t(v >> 8);
      break;
    case 24:
      row[3 * x] ^= uint8_t(v);
      row[3 * x + 1] ^= uint8_t(v >> 8);
      row[3 * x + 2] ^= uint8_t(v >> 16);
      break;
    case 32:
      row[4 * x] ^= uint8_t(v);
      row[4 * x + 1] ^= uint8_t(v >> 8);
      row[4 * x + 2] ^= uint8_t(v >> 16);
      break;
    default: break;
  }
}

// The pixels a line from a towards b covers without its end point: the
// inclusive range [lo, hi]; empty when a == b.
bool LineSpan(int64_t a, int64_t b, int64_t& lo, int64_t& hi) {
  if (a == b) return false;
  if (a < b) {
    lo = a;
    hi = b - 1;
  } else {
    lo = b + 1;
    hi = a;
  }
  return true;
}

}  // namespace

void XorHLine(TBitmap& bmp, int64_t x0, int64_t x1, int64_t y, TColor pen) {
  int64_t lo, hi;
  if (y < 0 || y >= bmp.Height() || !LineSpan(x0, x1, lo, hi)) return;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, int64_t(bmp.Width()) - 1);
  const uint32_t v = PenValue(bmp, pen);
  for (int64_t x = lo; x <= hi; ++x) XorStored(bmp, int32_t(x), int32_t(y), v);
}

void XorVLine(TBitmap& bmp, int64_t x, int64_t y0, int64_t y1, TColor pen) {
  int64_t lo, hi;
  if (x < 0 || x >= bmp.Width() || !LineSpan(y0, y1, lo, hi)) return;
  lo = std::max<int64_t>(lo, 0);
  hi = std::min<int64_t>(hi, int64_t(bmp.Height()) - 1);
  const uint32_t v = PenValue(bmp, pen);
  for (int64_t y = lo; y <= hi; ++y) XorStored(bmp, int32_t(x), int32_t(y), v);
}

void XorOutline(TBitmap& bmp, int64_t l, int64_t t, int64_t r, int64_t b, TColor pen) {
  XorHLine(bmp, l, r, t, pen);
  XorVLine(bmp, r, t, b, pen);
  XorHLine(bmp, r, l, b, pen);
  XorVLine(bmp, l, b, t, pen);
}

}  // namespace overlay

void ShowRegionsRectangle(TBitmap& bmp, const TRegionList& regions) {
  for (const TRegionRec& r : regions.Items())
    overlay::XorOutline(bmp, int64_t(r.Left) - 2, int64_t(r.Top) - 2, int64_t(r.Right) + 3, int64_t(r.Bottom) + 3,
                        overlay::kRegionPen);
  bmp.Touch();
}

void ShowAreasRectangle(TBitmap& bmp, const TAreaList& areas) {
  for (const TAreaRec& a : areas.Items())
    overlay::XorOutline(bmp, int64_t(a.Left) - 3, int64_t(a.Top) - 3, int64_t(a.Right) + 4, int64_t(a.Bottom) + 4,
                        overlay::kAreaPen);
  bmp.Touch();
}

void ShowMarkRegion(TBitmap& bmp, int32_t x1, int32_t y1, int32_t y2, int32_t x2) {
  // Vertical lines from y1 - 1 towards y2 + 2 for every x of x1 - 1 .. x2 + 1;
  // only the columns on the page are visited.
  const int64_t first = std::max<int64_t>(int64_t(x1) - 1, 0);
  const int64_t last = std::min<int64_t>(int64_t(x2) + 1, int64_t(bmp.Width()) - 1);
  for (int64_t x = first; x <= last; ++x)
    overlay::XorVLine(bmp, x, int64_t(y1) - 1, int64_t(y2) + 2, overlay::kMarkPen);
  bmp.Touch();
}

void ShowMarkedRegions(TBitmap& bmp, const TRegionList& regions) {
  for (const TRegionRec& r : regions.Items())
    if (r.Marked) ShowMarkRegion(bmp, r.Left, r.Top, r.Bottom, r.Right);
}

void Highlight(TBitmap& bmp, const TRegionList& regions, const TAreaList& areas, THighlightFlags flags) {
  if (flags.regions) ShowRegionsRectangle(bmp, regions);
  if (flags.areas) ShowAreasRectangle(bmp, areas);
  ShowMarkedRegions(bmp, regions);
}
