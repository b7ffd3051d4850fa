#include "WriterColours.h"

#include "imaging/Imageboxproc.h"

// Every writer of this program lets the quantizer pick its sampling (-1).
TPaletteIndexer::TPaletteIndexer(TBitmap& source24, int32_t colours)
    : palette_(size_t(colours)),
      quantizer_(NQ_CreateNeurQuantizer(source24, palette_.data(), 0, colours, -1)),
      map_(*quantizer_) {}

TPaletteIndexer::~TPaletteIndexer() = default;

std::unique_ptr<TBitmap> TwoColourBitmap(TBitmap& source24, TRGB& c0, TRGB& c1) {
  return _ConvertTo1bit(source24, c0, c1);
}

void Expand1To24(const TBitmap& src, TBitmap& dst, TProgressRec& progress) { _Conv1to24(src, dst, progress); }
