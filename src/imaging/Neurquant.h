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

inline int32_t PackRGB(const TRGB& c) { return (int32_t(c.r) << 16) | (int32_t(c.g) << 8) | int32_t(c.b); }
inline TRGB UnpackRGB(int32_t v) { return CreateRGB(uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)); }

struct TNeurQuantizer {
  int32_t netsize = 0;
  int32_t maxnetpos = 0;
  int32_t initrad = 0;
  int32_t initradius = 0;
  int32_t alphadec = 0;
  const TBitmap* source = nullptr;
  int64_t lengthcount = 0;
  int32_t samplefac = 1;
  // Learn with the base instruction set's vectors even where the processor
  // has wider ones (the numbers are the same; tests compare the two).
  bool baseVectors = false;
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

// The very index NQ_FindIndex gives, for the many colours of a whole image,
// found faster: the colour cube is cut into cells of 8 x 8 x 8 colours. A
// cell, when first met, keeps the few neurons that can be the nearest to
// any colour in it (every neuron whose least distance to the cell is within
// the smallest greatest distance of any neuron to it, so ties are kept
// too), and the answers for all its colours are found among those at once,
// with NQ_FindIndex's preference among equally near neurons.
class TNeurIndexMap {
 public:
  // `q` must outlive the map and stay as it is.
  explicit TNeurIndexMap(const TNeurQuantizer& q);
  int32_t Index(const TRGB& c) {
    const uint32_t key = uint32_t(PackRGB(c));
    if (key == lastKey_) return lastIndex_;
    lastKey_ = key;
    if (!cached_) return lastIndex_ = NQ_FindIndex(&q_, int32_t(key));
    const uint32_t cell = uint32_t(c.r >> 3) << 10 | uint32_t(c.g >> 3) << 5 | uint32_t(c.b >> 3);
    int32_t block = cellBlock_[cell];
    if (block < 0) block = BuildCell(cell);
    const size_t at = size_t(block) * kCellColours + ((c.r & 7u) << 6 | (c.g & 7u) << 3 | (c.b & 7u));
    return lastIndex_ = narrow_ ? answers8_[at] : answers16_[at];
  }

 private:
  static constexpr uint32_t kCellColours = 512;
  int32_t BuildCell(uint32_t cell);

  const TNeurQuantizer& q_;
  bool cached_;  // false for networks the answer type cannot hold
  bool narrow_;  // answers in bytes
  uint32_t lastKey_ = 0xFFFFFFFFu;
  int32_t lastIndex_ = 0;
  // The network in its green order, one array per value, padded to whole
  // vectors with neurons no cell ever keeps.
  std::vector<int32_t> blue_, green_, red_;
  std::vector<int32_t> cellBlock_;  // per cell: its block, or -1 before it is met
  // kCellColours answers per block, red, green, blue from the cell's corner.
  std::vector<uint8_t> answers8_;
  std::vector<uint16_t> answers16_;
};

// Trains like NQ_CreateNeurQuantizer and returns a new 24-bit bitmap whose
// pixels are replaced by their palette colours.
void NQ_NeurQuantize(const TBitmap& bitmap, TBitmap& out, TRGB* palette, int32_t unused,
                     int32_t ncolors, int32_t quality);

struct TNeurQuantizerDeleter {
  void operator()(TNeurQuantizer* q) const { NQ_FreeNeurQuantizer(q); }
};
using TNeurQuantizerPtr = std::unique_ptr<TNeurQuantizer, TNeurQuantizerDeleter>;

