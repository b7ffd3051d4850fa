// Colour depth: reduction to N colours, 24 <-> 1 bit, colour counting.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Expand1to24.h"
#include "Imageboxproc.h"

namespace {
constexpr int64_t kTrueColour = int64_t(1) << 24;
// Above this the network would be too slow to train; channels are cut instead.
constexpr int64_t kLargestNetwork = 4096;

TProgressRec RowProgress(void* sender, const TProgressEvent& onProgress, int32_t rows) {
  TProgressRec p;
  p.fOnProgress = onProgress;
  p.Sender = sender;
  p.per = 100.0 / (rows + 0.5);
  return p;
}

// Sets bit v of a 2^24-bit set; true when it was clear.
inline bool MarkNew(uint64_t* set, uint32_t v) {
  uint64_t& word = set[v >> 6];
  const uint64_t bit = uint64_t(1) << (v & 63);
  if (word & bit) return false;
  word |= bit;
  return true;
}

// Distinct colours of a 24-bit bitmap, counting stops past `limit`.
int64_t CountColoursUpTo(const TBitmap& bmp, int64_t limit) {
  std::vector<uint64_t> seen(size_t(kTrueColour / 64), 0);
  int64_t count = 0;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(bmp.ScanLine(y));
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      if (MarkNew(seen.data(), uint32_t(PackRGB(row[x]))) && ++count > limit) return count;
    }
  }
  return count;
}

// Keeps the top `bits` bits of every channel and repeats them below, so
// black and white stay exact.
void CutChannels(TBitmap& bmp, int bits, const TProgressRec& progress) {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) {
    const int q = v >> (8 - bits);
    int out = 0;
    for (int shift = 8 - bits; shift > -bits; shift -= bits) out |= shift >= 0 ? q << shift : q >> -shift;
    table[size_t(v)] = uint8_t(out);
  }
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    uint8_t* row = bmp.ScanLine(y);
    for (size_t i = 0; i < size_t(bmp.Width()) * 3; ++i) row[i] = table[row[i]];
    progress.Report(y + 1);
  }
}

void Quantize(TBitmap& bmp, int32_t ncolors, const TProgressRec& progress) {
  std::vector<TRGB> palette(static_cast<size_t>(ncolors));
  TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(bmp, palette.data(), 0, ncolors, -1));
  TNeurIndexMap map(*q);
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(bmp.ScanLine(y));
    for (int32_t x = 0; x < bmp.Width(); ++x) row[x] = palette[size_t(map.Index(row[x]))];
    progress.Report(y + 1);
  }
}
}  // namespace

int32_t _RoundedGrey(const TRGB& c) {
  return int32_t(std::nearbyint((30.0 * c.r + 59.0 * c.g + 11.0 * c.b) / 100.0));
}

void _ConvertTo(TBitmap& bmp, int64_t ncolors, void* sender, const TProgressEvent& onProgress) {
  if (bmp.PixelFormat() != TPixelFormat::pf24bit || bmp.Empty()) return;
  // A 24-bit pixel holds no more than 2^24 colours: nothing to reduce.
  if (ncolors < 1 || ncolors >= kTrueColour) return;
  const TProgressRec progress = RowProgress(sender, onProgress, bmp.Height());
  if (ncolors > 256) {
    if (CountColoursUpTo(bmp, ncolors) <= ncolors) return;
    if (ncolors > kLargestNetwork) {
      int bits = 1;
      while (bits < 8 && (int64_t(1) << (3 * (bits + 1))) <= ncolors) ++bits;
      CutChannels(bmp, bits, progress);
      bmp.Touch();
      return;
    }
  }
  Quantize(bmp, int32_t(ncolors), progress);
  bmp.Touch();
}

std::unique_ptr<TBitmap> _ConvertTo1bit(const TBitmap& bmp, TRGB& colour0, TRGB& colour1) {
  if (bmp.PixelFormat() != TPixelFormat::pf24bit) return nullptr;
  THash1 hash(13);
  auto out = std::make_unique<TBitmap>(bmp.Width(), bmp.Height(), TPixelFormat::pf1bit);
  TRGB c0{}, c1{};
  const int32_t w = bmp.Width();
  for (int32_t y = 0; y < bmp.Height() && hash.Count() <= 2; ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(bmp.ScanLine(y));
    uint8_t* dst = out->ScanLine(y);
    uint8_t acc = 0;
    for (int32_t x = 0; x < w; ++x) {
      const TRGB px = src[x];
      const int seen = hash.Count();
      // Known colours skip the set: the answer would be "present" anyway.
      if (!(seen >= 1 && px == c0) && !(seen >= 2 && px == c1) && hash.Insert(PackRGB(px))) {
        if (hash.Count() == 1) c0 = px;
        else if (hash.Count() == 2) c1 = px;
      }
      acc = uint8_t(acc << 1) | (px == c0 ? 0 : 1);
      if ((x & 7) == 7) dst[x >> 3] = acc;
    }
    if (w & 7) dst[w >> 3] = uint8_t((acc << (8 - (w & 7))) | (0xFF >> (w & 7)));
  }
  if (hash.Count() != 2) return nullptr;
  if (_RoundedGrey(c1) < _RoundedGrey(c0)) {
    _Negative1Bit(*out);
    std::swap(c0, c1);
  }
  colour0 = c0;
  colour1 = c1;
  return out;
}

void _Conv1to24(const TBitmap& src, TBitmap& dst, const TProgressRec& progress) {
  TBitmap copy;
  const TBitmap* s = &src;
  if (&src == &dst) {
    copy = src;
    s = &copy;
  }
  dst.SetSize(1, 1, TPixelFormat::pf24bit);
  dst.SetSize(s->Width(), s->Height(), TPixelFormat::pf24bit);
  TProgressRec p = progress;
  p.per = 100.0 / (s->Height() + 0.5);
  for (int32_t y = 0; y < s->Height(); ++y) {
    Expand1to24Row(s->ScanLine(y), s->Width(), dst.ScanLine(y));
    p.Report(y + 1);
  }
  dst.Touch();
}

int32_t _GetImageNumColors(const TBitmap& bmp, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (bmp.PixelFormat() != TPixelFormat::pf24bit || bmp.Empty()) return 0;
  x2 = std::min(x2, bmp.Width() - 1);
  y2 = std::min(y2, bmp.Height() - 1);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  THash1 hash(13);
  for (int32_t y = y1; y <= y2; ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(bmp.ScanLine(y));
    int32_t last = -1;
    for (int32_t x = x1; x <= x2; ++x) {
      const int32_t key = PackRGB(row[x]);
      if (key != last) hash.Insert(key);  // a run of one colour needs one insert
      last = key;
    }
  }
  return hash.Count();
}

void TImageBoxProc::ConvertTo(int64_t ncolors) {
  if (!bitmap_ || bitmap_->PixelFormat() != TPixelFormat::pf24bit) return;
  SaveUndo();
  _ConvertTo(*bitmap_, ncolors, this, OnProgress);
  Update();
}

void TImageBoxProc::ConvertTo24Bit() {
  if (!bitmap_ || bitmap_->PixelFormat() != TPixelFormat::pf1bit) return;
  SaveUndo();
  TBitmap scratch;
  _CopyBitmap(*bitmap_, scratch);
  _Conv1to24(scratch, *bitmap_, MakeProgress());
  Update();
}

std::vector<TRGB> TImageBoxProc::CalcImagePalette(int32_t ncolors) {
  if (!bitmap_ || bitmap_->PixelFormat() != TPixelFormat::pf24bit || ncolors < 1) return {};
  std::vector<TRGB> palette(static_cast<size_t>(ncolors));
  TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(*bitmap_, palette.data(), 0, ncolors, -1));
  return palette;
}
