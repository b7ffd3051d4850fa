// NeuQuant neural-net colour quantization, for any number of colours.
//
// All learning arithmetic is 32-bit signed with truncating division and
// arithmetic shifts, so the palette is reproducible bit for bit.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Bitmap.h"
#include "Imgdefs.h"

struct TNeurQuantizer {
  int32_t netsize = 0;
  int32_t maxnetpos = 0;
  int32_t initrad = 0;
  int32_t initradius = 0;
  int32_t alphadec = 0;
  const TBitmap* source = nullptr;
  int64_t lengthcount = 0;
  int32_t samplefac = 1;
  // Per neuron: blue, green, red, then its index before the sort by green.
  std::vector<std::array<int32_t, 4>> network;
  std::vector<int32_t> bias;
  std::vector<int32_t> freq;
  std::vector<int32_t> radpower;
  std::array<int32_t, 256> netindex{};
};

// Sampling factor for a quality of -1 (from the pixel count) or 0..100.
int32_t NQ_SampleFactor(int64_t pixels, int32_t quality);

// Steps of the algorithm, public so each can be checked on its own.
void NQ_InitNet(TNeurQuantizer& q);
void NQ_Learn(TNeurQuantizer& q);
void NQ_Unbias(TNeurQuantizer& q);
void NQ_BuildIndex(TNeurQuantizer& q);

// Trains on a 24-bit bitmap and fills `palette` (ncolors entries, in network
// order). `unused` is kept for the callers' signature. Throws EInvalidGraphic
// for a bitmap that is not 24-bit or a colour count below 1.
TNeurQuantizer* NQ_CreateNeurQuantizer(const TBitmap& bitmap, TRGB* palette, int32_t unused,
                                       int32_t ncolors, int32_t quality);
// Palette index of the palette colour nearest to a packed colour
// (red << 16 | green << 8 | blue).
int32_t NQ_FindIndex(const TNeurQuantizer* q, int32_t colour);
void NQ_FreeNeurQuantizer(TNeurQuantizer* q);

// Trains like NQ_CreateNeurQuantizer and returns a new 24-bit bitmap whose
// pixels are replaced by their palette colours.
void NQ_NeurQuantize(const TBitmap& bitmap, TBitmap& out, TRGB* palette, int32_t unused,
                     int32_t ncolors, int32_t quality);

struct TNeurQuantizerDeleter {
  void operator()(TNeurQuantizer* q) const { NQ_FreeNeurQuantizer(q); }
};
using TNeurQuantizerPtr = std::unique_ptr<TNeurQuantizer, TNeurQuantizerDeleter>;

inline int32_t PackRGB(const TRGB& c) { return (int32_t(c.r) << 16) | (int32_t(c.g) << 8) | int32_t(c.b); }
inline TRGB UnpackRGB(int32_t v) { return CreateRGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }
