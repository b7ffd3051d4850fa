// TIFF codec.
#pragma once
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

// Reads image TIFF_ImageIndex; `numImages` receives the number of IFDs in
// the chain. With no parameter record (and no bitmap) it only counts.
void TIFFReadStream(TBitmap* bitmap, TStream& stream, int32_t& numImages, TIOParamsVals* params, TProgressRec& progress);
int32_t _EnumTIFFImStream(TStream& stream);
// Returns the number of images in the file after writing.
int32_t TIFFWriteStream(TStream& stream, bool insert, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Removes image `index`; returns the number of images before the removal.
int32_t _DeleteTIFFImStream(TStream& stream, int32_t index);
