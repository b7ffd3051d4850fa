// TIFF codec.
#pragma once
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

// Reads image TIFF_ImageIndex; `numImages` receives the number of IFDs in
// the chain. With no parameter record (and no bitmap) it only counts.
// Offsets in the file are positions in the stream, counted from its start;
// the header is read at the stream's position.
void TIFFReadStream(TBitmap* bitmap, TStream& stream, int32_t& numImages, TIOParamsVals* params, TProgressRec& progress);
int32_t _EnumTIFFImStream(TStream& stream);
// Writes a new TIFF at the stream position, or (insert) adds an image at
// position TIFF_ImageIndex to the "II" TIFF the stream holds from its
// position on. Returns the number of images in the file after writing.
int32_t TIFFWriteStream(TStream& stream, bool insert, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Removes image `index`; returns the number of images before the removal.
int32_t _DeleteTIFFImStream(TStream& stream, int32_t index);
