#include "Bmpfilt.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "WriterColours.h"

namespace {

const char kBadBmp[] = "unrecognized BMP";

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// Pixels per metre to dots per inch, nearest; 0 means "not given".
int32_t DpiFromPpm(int32_t ppm, int32_t fallback) {
  const int32_t dpi = int32_t(std::nearbyint(double(ppm) / 100.0 * 2.54));
  return dpi == 0 ? fallback : dpi;
}

struct TBmpInfo {
  int32_t width = 0;
  int32_t height = 0;  // as stored: negative for top-down rows
  int bits = 0;
  uint32_t compression = 0;
  uint32_t dataSize = 0;
};

// Palette lookup that never leaves its 256 entries: indices past the file's
// table give black.
struct TLookup {
  TRGB c[256] = {};
  explicit TLookup(const std::vector<TRGB>& map) {
    std::copy_n(map.begin(), std::min<size_t>(map.size(), 256), c);
  }
};

// Row `fileRow` counted from the first row stored in the file.
inline int32_t TargetRow(int32_t fileRow, int32_t height, bool topDown) {
  return topDown ? fileRow : height - 1 - fileRow;
}

void Invert(uint8_t* p, size_t n) {
  for (size_t k = 0; k < n; ++k) p[k] = uint8_t(~p[k]);
}

void ReadUncompressed(TStream& stream, TBitmap& bitmap, const TBmpInfo& info, bool topDown, bool invert,
                      const TLookup& lut, TProgressRec& progress) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  const size_t stride = size_t(TBitmap::RowBytesFor(w, info.bits));
  // 1 and 24 bits: file rows have the bitmap's own layout, read in place.
  if ((info.bits == 24 || info.bits == 1) && !topDown) {
    const int32_t chunk = 64;
    for (int32_t r = 0; r < h; r += chunk) {
      const int32_t n = std::min(chunk, h - r);
      const size_t want = stride * size_t(n);
      const size_t got = stream.Read(bitmap.Bits() + stride * size_t(r), want);
      if (invert) Invert(bitmap.Bits() + stride * size_t(r), got);
      for (int32_t i = 1; i <= n; ++i) progress.Report(r + i);
      if (got < want) return;
    }
    return;
  }
  std::vector<uint8_t> row(stride);
  for (int32_t r = 0; r < h; ++r) {
    const size_t got = stream.Read(row.data(), stride);
    if (got < stride) std::fill(row.begin() + got, row.end(), 0);
    uint8_t* out = bitmap.ScanLine(TargetRow(r, h, topDown));
    TRGB* px = reinterpret_cast<TRGB*>(out);
    // A short last row keeps what it decoded; the rest stays white.
    const int32_t wn = got < stride ? int32_t(std::min<uint64_t>(w, uint64_t(got) * 8 / info.bits)) : w;
    switch (info.bits) {
      case 1:
        if (invert) Invert(row.data(), got);
        std::memcpy(out, row.data(), std::min(got, bitmap.RowBytes()));
        break;
      case 4:
        for (int32_t x = 0; x < wn; ++x) px[x] = lut.c[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)];
        break;
      case 8:
        for (int32_t x = 0; x < wn; ++x) px[x] = lut.c[row[x]];
        break;
      case 16:
        for (int32_t x = 0; x < wn; ++x) {
          const uint16_t v = Le16(&row[2 * size_t(x)]);
          px[x] = CreateRGB(uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3));
        }
        break;
      case 24: std::memcpy(out, row.data(), std::min(got, size_t(w) * 3)); break;
      case 32:
        for (int32_t x = 0; x < wn; ++x) {
          const uint8_t* s = &row[4 * size_t(x)];
          px[x] = CreateRGB(s[2], s[1], s[0]);
        }
        break;
    }
    progress.Report(r + 1);
    if (got < stride) return;
  }
}

// RLE8 / RLE4. Runs and deltas that leave the row or the bitmap are cut off
// there; pixels never reached stay white.
void ReadRle(const std::vector<uint8_t>& data, TBitmap& bitmap, bool rle4, const TLookup& lut,
             TProgressRec& progress) {
  const int32_t w = bitmap.Width(), h = bitmap.Height();
  int64_t x = 0;
  int32_t r = 0;
  TRGB* row = reinterpret_cast<TRGB*>(bitmap.ScanLine(h - 1));
  const auto put = [&](uint8_t index) {
    if (x < w) row[x] = lut.c[index];
    ++x;
  };
  const auto moveRows = [&](int64_t dy) -> bool {
    r = int32_t(std::min<int64_t>(int64_t(r) + dy, h));
    if (r >= h) return false;
    row = reinterpret_cast<TRGB*>(bitmap.ScanLine(h - 1 - r));
    return true;
  };
  size_t i = 0;
  const size_t n = data.size();
  while (i + 1 < n) {
    const uint8_t count = data[i], value = data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count && x < w; ++k) put(rle4 ? ((k & 1) ? (value & 0x0F) : (value >> 4)) : value);
      continue;
    }
    if (value == 0) {  // end of line
      x = 0;
      progress.Report(r + 1);
      if (!moveRows(1)) return;
    } else if (value == 1) {  // end of bitmap
      return;
    } else if (value == 2) {  // delta
      if (i + 1 >= n) return;
      x += data[i];
      const uint8_t dy = data[i + 1];
      i += 2;
      if (dy && !moveRows(dy)) return;
    } else {  // literal
      const size_t bytes = rle4 ? (size_t(value) + 1) / 2 : value;
      const size_t avail = std::min(bytes, n - i);
      for (size_t k = 0; k < size_t(value) && x < w; ++k) {
        const size_t b = rle4 ? k / 2 : k;
        if (b >= avail) break;
        put(rle4 ? ((k & 1) ? (data[i + b] & 0x0F) : (data[i + b] >> 4)) : data[i + b]);
      }
      i += bytes + (bytes & 1);
    }
  }
}

}  // namespace

void BMPReadStream(TStream& stream, TBitmap& bitmap, int64_t size, TIOParamsVals& params, TProgressRec& progress) {
  const int64_t start = stream.Position();
  uint8_t fh[14];
  if (stream.Read(fh, sizeof fh) != sizeof fh || fh[0] != 'B' || fh[1] != 'M') throw EInvalidGraphic(kBadBmp);
  const int32_t fileSize = int32_t(Le32(fh + 2));
  const uint32_t offset = Le32(fh + 10);
  if (size < 1 && fileSize > 0) size = fileSize;

  uint8_t hs[4];
  if (stream.Read(hs, 4) != 4) throw EInvalidGraphic(kBadBmp);
  const uint32_t headerSize = Le32(hs);
  stream.Seek(stream.Position() - 4);
  params.FreeColorMap();

  TBmpInfo info;
  bool os2 = false;  // an OS/2 2.x header: compression 3 is Huffman 1D there, not bit fields
  if (headerSize == 12) {
    uint8_t ch[12];
    if (stream.Read(ch, 12) != 12) throw EInvalidGraphic(kBadBmp);
    params.BMP_Version = ioBMP_BMOS2V1;
    info.width = Le16(ch + 4);
    info.height = Le16(ch + 6);
    info.bits = Le16(ch + 10);
    params.DpiX = gSystemDPIX;
    params.DpiY = gSystemDPIY;
    if (info.bits <= 8) {
      const int32_t count = 1 << info.bits;
      // A table cut short reads as black: the image keeps what the file holds.
      std::vector<uint8_t> table(size_t(count) * 3, 0);
      stream.Read(table.data(), table.size());
      params.SetColorMap(reinterpret_cast<const TRGB*>(table.data()), count);
    }
  } else {
    // The OS/2 2.x header may stop after any of its fields from the depth on
    // (16 bytes or more); the fields it leaves out read as 0. Shorter headers
    // cannot describe an image.
    if (headerSize < 16) throw EInvalidGraphic(kBadBmp);
    uint8_t ih[64] = {};
    const size_t take = std::min<uint32_t>(64, headerSize);
    if (stream.Read(ih, take) != take) throw EInvalidGraphic(kBadBmp);
    if (take < 40) std::fill(ih + (take & ~size_t(3)), ih + 40, 0);  // a field cut by the header's end
    stream.Seek(stream.Position() + int64_t(headerSize - take));
    os2 = headerSize < 40 || headerSize == 64;
    params.BMP_Version = os2 ? ioBMP_BMOS2V2 : (headerSize == 40 ? ioBMP_BM3 : ioBMP_BM);
    info.width = int32_t(Le32(ih + 4));
    info.height = int32_t(Le32(ih + 8));
    info.bits = Le16(ih + 14);
    info.compression = Le32(ih + 16);
    info.dataSize = Le32(ih + 20);
    params.DpiX = DpiFromPpm(int32_t(Le32(ih + 24)), gSystemDPIX);
    params.DpiY = DpiFromPpm(int32_t(Le32(ih + 28)), gSystemDPIY);
    uint32_t count = Le32(ih + 32);
    if (count == 0 && info.bits <= 8) count = 1u << info.bits;
    // Tables past 256 entries describe no image this reader can show.
    if (count > 256) throw EInvalidGraphic(kBadBmp);
    if (count > 0) {
      std::vector<uint8_t> table(size_t(count) * 4, 0);
      stream.Read(table.data(), table.size());
      std::vector<TRGB> map(count);
      for (uint32_t k = 0; k < count; ++k) map[k] = CreateRGB(table[4 * k + 2], table[4 * k + 1], table[4 * k]);
      params.SetColorMap(map.data(), int32_t(count));
    }
    if (info.compression == 3 && !os2) {
      uint8_t masks[12];
      stream.Read(masks, sizeof masks);
    }
  }
  params.BMP_Compression = (info.compression == 1 || info.compression == 2) ? ioBMP_RLE : ioBMP_UNCOMPRESSED;

  // Top-down rows (negative height) are read for uncompressed data only:
  // run-length data has no top-down form.
  const bool topDown = info.height < 0;
  if (info.width <= 0 || info.height == 0 || info.height == INT32_MIN) throw EInvalidGraphic(kBadBmp);
  if (topDown && (info.compression == 1 || info.compression == 2)) throw EInvalidGraphic(kBadBmp);
  params.Width = info.width;
  params.Height = topDown ? -info.height : info.height;

  if (offset > 0) stream.Seek(start + int64_t(offset));
  int64_t dataLength = size > 0 ? start + size - stream.Position() : int64_t(info.dataSize);
  dataLength = std::clamp<int64_t>(dataLength, 0, std::max<int64_t>(0, stream.Remaining()));

  const int64_t fileBytes = size > 0 ? size : stream.Size() - start;
  CheckImageBudget(params.Width, params.Height,
                   BitmapBytesFor(params.Width, params.Height, info.bits == 1 ? 1 : 24) +
                       TBitmap::RowBytesFor(params.Width, std::clamp(info.bits, 1, 32)),
                   uint64_t(std::max<int64_t>(fileBytes, 0)));
  bitmap.SetSize(1, 1, info.bits == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  bitmap.SetSize(params.Width, params.Height, info.bits == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  progress.per = 100.0 / params.Height;

  const TLookup lut(params.ColorMap);
  const bool none = info.compression == 0 || (info.compression == 3 && !os2);
  switch (info.bits) {
    case 1: params.BitsPerSample = 1; params.SamplesPerPixel = 1; break;
    case 4: params.BitsPerSample = 4; params.SamplesPerPixel = 1; break;
    case 8: params.BitsPerSample = 8; params.SamplesPerPixel = 1; break;
    case 16: params.BitsPerSample = 5; params.SamplesPerPixel = 3; break;
    case 24: case 32: params.BitsPerSample = 8; params.SamplesPerPixel = 3; break;
    default: return;  // unsupported depth: a white image, no error
  }
  if (none) {
    // Set bits are white: rows of a table that puts the lighter colour first
    // are inverted so the lighter colour stays white.
    const bool invert = info.bits == 1 && params.ColorMapCount >= 2 &&
                        GreyLevel(params.ColorMap[0]) > GreyLevel(params.ColorMap[1]);
    ReadUncompressed(stream, bitmap, info, topDown, invert, lut, progress);
  } else if ((info.bits == 8 && info.compression == 1) || (info.bits == 4 && info.compression == 2)) {
    ReadRle(stream.ReadUpTo(dataLength), bitmap, info.bits == 4, lut, progress);
  }
  bitmap.Touch();
}


// ---- run-length coding of one row ----

namespace {

// A literal stretch of n indices: short ones as runs of one, longer ones as
// an absolute-mode block padded to an even byte count.
void RleLiteral(const uint8_t* p, int32_t n, bool rle4, std::vector<uint8_t>& out) {
  if (n <= 0) return;
  if (n == 1) {
    out.push_back(1);
    out.push_back(rle4 ? uint8_t(p[0] << 4) : p[0]);
    return;
  }
  if (n == 2) {
    if (rle4) {
      out.push_back(2);
      out.push_back(uint8_t((p[0] << 4) | p[1]));
    } else {
      out.insert(out.end(), {1, p[0], 1, p[1]});
    }
    return;
  }
  out.push_back(0);
  out.push_back(uint8_t(n));
  size_t bytes;
  if (rle4) {
    bytes = size_t(n + 1) / 2;
    for (int32_t k = 0; k < n; k += 2) out.push_back(uint8_t((p[k] << 4) | (k + 1 < n ? p[k + 1] : 0)));
  } else {
    bytes = size_t(n);
    out.insert(out.end(), p, p + n);
  }
  if (bytes & 1) out.push_back(0);
}

}  // namespace

void BMPEncodeRleRow(const uint8_t* row, int32_t n, bool rle4, std::vector<uint8_t>& out) {
  int32_t pos = 0, lit = 0;
  while (pos < n) {
    if (pos - lit > 255) {
      RleLiteral(row + lit, 255, rle4, out);
      lit += 255;
    }
    if (pos == n - 1 || row[pos] != row[pos + 1]) {
      ++pos;
      continue;
    }
    RleLiteral(row + lit, pos - lit, rle4, out);
    int32_t run = 1;
    while (pos + run < n && run < 255 && row[pos + run] == row[pos]) ++run;
    out.push_back(uint8_t(run));
    out.push_back(rle4 ? uint8_t((row[pos] << 4) | row[pos]) : row[pos]);
    pos += run;
    lit = pos;
  }
  for (; n - lit > 255; lit += 255) RleLiteral(row + lit, 255, rle4, out);
  RleLiteral(row + lit, n - lit, rle4, out);
  out.push_back(0);
  out.push_back(0);
}

// ---- writing ----

void BMPWriteStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  const int64_t start = stream.Position();
  int depth = (params.BitsPerSample == 1 || params.BitsPerSample == 4) ? params.BitsPerSample
                                                                         : (params.SamplesPerPixel == 1 ? 8 : 24);
  const int32_t w = bitmap.Width(), h = bitmap.Height();

  // Depth 1 from a 24-bit image needs exactly two colours; otherwise the
  // image goes out at 24 bits, and the header says so.
  std::unique_ptr<TBitmap> twoColour;
  TRGB c0 = CreateRGB(0, 0, 0), c1 = CreateRGB(255, 255, 255);
  if (depth == 1 && bitmap.PixelFormat() == TPixelFormat::pf24bit) {
    twoColour = TwoColourBitmap(bitmap, c0, c1);
    if (!twoColour) depth = 24;
  }

  const bool core = params.BMP_Version == ioBMP_BMOS2V1;
  const bool rle = !core && params.BMP_Compression == ioBMP_RLE && (depth == 4 || depth == 8);
  uint8_t fileHeader[14] = {'B', 'M'};
  stream.Write(fileHeader, sizeof fileHeader);
  uint8_t header[64] = {};
  size_t headerSize;
  if (core) {
    headerSize = 12;
    Put32(header, 12);
    Put16(header + 4, uint32_t(w));
    Put16(header + 6, uint32_t(h));
    Put16(header + 8, 1);
  } else {
    headerSize = params.BMP_Version == ioBMP_BMOS2V2 ? 64 : 40;
    Put32(header, uint32_t(headerSize));
    Put32(header + 4, uint32_t(w));
    Put32(header + 8, uint32_t(h));
    Put16(header + 12, 1);
    Put32(header + 16, rle ? (depth == 4 ? 2 : 1) : 0);
    Put32(header + 24, uint32_t(int32_t(std::nearbyint(params.DpiX / 2.54 * 100))));
    Put32(header + 28, uint32_t(int32_t(std::nearbyint(params.DpiY / 2.54 * 100))));
    Put32(header + 32, depth <= 8 ? 1u << depth : 0);
    Put32(header + 36, 1u << depth);
  }
  const int64_t headerPos = stream.Position();
  stream.Write(header, headerSize);

  progress.per = 100.0 / h;
  const size_t stride = size_t(TBitmap::RowBytesFor(w, depth));
  std::vector<uint8_t> out;
  out.reserve(stride * 2 + 4);
  int64_t dataPos;

  if (depth == 4 || depth == 8) {
    TBitmap expanded;
    TBitmap* src = &bitmap;
    if (bitmap.PixelFormat() == TPixelFormat::pf1bit) {
      TProgressRec quiet;
      Expand1To24(bitmap, expanded, quiet);
      src = &expanded;
    }
    TPaletteIndexer indexer(*src, 1 << depth);
    params.SetColorMap(indexer.Palette().data(), 1 << depth);
    std::vector<uint8_t> table;
    for (const TRGB& c : indexer.Palette()) {
      table.insert(table.end(), {c.b, c.g, c.r});
      if (!core) table.push_back(0);
    }
    stream.Write(table.data(), table.size());
    dataPos = stream.Position();
    std::vector<uint8_t> idx(static_cast<size_t>(w));
    for (int32_t y = h - 1; y >= 0; --y) {
      const TRGB* px = reinterpret_cast<const TRGB*>(src->ScanLine(y));
      for (int32_t x = 0; x < w; ++x) idx[x] = indexer.Index(px[x]);
      out.clear();
      if (rle) {
        BMPEncodeRleRow(idx.data(), w, depth == 4, out);
      } else if (depth == 8) {
        out.assign(idx.begin(), idx.end());
        out.resize(stride, 0);
      } else {
        out.assign(stride, 0);
        for (int32_t x = 0; x < w; ++x) out[x >> 1] |= (x & 1) ? idx[x] : uint8_t(idx[x] << 4);
      }
      stream.Write(out.data(), out.size());
      progress.Report(h - y);
    }
    if (rle) {
      const uint8_t eob[2] = {0, 1};
      stream.Write(eob, 2);
    }
  } else if (depth == 1) {
    params.ColorMapCount = 2;
    params.ColorMap = {c0, c1};
    const uint8_t table[8] = {c0.b, c0.g, c0.r, 0, c1.b, c1.g, c1.r, 0};
    stream.Write(table, core ? 3 : 4);
    stream.Write(table + 4, core ? 3 : 4);
    dataPos = stream.Position();
    const TBitmap& src = twoColour ? *twoColour : bitmap;
    // Same row layout as the file: write the block as it lies in memory.
    stream.Write(src.Bits(), stride * size_t(h));
    for (int32_t r = 1; r <= h; ++r) progress.Report(r);
  } else {
    dataPos = stream.Position();
    if (bitmap.PixelFormat() == TPixelFormat::pf24bit) {
      stream.Write(bitmap.Bits(), stride * size_t(h));
      for (int32_t r = 1; r <= h; ++r) progress.Report(r);
    } else {
      TBitmap expanded;
      TProgressRec quiet;
      Expand1To24(bitmap, expanded, quiet);
      stream.Write(expanded.Bits(), stride * size_t(h));
      for (int32_t r = 1; r <= h; ++r) progress.Report(r);
    }
  }

  const int64_t end = stream.Position();
  Put32(fileHeader + 2, uint32_t(end - start));
  Put32(fileHeader + 10, uint32_t(dataPos - start));
  stream.Seek(start);
  stream.Write(fileHeader, sizeof fileHeader);
  if (core) {
    Put16(header + 10, uint32_t(depth));
  } else {
    Put32(header + 20, uint32_t(end - dataPos));
    Put16(header + 14, uint32_t(depth));
  }
  stream.Seek(headerPos);
  stream.Write(header, headerSize);
  stream.Seek(end);
}
