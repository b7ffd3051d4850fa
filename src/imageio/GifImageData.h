// What the GIF writers put in a file for one bitmap: the depth, the colour
// table and the index of every pixel, with the blocks around the image data.
#pragma once

#include <cstdint>
#include <vector>

#include "IOParams.h"
#include "imaging/Bitmap.h"
#include "imaging/Neurquant.h"

struct TGifImageData {
  int depth = 8;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<TRGB> table;       // 2^depth entries
  std::vector<uint8_t> indices;  // width * height, top row first
  TNeurQuantizerPtr quantizer;   // set when the table came from a 24-bit source

  // Table index for a colour: the quantizer's answer for a 24-bit source,
  // else the nearest table colour.
  uint8_t IndexOf(const TRGB& c) const;
};

// Depth from BitsPerSample (1-bit as it is or by reduction to two colours,
// else 2..8 through the quantizer), the table and the indices.
TGifImageData PrepareGifImage(const TBitmap& bitmap, const TIOParamsVals& params, const TProgressRec& progress);

// The table entry nearest to `c` (first one on ties).
int _GetSimilColor(const TRGB* table, int count, const TRGB& c);

// Graphic control extension: always written, disposal method 2.
void AppendGifControl(std::vector<uint8_t>& out, const TGifImageData& im, const TIOParamsVals& params);
// Image descriptor; with `localTable` the table follows it.
void AppendGifDescriptor(std::vector<uint8_t>& out, const TGifImageData& im, const TIOParamsVals& params,
                         bool localTable);
