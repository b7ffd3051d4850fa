#include "GifImageData.h"

#include <limits>

#include "GifBlocks.h"
#include "imaging/Imageboxproc.h"

namespace {

void IndicesFrom1bit(const TBitmap& src, std::vector<uint8_t>& idx) {
  const size_t w = size_t(src.Width());
  for (int32_t y = 0; y < src.Height(); ++y) {
    const uint8_t* row = src.ScanLine(y);
    uint8_t* out = idx.data() + size_t(y) * w;
    for (size_t x = 0; x < w; ++x) out[x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
}

void IndicesFromQuantizer(const TBitmap& src, const TNeurQuantizer* q, std::vector<uint8_t>& idx) {
  const size_t w = size_t(src.Width());
  // Same answers as NQ_FindIndex, cached per cell of the colour cube.
  TNeurIndexMap map(*q);
  for (int32_t y = 0; y < src.Height(); ++y) {
    const TRGB* row = reinterpret_cast<const TRGB*>(src.ScanLine(y));
    uint8_t* out = idx.data() + size_t(y) * w;
    for (size_t x = 0; x < w; ++x) out[x] = uint8_t(map.Index(row[x]));
  }
}

}  // namespace

int _GetSimilColor(const TRGB* table, int count, const TRGB& c) {
  int best = 0;
  int bestDist = std::numeric_limits<int>::max();
  for (int i = 0; i < count; ++i) {
    const int db = table[i].b - c.b, dg = table[i].g - c.g, dr = table[i].r - c.r;
    const int d = db * db + dg * dg + dr * dr;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return best;
}

uint8_t TGifImageData::IndexOf(const TRGB& c) const {
  if (quantizer) return uint8_t(NQ_FindIndex(quantizer.get(), PackRGB(c)));
  return uint8_t(_GetSimilColor(table.data(), int(table.size()), c));
}

TGifImageData PrepareGifImage(const TBitmap& bitmap, const TIOParamsVals& params, const TProgressRec& progress) {
  if (bitmap.Width() > 0xFFFF || bitmap.Height() > 0xFFFF)
    throw EInvalidGraphic("Image too large for GIF (" + std::to_string(bitmap.Width()) + " x " +
                          std::to_string(bitmap.Height()) + ")");
  TGifImageData im;
  im.width = bitmap.Width();
  im.height = bitmap.Height();
  const TBitmap* oneBit = nullptr;
  const TBitmap* colour = nullptr;
  std::unique_ptr<TBitmap> reduced;
  TBitmap expanded;
  if (params.BitsPerSample == 1) {
    if (bitmap.PixelFormat() == TPixelFormat::pf1bit) {
      oneBit = &bitmap;
    } else {
      TRGB c0, c1;
      reduced = _ConvertTo1bit(bitmap, c0, c1);
      if (reduced) oneBit = reduced.get();
      else colour = &bitmap;
    }
    im.depth = oneBit ? 1 : 8;
  } else {
    // Deeper tables than 256 entries do not exist in GIF; 8 also stands in
    // for a depth that makes no sense.
    im.depth = params.BitsPerSample >= 2 && params.BitsPerSample <= 8 ? params.BitsPerSample : 8;
    if (bitmap.PixelFormat() == TPixelFormat::pf1bit) {
      _Conv1to24(bitmap, expanded, progress);
      colour = &expanded;
    } else {
      colour = &bitmap;
    }
  }

  const int entries = 1 << im.depth;
  im.table.assign(size_t(entries), TRGB{});
  im.indices.assign(size_t(im.width) * size_t(im.height), 0);
  if (oneBit) {
    im.table[0] = CreateRGB(0, 0, 0);
    im.table[1] = CreateRGB(255, 255, 255);
    IndicesFrom1bit(*oneBit, im.indices);
  } else if (!colour->Empty()) {
    im.quantizer.reset(NQ_CreateNeurQuantizer(*colour, im.table.data(), 0, entries, -1));
    IndicesFromQuantizer(*colour, im.quantizer.get(), im.indices);
  }
  return im;
}

void AppendGifControl(std::vector<uint8_t>& out, const TGifImageData& im, const TIOParamsVals& params) {
  out.push_back(kGifExtension);
  out.push_back(kGifControlLabel);
  out.push_back(4);
  out.push_back(uint8_t((params.GIF_FlagTranspColor ? 1 : 0) | 8));
  AppendU16LE(out, uint32_t(params.GIF_DelayTime));
  out.push_back(im.IndexOf(params.GIF_TranspColor));
  out.push_back(0);
}

void AppendGifDescriptor(std::vector<uint8_t>& out, const TGifImageData& im, const TIOParamsVals& params,
                         bool localTable) {
  out.push_back(kGifImage);
  AppendU16LE(out, uint32_t(params.GIF_XPos));
  AppendU16LE(out, uint32_t(params.GIF_YPos));
  AppendU16LE(out, uint32_t(im.width));
  AppendU16LE(out, uint32_t(im.height));
  uint8_t packed = params.GIF_Interlaced ? 0x40 : 0;
  if (localTable) packed |= uint8_t(0x80 | (im.depth - 1));
  out.push_back(packed);
  if (localTable) AppendGifColorTable(out, im.table.data(), int(im.table.size()));
}
