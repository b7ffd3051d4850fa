#include "WriterColours.h"

#include "imaging/Imageboxproc.h"
#include "imaging/Neurquant.h"

TPaletteIndexer::TPaletteIndexer(TBitmap& source24, int32_t colours)
    : palette_(size_t(colours)), cacheKey_(kCacheSize, 0xFFFFFFFFu), cacheIndex_(kCacheSize, 0) {
  // Every writer of this program lets the quantizer pick its sampling (-1).
  quantizer_ = NQ_CreateNeurQuantizer(source24, palette_.data(), 0, colours, -1);
}

TPaletteIndexer::~TPaletteIndexer() { NQ_FreeNeurQuantizer(static_cast<TNeurQuantizer*>(quantizer_)); }

uint8_t TPaletteIndexer::Index(const TRGB& c) {
  const uint32_t key = uint32_t(PackRGB(c));
  const uint32_t slot = (key ^ (key >> 11) ^ (key >> 17)) & (kCacheSize - 1);
  if (cacheKey_[slot] != key) {
    cacheKey_[slot] = key;
    cacheIndex_[slot] = uint8_t(NQ_FindIndex(static_cast<const TNeurQuantizer*>(quantizer_), int32_t(key)));
  }
  return cacheIndex_[slot];
}

std::unique_ptr<TBitmap> TwoColourBitmap(TBitmap& source24, TRGB& c0, TRGB& c1) {
  return _ConvertTo1bit(source24, c0, c1);
}

void Expand1To24(const TBitmap& src, TBitmap& dst, TProgressRec& progress) { _Conv1to24(src, dst, progress); }
