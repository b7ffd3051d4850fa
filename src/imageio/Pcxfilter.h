// PCX codec.
#pragma once
#include <string>
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

void ReadPcxStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress, int64_t size);
void ReadPcx(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WritePcxStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WritePcx(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
