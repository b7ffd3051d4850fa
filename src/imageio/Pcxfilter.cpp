#include "Pcxfilter.h"

#include <algorithm>
#include <cstring>

#include "WriterColours.h"

namespace {

const char kBadPcx[] = "unrecognized PCX";
constexpr size_t kHeaderSize = 128;
constexpr size_t kPaletteSize = 768;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// Decodes one scan line (all its planes) of `n` bytes; a run that passes the
// end of the line is cut there. Throws when the data ends first.
void DecodeLine(const uint8_t*& p, const uint8_t* end, bool rle, uint8_t* out, size_t n) {
  if (n == 0) return;
  if (!rle) {
    if (size_t(end - p) < n) throw EInvalidGraphic(kBadPcx);
    std::memcpy(out, p, n);
    p += n;
    return;
  }
  size_t i = 0;
  while (i < n) {
    if (p >= end) throw EInvalidGraphic(kBadPcx);
    uint8_t b = *p++;
    if (b < 0xC0) {
      out[i++] = b;
      continue;
    }
    if (p >= end) throw EInvalidGraphic(kBadPcx);
    const size_t count = std::min<size_t>(b & 0x3F, n - i);
    std::memset(out + i, *p++, count);
    i += count;
  }
}

TRGB FromRgb(const uint8_t* p) { return CreateRGB(p[0], p[1], p[2]); }

}  // namespace

void ReadPcxStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress, int64_t size) {
  const int64_t start = stream.Position();
  size = std::min(size, stream.Size() - start);
  uint8_t hd[kHeaderSize];
  if (size < int64_t(kHeaderSize) || stream.Read(hd, kHeaderSize) != kHeaderSize) throw EInvalidGraphic(kBadPcx);
  const int bits = hd[3], planes = hd[65], encoding = hd[2];
  if (hd[0] != 10 || bits > 8 || (planes != 1 && planes != 3) || encoding > 1) throw EInvalidGraphic(kBadPcx);
  const int32_t width = int32_t(Le16(hd + 8)) - Le16(hd + 4) + 1;
  const int32_t height = int32_t(Le16(hd + 10)) - Le16(hd + 6) + 1;
  if (width <= 0 || height <= 0) throw EInvalidGraphic(kBadPcx);
  params.DpiX = Le16(hd + 12);
  params.DpiY = Le16(hd + 14);
  if (params.DpiX == 0 || params.DpiY == 0) {
    params.DpiX = gSystemDPIX;
    params.DpiY = gSystemDPIY;
  }
  const bool mono = bits == 1 && planes == 1;
  const uint64_t lineBytes = uint64_t(Le16(hd + 66)) * uint64_t(planes);
  CheckImageBudget(width, height, BitmapBytesFor(width, height, mono ? 1 : 24) + lineBytes, uint64_t(size));
  bitmap.SetSize(1, 1, mono ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  bitmap.SetSize(width, height, mono ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);

  std::vector<TRGB> palette256;
  if (planes == 1 && bits > 4) {
    // The marker byte before the palette is not checked.
    if (size < int64_t(kHeaderSize + kPaletteSize)) throw EInvalidGraphic(kBadPcx);
    uint8_t pal[kPaletteSize];
    stream.Seek(start + size - int64_t(kPaletteSize));
    if (stream.Read(pal, kPaletteSize) != kPaletteSize) throw EInvalidGraphic(kBadPcx);
    palette256.resize(256);
    for (int k = 0; k < 256; ++k) palette256[k] = FromRgb(pal + 3 * k);
    stream.Seek(start + int64_t(kHeaderSize));
  }
  const std::vector<uint8_t> data = stream.ReadUpTo(size - int64_t(kHeaderSize));

  params.BitsPerSample = bits;
  params.SamplesPerPixel = planes;
  params.Width = width;
  params.Height = height;
  params.PCX_Version = hd[1];
  params.FreeColorMap();
  TRGB header16[16];
  for (int k = 0; k < 16; ++k) header16[k] = FromRgb(hd + 16 + 3 * k);
  if (planes == 1 && bits == 8) {
    params.SetColorMap(palette256.data(), 256);
  } else if (planes == 1) {
    // The header holds 16 entries, whatever the depth claims.
    params.SetColorMap(header16, std::min(1 << bits, 16));
  }

  const size_t bpl = Le16(hd + 66);
  std::vector<uint8_t> line(bpl * size_t(planes));
  const uint8_t* p = data.data();
  const uint8_t* end = p + data.size();
  const bool rle = encoding == 1;
  // Set bits are white: a lighter colour 0 means the rows are inverted.
  const bool invert = mono && GreyLevel(header16[0]) > GreyLevel(header16[1]);
  progress.per = 100.0 / height;
  for (int32_t y = 0; y < height; ++y) {
    progress.Report(y);
    // Runs may pass from one plane into the next: only the scan line's end breaks them.
    DecodeLine(p, end, rle, line.data(), line.size());
    uint8_t* out = bitmap.ScanLine(y);
    TRGB* px = reinterpret_cast<TRGB*>(out);
    if (planes == 3) {
      const int32_t n = int32_t(std::min<size_t>(size_t(width), bpl));
      for (int32_t x = 0; x < n; ++x) px[x] = CreateRGB(line[x], line[bpl + x], line[2 * bpl + x]);
    } else if (bits == 8) {
      const int32_t n = int32_t(std::min<size_t>(size_t(width), bpl));
      for (int32_t x = 0; x < n; ++x) px[x] = palette256[line[x]];
    } else if (bits == 4) {
      const int32_t n = int32_t(std::min<size_t>(size_t(width), bpl * 2));
      for (int32_t x = 0; x < n; ++x) px[x] = header16[(x & 1) ? (line[x >> 1] & 0x0F) : (line[x >> 1] >> 4)];
    } else if (bits == 1) {
      const size_t n = std::min<size_t>((size_t(width) + 7) / 8, bpl);
      for (size_t k = 0; k < n; ++k) out[k] = invert ? uint8_t(~line[k]) : line[k];
    }
  }
  bitmap.Touch();
}

void ReadPcx(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TFileStream f(fileName, TFileMode::fmOpenRead);
  ReadPcxStream(f, bitmap, params, progress, f.Size());
}

// ---- writing ----

void PCXEncodeLine(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
  size_t i = 0;
  while (i < n) {
    const uint8_t b = src[i];
    size_t run = 1;
    while (i + run < n && run < 63 && src[i + run] == b) ++run;
    if (run > 1 || b >= 0xC0) {
      out.push_back(uint8_t(0xC0 | run));
      out.push_back(b);
    } else {
      out.push_back(b);
    }
    i += run;
  }
  if (n & 1) out.push_back(0);
}

namespace {

void PutLine(const uint8_t* src, size_t n, size_t bpl, bool rle, std::vector<uint8_t>& out) {
  if (rle) {
    PCXEncodeLine(src, n, out);
  } else {
    out.insert(out.end(), src, src + n);
    out.resize(out.size() + (bpl - n), 0);
  }
}

}  // namespace

void WritePcxStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  int depth;
  std::unique_ptr<TBitmap> twoColour;
  TRGB c0 = CreateRGB(0, 0, 0), c1 = CreateRGB(255, 255, 255);
  TBitmap expanded;
  TBitmap* src = &bitmap;
  if (params.BitsPerSample == 1) {
    depth = 1;
    if (bitmap.PixelFormat() != TPixelFormat::pf1bit) {
      twoColour = TwoColourBitmap(bitmap, c0, c1);
      if (twoColour) src = twoColour.get();
      else depth = 24;
    }
  } else {
    depth = params.BitsPerSample * params.SamplesPerPixel;
    // Depths the format has no single-plane layout for are written at 24 bits.
    if (depth != 4 && depth != 8) depth = 24;
  }
  if (depth != 1 && bitmap.PixelFormat() == TPixelFormat::pf1bit) {
    TProgressRec quiet;
    Expand1To24(bitmap, expanded, quiet);
    src = &expanded;
  }

  size_t n;  // data bytes per line and plane before rounding
  int bitsPerPlane = 8, planes = 1;
  switch (depth) {
    case 1: n = (size_t(w) + 7) / 8; bitsPerPlane = 1; break;
    case 4: n = (size_t(w) + 1) / 2; bitsPerPlane = 4; break;
    case 8: n = size_t(w); break;
    default: n = size_t(w); planes = 3; break;
  }
  const size_t bpl = (n + 1) & ~size_t(1);
  const bool rle = params.PCX_Compression != ioPCX_UNCOMPRESSED;

  std::unique_ptr<TPaletteIndexer> indexer;
  if (depth == 4 || depth == 8) {
    indexer = std::make_unique<TPaletteIndexer>(*src, 1 << depth);
    params.SetColorMap(indexer->Palette().data(), 1 << depth);
  }

  uint8_t hd[kHeaderSize] = {};
  hd[0] = 10;
  hd[1] = uint8_t(params.PCX_Version);
  hd[2] = rle ? 1 : 0;
  hd[3] = uint8_t(bitsPerPlane);
  Put16(hd + 8, uint32_t(w - 1));
  Put16(hd + 10, uint32_t(h - 1));
  Put16(hd + 12, uint32_t(params.DpiX));
  Put16(hd + 14, uint32_t(params.DpiY));
  const auto putHeaderColour = [&](int k, const TRGB& c) {
    hd[16 + 3 * k] = c.r;
    hd[17 + 3 * k] = c.g;
    hd[18 + 3 * k] = c.b;
  };
  if (depth == 1) {
    putHeaderColour(0, c0);
    putHeaderColour(1, c1);
    params.ColorMap = {c0, c1};
    params.ColorMapCount = 2;
  } else if (depth == 4) {
    for (int k = 0; k < 16; ++k) putHeaderColour(k, indexer->Palette()[k]);
  }
  hd[65] = uint8_t(planes);
  Put16(hd + 66, uint32_t(bpl));
  Put16(hd + 68, depth == 24 ? 0 : 1);
  stream.Write(hd, kHeaderSize);

  progress.per = 100.0 / h;
  std::vector<uint8_t> raw(n * size_t(planes));
  std::vector<uint8_t> out;
  out.reserve(bpl * size_t(planes) * 2 + 4);
  for (int32_t y = 0; y < h; ++y) {
    progress.Report(y);
    out.clear();
    const uint8_t* row = src->ScanLine(y);
    const TRGB* px = reinterpret_cast<const TRGB*>(row);
    switch (depth) {
      case 1: PutLine(row, n, bpl, rle, out); break;
      case 4:
        std::fill(raw.begin(), raw.end(), 0);
        for (int32_t x = 0; x < w; ++x) {
          const uint8_t i = indexer->Index(px[x]);
          raw[x >> 1] |= (x & 1) ? i : uint8_t(i << 4);
        }
        PutLine(raw.data(), n, bpl, rle, out);
        break;
      case 8:
        for (int32_t x = 0; x < w; ++x) raw[x] = indexer->Index(px[x]);
        PutLine(raw.data(), n, bpl, rle, out);
        break;
      default:
        for (int32_t x = 0; x < w; ++x) {
          raw[x] = px[x].r;
          raw[n + x] = px[x].g;
          raw[2 * n + x] = px[x].b;
        }
        for (int k = 0; k < 3; ++k) PutLine(raw.data() + n * size_t(k), n, bpl, rle, out);
        break;
    }
    stream.Write(out.data(), out.size());
  }
  if (depth == 8) {
    uint8_t pal[1 + kPaletteSize];
    pal[0] = 12;
    for (int k = 0; k < 256; ++k) {
      const TRGB& c = indexer->Palette()[k];
      pal[1 + 3 * k] = c.r;
      pal[2 + 3 * k] = c.g;
      pal[3 + 3 * k] = c.b;
    }
    stream.Write(pal, sizeof pal);
  }
}

void WritePcx(const std::string& fileName, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TSafeFileWriter w(fileName);
  WritePcxStream(w.Stream(), bitmap, params, progress);
  w.Commit();
}
