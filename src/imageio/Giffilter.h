// GIF codec: one image of a GIF87a/GIF89a file read, a single-image GIF89a
// file written, multi-image files edited.
#pragma once
#include <string>
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

// Read image GIF_ImageIndex; return the number of images before the trailer.
// The stream is left just past the trailer.
int32_t ReadGif(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
int32_t ReadGifStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
// A single-image file; the file version goes through a temporary file.
void WriteGif(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WriteGifStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Insert the bitmap as image GIF_ImageIndex (past the last image: at the
// end); returns the number of images afterwards. The file is rewritten in
// place once the new file is complete in memory.
int32_t _InsertGifIm(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
int32_t _InsertGifImStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
// Rebuild without image `index`, written back when `save`; returns the
// number of images kept (index -1 and save false: counts the images).
int32_t _DeleteGifIm(const std::string& fileName, int32_t index, bool save);
// Version "89a", the logical screen size, and a "NETSCAPE2.0" loop block
// right after the global table (replacing one already there).
void _GifMakeAnimate(const std::string& fileName, int32_t loopCount, int32_t width, int32_t height);
// True when the first block after the global table is that loop block.
bool _CheckGifAnimate(const std::string& fileName);
