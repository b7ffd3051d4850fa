// PCX codec.
#pragma once
#include <string>
#include <vector>
#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"

void ReadPcxStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress, int64_t size);
void ReadPcx(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WritePcxStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);
void WritePcx(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress);

// One line of n bytes run-length coded, with a 0 byte after it when n is
// odd (lines are an even number of bytes long); appended to `out`.
void PCXEncodeLine(const uint8_t* src, size_t n, std::vector<uint8_t>& out);
