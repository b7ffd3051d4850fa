// GIF codec.
#pragma once
#include <string>
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

// Read image GIF_ImageIndex; return the number of images before the trailer.
int32_t ReadGif(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
int32_t ReadGifStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WriteGif(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WriteGifStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
int32_t _InsertGifIm(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
int32_t _InsertGifImStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
int32_t _DeleteGifIm(const std::string& fileName, int32_t index, bool save);
void _GifMakeAnimate(const std::string& fileName, int32_t loopCount, int32_t width, int32_t height);
bool _CheckGifAnimate(const std::string& fileName);
