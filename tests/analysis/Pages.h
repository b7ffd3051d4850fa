// Small synthetic pages for the analysis tests.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Analysis.h"
#include "imaging/Bitmap.h"

namespace pages {

// 1-bit: set bit white, so ink is 0.
inline TBitmap White1(int32_t w, int32_t h) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  b.Fill1(true);
  return b;
}
inline void Ink1(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt) {
  for (int32_t y = t; y <= bt; ++y)
    for (int32_t x = l; x <= r; ++x) b.SetBit(x, y, false);
}

// 8-bit with a grey colour table; every pixel `value`.
inline TBitmap Page8(int32_t w, int32_t h, uint8_t value) {
  TBitmap b;
  b.SetSizeOther(w, h, 8);
  b.palette.resize(256);
  for (int i = 0; i < 256; ++i) b.palette[size_t(i)] = CreateRGB(uint8_t(i), uint8_t(i), uint8_t(i));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = value;
  return b;
}
inline void Fill8(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt, uint8_t v) {
  for (int32_t y = t; y <= bt; ++y)
    for (int32_t x = l; x <= r; ++x) b.ScanLine(y)[x] = v;
}

// A hollow letter: a one-pixel outline, so its box holds ground pixels.
inline void Letter8(TBitmap& b, int32_t l, int32_t t, int32_t w, int32_t h, uint8_t v) {
  Fill8(b, l, t, l + w - 1, t, v);
  Fill8(b, l, t + h - 1, l + w - 1, t + h - 1, v);
  Fill8(b, l, t, l, t + h - 1, v);
  Fill8(b, l + w - 1, t, l + w - 1, t + h - 1, v);
}
inline void Letter1(TBitmap& b, int32_t l, int32_t t, int32_t w, int32_t h) {
  Ink1(b, l, t, l + w - 1, t);
  Ink1(b, l, t + h - 1, l + w - 1, t + h - 1);
  Ink1(b, l, t, l, t + h - 1);
  Ink1(b, l + w - 1, t, l + w - 1, t + h - 1);
}

// Runs the preparation and the region scan of a run on a page.
inline void ScanRegions(TAnalysis& an, TBitmap& b) {
  an.PreparePixelAccess(b);
  an.SeekBGColor();
  an.RegionList.Clear();
  an.RegScanCount = an.RegFoundCount = 0;
  an.ScanRegion(0, 0, b.Width() - 1, b.Height() - 1);
}

// A 1-bit page decoded by libtiff, with our bit sense (set bit white).
inline bool LoadWithLibtiff(const std::string& path, TBitmap& bmp) {
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  uint16_t bps = 0, photo = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo);
  bool ok = bps == 1;
  if (ok) {
    bmp.SetSize(int32_t(w), int32_t(h), TPixelFormat::pf1bit);
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
    for (uint32_t y = 0; y < h && ok; ++y) {
      ok = TIFFReadScanline(tif, line.data(), y) >= 0;
      for (size_t i = 0; i < line.size() && i < bmp.RowBytes(); ++i)
        bmp.ScanLine(int32_t(y))[i] = photo == PHOTOMETRIC_MINISWHITE ? uint8_t(~line[i]) : line[i];
    }
  }
  TIFFClose(tif);
  return ok;
}

// The 1-bit page repeated n x n times, edge to edge.
inline TBitmap Tile(const TBitmap& page, int n) {
  TBitmap out(page.Width() * n, page.Height() * n, TPixelFormat::pf1bit);
  for (int ty = 0; ty < n; ++ty)
    for (int32_t y = 0; y < page.Height(); ++y)
      for (int tx = 0; tx < n; ++tx)
        for (int32_t x = 0; x < page.Width(); ++x)
          if (!page.GetBit(x, y)) out.SetBit(tx * page.Width() + x, ty * page.Height() + y, false);
  return out;
}

struct TBox {
  int32_t l, t, r, b;
  friend bool operator==(const TBox&, const TBox&) = default;
};
inline std::vector<TBox> Boxes(const TRegionList& list) {
  std::vector<TBox> out;
  for (const TRegionRec& r : list.Items()) out.push_back({r.Left, r.Top, r.Right, r.Bottom});
  return out;
}
inline std::vector<TBox> Boxes(const TAreaList& list) {
  std::vector<TBox> out;
  for (const TAreaRec& r : list.Items()) out.push_back({r.Left, r.Top, r.Right, r.Bottom});
  return out;
}
inline std::ostream& operator<<(std::ostream& os, const TBox& b) {
  return os << "(" << b.l << "," << b.t << "," << b.r << "," << b.b << ")";
}

}  // namespace pages
