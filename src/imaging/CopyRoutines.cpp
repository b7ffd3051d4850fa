#include "CopyRoutines.h"

#include <algorithm>
#include <cstring>

void _CopyBitmap(const TBitmap& src, TBitmap& dst) {
  if (&src == &dst) return;
  dst.SetSize(1, 1, src.PixelFormat());
  if (src.Empty()) return;
  dst.SetSize(src.Width(), src.Height(), src.PixelFormat());
  std::memcpy(dst.Bits(), src.Bits(), src.BitsSize());
}

void _CopyBits(uint8_t* dst, const uint8_t* src, int64_t dstOff, int64_t count, int64_t srcOff) {
  if (count <= 0) return;
  // n (1..8) source bits from bit position pos, left-aligned in a byte.
  auto fetch = [src](int64_t pos, int n) -> uint8_t {
    const int64_t b = pos >> 3;
    const int s = int(pos & 7);
    unsigned v = unsigned(src[b]) << s;
    if (s + n > 8) v |= unsigned(src[b + 1]) >> (8 - s);
    return uint8_t(v);
  };
  int64_t db = dstOff >> 3;
  const int d = int(dstOff & 7);
  if (d) {
    const int n = int(std::min<int64_t>(8 - d, count));
    const uint8_t mask = uint8_t((0xFF00u >> n) & 0xFF) >> d;
    dst[db] = uint8_t((dst[db] & ~mask) | ((fetch(srcOff, n) >> d) & mask));
    srcOff += n;
    count -= n;
    ++db;
  }
  if ((srcOff & 7) == 0) {
    const int64_t whole = count >> 3;
    std::memcpy(dst + db, src + (srcOff >> 3), size_t(whole));
    db += whole;
    srcOff += whole * 8;
    count -= whole * 8;
  } else {
    for (; count >= 8; count -= 8, srcOff += 8) dst[db++] = fetch(srcOff, 8);
  }
  if (count > 0) {
    const uint8_t mask = uint8_t((0xFF00u >> count) & 0xFF);
    dst[db] = uint8_t((dst[db] & ~mask) | (fetch(srcOff, int(count)) & mask));
  }
}

namespace {
// Clips an inclusive rectangle; false when nothing is left.
bool ClipRect(const TBitmap& src, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
  if (src.Empty()) return false;
  if (x2 == 0) x2 = src.Width() - 1;
  if (y2 == 0) y2 = src.Height() - 1;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, src.Width() - 1);
  y2 = std::min(y2, src.Height() - 1);
  return x1 <= x2 && y1 <= y2;
}
}  // namespace

void _CopyBitmapRect(const TBitmap& src, TBitmap& dst, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TPixelFormat fmt = src.PixelFormat() == TPixelFormat::pf1bit ? TPixelFormat::pf1bit : TPixelFormat::pf24bit;
  if (!ClipRect(src, x1, y1, x2, y2)) {
    dst.SetSize(0, 0, fmt);
    return;
  }
  TBitmap out(x2 - x1 + 1, y2 - y1 + 1, fmt);
  for (int32_t y = 0; y < out.Height(); ++y) {
    const uint8_t* s = src.ScanLine(y1 + y);
    uint8_t* d = out.ScanLine(y);
    if (fmt == TPixelFormat::pf1bit) _CopyBits(d, s, 0, out.Width(), x1);
    else std::memcpy(d, s + size_t(x1) * 3, size_t(out.Width()) * 3);
  }
  dst.Swap(out);
}

void _Negative1Bit(TBitmap& bmp) {
  uint8_t* p = bmp.Bits();
  for (size_t i = 0; i < bmp.BitsSize(); ++i) p[i] = uint8_t(~p[i]);
  bmp.Touch();
}

namespace {
void PutU16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}
uint32_t GetU32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;

// Moves the bits of one channel mask so its top bit lands on bit 7.
struct TChannel {
  uint32_t mask = 0;
  int shift = 0;  // > 0: right, < 0: left
  explicit TChannel(uint32_t m) : mask(m) {
    if (!m) return;
    int top = 31;
    while (!(m & (1u << top))) --top;
    shift = top - 7;
  }
  uint8_t Get(uint32_t v) const {
    const uint32_t c = v & mask;
    return uint8_t(shift >= 0 ? c >> shift : c << -shift);
  }
};
}  // namespace

std::vector<uint8_t> _CopyBitmaptoDIB(const TBitmap& bmp, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  TBitmap part;
  _CopyBitmapRect(bmp, part, x1, y1, x2, y2);
  const bool mono = part.PixelFormat() == TPixelFormat::pf1bit;
  const size_t table = mono ? 8 : 0;
  std::vector<uint8_t> dib(40 + table + part.BitsSize(), 0);
  PutU32(dib, 0, 40);
  PutU32(dib, 4, uint32_t(part.Width()));
  PutU32(dib, 8, uint32_t(part.Height()));
  PutU16(dib, 12, 1);
  PutU16(dib, 14, mono ? 1 : 24);
  PutU32(dib, 16, kBiRgb);
  PutU32(dib, 20, uint32_t(part.BitsSize()));
  if (mono) {
    // black, then white with its fourth byte 0xFF
    dib[44] = dib[45] = dib[46] = dib[47] = 0xFF;
  }
  // The bitmap's own block is already bottom row first.
  if (part.BitsSize()) std::memcpy(dib.data() + 40 + table, part.Bits(), part.BitsSize());
  return dib;
}

void _CopyDIB2Bitmap(const uint8_t* dib, size_t size, TBitmap& dst) {
  if (!dib || size < 40) throw EInvalidGraphic("Invalid DIB header");
  const uint32_t headerSize = GetU32(dib);
  if (headerSize < 40 || headerSize > size) throw EInvalidGraphic("Invalid DIB header");
  const int32_t width = int32_t(GetU32(dib + 4));
  const int32_t rawHeight = int32_t(GetU32(dib + 8));
  const int bpp = GetU16(dib + 14);
  const uint32_t compression = GetU32(dib + 16);
  uint32_t clrUsed = GetU32(dib + 32);
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) throw EInvalidGraphic("Invalid DIB size");
  const bool topDown = rawHeight < 0;
  const int32_t height = topDown ? -rawHeight : rawHeight;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
    throw EInvalidGraphic("Unsupported DIB bit depth");
  if (!(compression == kBiRgb || (compression == kBiBitfields && (bpp == 16 || bpp == 32))))
    throw EInvalidGraphic("Unsupported DIB compression");

  size_t pos = headerSize;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
  if (compression == kBiBitfields) {
    // Masks follow a 40-byte header, or lie inside a larger one.
    const size_t at = headerSize >= 52 ? 40 : headerSize;
    if (at + 12 > size) throw EInvalidGraphic("Invalid DIB masks");
    for (int i = 0; i < 3; ++i) masks[i] = GetU32(dib + at + size_t(4 * i));
    if (headerSize < 52) pos += 12;
  }
  std::vector<TRGB> palette;
  if (bpp <= 8) {
    const uint32_t maxEntries = 1u << bpp;
    if (clrUsed == 0 || clrUsed > maxEntries) clrUsed = maxEntries;
    if (pos + size_t(clrUsed) * 4 > size) throw EInvalidGraphic("Invalid DIB colour table");
    for (uint32_t i = 0; i < clrUsed; ++i) palette.push_back(CreateRGB(dib[pos + 4 * i + 2], dib[pos + 4 * i + 1], dib[pos + 4 * i]));
    pos += size_t(clrUsed) * 4;
  }
  const uint64_t rowBytes = TBitmap::RowBytesFor(width, bpp);
  if (rowBytes * uint64_t(height) > size - pos) throw EInvalidGraphic("DIB pixel data truncated");
  const uint8_t* bits = dib + pos;
  auto srcRow = [&](int32_t y) { return bits + size_t(topDown ? y : height - 1 - y) * size_t(rowBytes); };

  TBitmap out(width, height, bpp == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  if (bpp == 1) {
    // A table whose first entry is the lighter one stores white as 0.
    const bool invert = palette.size() == 2 && GreyLevel(palette[0]) > GreyLevel(palette[1]);
    const size_t used = size_t(width + 7) / 8;
    for (int32_t y = 0; y < height; ++y) {
      const uint8_t* s = srcRow(y);
      uint8_t* d = out.ScanLine(y);
      for (size_t i = 0; i < used; ++i) d[i] = invert ? uint8_t(~s[i]) : s[i];
    }
    dst.Swap(out);
    return;
  }
  const TChannel red(masks[0]), green(masks[1]), blue(masks[2]);
  const TRGB black{};
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* s = srcRow(y);
    TRGB* d = reinterpret_cast<TRGB*>(out.ScanLine(y));
    for (int32_t x = 0; x < width; ++x) {
      switch (bpp) {
        case 4: {
          const uint32_t idx = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
          d[x] = idx < palette.size() ? palette[idx] : black;
          break;
        }
        case 8: d[x] = s[x] < palette.size() ? palette[s[x]] : black; break;
        case 16: {
          const uint32_t v = GetU16(s + 2 * x);
          d[x] = CreateRGB(red.Get(v), green.Get(v), blue.Get(v));
          break;
        }
        case 24: d[x] = CreateRGB(s[3 * x + 2], s[3 * x + 1], s[3 * x]); break;
        default:
          if (compression == kBiBitfields) {
            const uint32_t v = GetU32(s + 4 * x);
            d[x] = CreateRGB(red.Get(v), green.Get(v), blue.Get(v));
          } else {
            d[x] = CreateRGB(s[4 * x + 2], s[4 * x + 1], s[4 * x]);
          }
          break;
      }
    }
  }
  dst.Swap(out);
}
