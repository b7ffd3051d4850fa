// Colour work the palette writers (BMP, PCX) share: the colour table of a
// 24-bit image, the two colours of a black-and-white one, and 1-bit to
// 24-bit expansion. The algorithms live in the imaging layer.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/Bitmap.h"
#include "imaging/Imgdefs.h"
#include "imaging/Neurquant.h"

// A colour table of `colours` entries trained on a 24-bit image, and the
// table index of any colour.
class TPaletteIndexer {
 public:
  TPaletteIndexer(TBitmap& source24, int32_t colours);
  ~TPaletteIndexer();
  TPaletteIndexer(const TPaletteIndexer&) = delete;
  TPaletteIndexer& operator=(const TPaletteIndexer&) = delete;

  const std::vector<TRGB>& Palette() const { return palette_; }
  uint8_t Index(const TRGB& c) { return uint8_t(map_.Index(c)); }

 private:
  std::vector<TRGB> palette_;
  TNeurQuantizerPtr quantizer_;
  TNeurIndexMap map_;
};

// The 1-bit form of a 24-bit image of exactly two colours (bit 0 is the
// darker, `c0`), or null.
std::unique_ptr<TBitmap> TwoColourBitmap(TBitmap& source24, TRGB& c0, TRGB& c1);

// `dst` becomes the 24-bit expansion of the 1-bit `src`.
void Expand1To24(const TBitmap& src, TBitmap& dst, TProgressRec& progress);
