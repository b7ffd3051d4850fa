#include "WriterColours.h"

// The quantizer and the two conversions come from the imaging layer; until
// they are there the palette writers say so.
TPaletteIndexer::TPaletteIndexer(TBitmap&, int32_t) {
  throw EInvalidGraphic("Colour quantizer not built yet");
}

TPaletteIndexer::~TPaletteIndexer() = default;

uint8_t TPaletteIndexer::Index(const TRGB&) { return 0; }

std::unique_ptr<TBitmap> TwoColourBitmap(TBitmap&, TRGB&, TRGB&) {
  throw EInvalidGraphic("Conversion to 1 bit not built yet");
}

void Expand1To24(const TBitmap&, TBitmap&, TProgressRec&) {
  throw EInvalidGraphic("Conversion to 24 bits not built yet");
}
