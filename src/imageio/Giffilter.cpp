#include "Giffilter.h"

#include <cstring>

#include "GifBlocks.h"
#include "GifImageData.h"
#include "Giflzw.h"

namespace {

// Index buffer into the bitmap. A 1-bit image shows its lighter colour white
// whichever index holds it.
void IndicesToBitmap(const std::vector<uint8_t>& idx, int32_t w, int32_t h, int bitsPerSample,
                     const TGifPalette& palette, TBitmap& bitmap) {
  const size_t width = size_t(w);
  if (bitsPerSample == 1) {
    const uint8_t invert = GreyLevel(palette[0]) > GreyLevel(palette[1]) ? 0xFF : 0x00;
    for (int32_t y = 0; y < h; ++y) {
      const uint8_t* src = idx.data() + size_t(y) * width;
      uint8_t* dst = bitmap.ScanLine(y);
      size_t x = 0;
      for (; x + 8 <= width; x += 8, src += 8) {
        uint8_t v = 0;
        for (int k = 0; k < 8; ++k) v = uint8_t((v << 1) | (src[k] != 0));
        *dst++ = v ^ invert;
      }
      if (x < width) {
        uint8_t v = 0;
        const size_t rest = width - x;
        for (size_t k = 0; k < rest; ++k) v = uint8_t((v << 1) | (src[k] != 0));
        v = uint8_t(v << (8 - rest));
        *dst = uint8_t((v ^ invert) & (0xFF << (8 - rest)));
      }
    }
    return;
  }
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* src = idx.data() + size_t(y) * width;
    TRGB* dst = reinterpret_cast<TRGB*>(bitmap.ScanLine(y));
    for (size_t x = 0; x < width; ++x) dst[x] = palette[src[x]];
  }
}

struct TGifControl {
  uint8_t packed = 0;
  uint16_t delay = 0;
  uint8_t transparent = 0;
};

void ReadControl(const uint8_t* d, size_t n, const TGifBlock& b, TGifControl& gce) {
  const size_t p = b.subBlocks;
  if (p >= n || d[p] < 4 || n - p < 5) return;
  gce.packed = d[p + 1];
  gce.delay = uint16_t(d[p + 2] | (d[p + 3] << 8));
  gce.transparent = d[p + 4];
}

void DecodeSelected(TMemoryStream& mem, const TGifHeader& h, const TGifBlock& b, const TGifControl& gce,
                    TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  const uint8_t* d = mem.Data().data();
  TGifPalette palette = h.globalTable;
  if (b.hasLocalTable()) ReadGifColorTable(d + b.start + 10, b.localEntries(), palette);
  params.GIF_TranspColor = palette[gce.transparent];
  params.GIF_XPos = b.left;
  params.GIF_YPos = b.top;
  params.Width = b.width;
  params.Height = b.height;
  params.GIF_DelayTime = gce.delay;
  params.GIF_FlagTranspColor = (gce.packed & 1) != 0;
  params.GIF_Interlaced = b.interlaced();
  if (!params.GIF_LZWDecompress) throw EInvalidGraphic("LZW decompressor not found");

  const int bitsPerSample = ((b.hasLocalTable() ? b.packed : h.packed) & 7) + 1;
  const uint64_t count = uint64_t(b.width) * b.height;
  if (count > TBitmap::kMaxPixelBytes)
    throw EInvalidGraphic("Image too large (" + std::to_string(b.width) + " x " + std::to_string(b.height) + ")");
  // The index buffer and the bitmap together, against the file's budget.
  CheckImageBudget(b.width, b.height, count + BitmapBytesFor(b.width, b.height, bitsPerSample == 1 ? 1 : 24),
                   mem.Data().size());
  bitmap.SetSize(b.width, b.height, bitsPerSample == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);

  progress.ReportPercent(30);
  std::vector<uint8_t> idx(size_t(count), 0);
  mem.Seek(int64_t(b.codeSizePos));
  try {
    params.GIF_LZWDecompress(mem, b.width, b.height, b.interlaced(), idx.data());
  } catch (const EInvalidGraphic&) {
    IndicesToBitmap(idx, b.width, b.height, bitsPerSample, palette, bitmap);  // show what was decoded
    throw;
  }
  progress.ReportPercent(70);
  params.BitsPerSample = bitsPerSample;
  params.SetColorMap(palette.data(), 1 << bitsPerSample);
  IndicesToBitmap(idx, b.width, b.height, bitsPerSample, palette, bitmap);
  bitmap.Touch();
}

// Reads the whole of `mem`; `consumed` gets the bytes up to and including
// the trailer.
int32_t ReadGifMemory(TMemoryStream& mem, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress,
                      size_t& consumed) {
  progress.ReportPercent(0);
  const uint8_t* d = mem.Data().data();
  const size_t n = mem.Data().size();
  TGifHeader h;
  if (!ParseGifHeader(d, n, h)) throw EInvalidGraphic("unrecognized GIF");
  params.GIF_Version = h.version;
  params.GIF_WinWidth = h.width;
  params.GIF_WinHeight = h.height;
  params.GIF_Ratio = h.aspect;
  params.DpiX = gSystemDPIX;
  params.DpiY = gSystemDPIY;
  params.SamplesPerPixel = 1;
  if (h.hasGlobalTable && !h.tableCut) params.GIF_Background = h.globalTable[h.background];

  TGifControl gce;
  int32_t counter = 0;
  size_t pos = h.blocksStart;
  TGifBlock b;
  while (NextGifBlock(d, n, pos, b)) {
    if (b.kind == TGifBlockKind::Extension) {
      if (b.label == kGifControlLabel && counter == params.GIF_ImageIndex) ReadControl(d, n, b, gce);
      continue;
    }
    if (counter == params.GIF_ImageIndex) {
      DecodeSelected(mem, h, b, gce, bitmap, params, progress);
    }
    ++counter;
  }
  consumed = pos < n ? pos + 1 : n;
  progress.ReportPercent(100);
  return counter;
}

}  // namespace

int32_t ReadGifStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  const int64_t start = stream.Position();
  TMemoryStream mem(stream.ReadUpTo(stream.Remaining()));
  size_t consumed = 0;
  const int32_t images = ReadGifMemory(mem, bitmap, params, progress, consumed);
  stream.Seek(start + int64_t(consumed));
  return images;
}

int32_t ReadGif(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TMemoryStream mem(ReadWholeFile(fileName));
  size_t consumed = 0;
  return ReadGifMemory(mem, bitmap, params, progress, consumed);
}

// ---- writing ----

namespace {

void AppendVersion(std::vector<uint8_t>& out, const std::string& version) {
  static const char kDefault[] = "GIF89a";
  for (size_t i = 0; i < 6; ++i) out.push_back(uint8_t(i < version.size() ? version[i] : kDefault[i]));
}

}  // namespace

void WriteGifStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  progress.ReportPercent(0);
  // Checked before anything is written, so no half file is left.
  if (!params.GIF_LZWCompress) throw EInvalidGraphic("LZW compressor not found");
  const TGifImageData im = PrepareGifImage(bitmap, params, progress);
  progress.ReportPercent(30);

  std::vector<uint8_t> head;
  AppendVersion(head, params.GIF_Version);
  AppendU16LE(head, uint32_t(im.width));
  AppendU16LE(head, uint32_t(im.height));
  const uint8_t bits = uint8_t(im.depth - 1);
  head.push_back(uint8_t(0x80 | bits << 4 | bits));
  head.push_back(im.IndexOf(params.GIF_Background));
  head.push_back(0);
  AppendGifColorTable(head, im.table.data(), int(im.table.size()));
  AppendGifControl(head, im, params);
  AppendGifDescriptor(head, im, params, false);
  stream.WriteBuffer(head.data(), head.size());

  params.GIF_LZWCompress(stream, im.width, im.height, params.GIF_Interlaced, im.indices.data(), im.depth);
  progress.ReportPercent(70);
  stream.WriteU8(kGifTrailer);
  progress.ReportPercent(100);
}

void WriteGif(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TSafeFileWriter w(fileName);
  WriteGifStream(w.Stream(), bitmap, params, progress);
  w.Commit();
}
