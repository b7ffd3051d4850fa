#include "Icofilt.h"

#include <cstdlib>
#include <vector>

#include "Stream.h"

namespace {

const char kBadIcon[] = "unrecognized icon";
// Larger entries do not occur in icon files.
constexpr int32_t kMaxSide = 1024;

struct TEntry {
  int32_t width, height, bits;
  uint32_t size, offset;
};

struct TIconPixels {
  int32_t width = 0, height = 0;
  std::vector<TRGB> colour;
  std::vector<uint8_t> alpha;  // 32-bit entries with alpha
  std::vector<uint8_t> mask;   // 1 = keep the background
  bool hasAlpha = false;
};

TIconPixels DecodeEntry(const TByteReader& file, const TEntry& e) {
  TByteReader r = file.Slice(e.offset, e.size);
  if (r.Size() >= 4 && r.Data()[0] == 0x89 && r.Data()[1] == 'P') r.Fail();  // PNG entry
  const uint32_t headerSize = r.U32LE();
  if (headerSize < 40 || headerSize > r.Size()) r.Fail();
  TIconPixels ip;
  ip.width = int32_t(r.U32LE());
  const int32_t dibHeight = int32_t(r.U32LE());
  r.Skip(2);
  const int bits = r.U16LE();
  const uint32_t compression = r.U32LE();
  r.Skip(12);
  uint32_t used = r.U32LE();
  r.Seek(headerSize);
  ip.height = dibHeight / 2;
  if (ip.width <= 0 || ip.height <= 0 || ip.width > kMaxSide || ip.height > kMaxSide || compression != 0) r.Fail();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) r.Fail();
  if (used == 0 && bits <= 8) used = 1u << bits;
  if (bits > 8) used = 0;
  if (used > 256) r.Fail();
  std::vector<TRGB> table(256);
  for (uint32_t k = 0; k < used; ++k) {
    const uint8_t* q = r.Take(4);
    table[k] = CreateRGB(q[2], q[1], q[0]);
  }
  const size_t w = size_t(ip.width), h = size_t(ip.height);
  const size_t stride = size_t(TBitmap::RowBytesFor(ip.width, bits));
  const size_t maskStride = size_t(TBitmap::RowBytesFor(ip.width, 1));
  ip.colour.resize(w * h);
  ip.alpha.assign(w * h, 255);
  ip.mask.assign(w * h, 0);
  for (size_t fy = 0; fy < h; ++fy) {
    const uint8_t* row = r.Take(stride);
    const size_t y = h - 1 - fy;
    for (size_t x = 0; x < w; ++x) {
      TRGB& c = ip.colour[y * w + x];
      switch (bits) {
        case 1: c = table[(row[x >> 3] >> (7 - (x & 7))) & 1]; break;
        case 4: c = table[(x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4)]; break;
        case 8: c = table[row[x]]; break;
        case 24: c = CreateRGB(row[3 * x + 2], row[3 * x + 1], row[3 * x]); break;
        case 32:
          c = CreateRGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
          ip.alpha[y * w + x] = row[4 * x + 3];
          if (row[4 * x + 3]) ip.hasAlpha = true;
          break;
      }
    }
  }
  // The mask may be missing from 32-bit entries; then every pixel is drawn.
  if (r.Remaining() >= maskStride * h) {
    for (size_t fy = 0; fy < h; ++fy) {
      const uint8_t* row = r.Take(maskStride);
      for (size_t x = 0; x < w; ++x) ip.mask[(h - 1 - fy) * w + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
  } else if (bits != 32) {
    r.Fail();
  }
  return ip;
}

}  // namespace

void ReadIcoImage(const uint8_t* data, size_t size, bool cursor, int32_t width, int32_t height, TBitmap& bitmap) {
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) throw EInvalidGraphic(kBadIcon);
  TByteReader file(data, size, kBadIcon);
  if (file.U16LE() != 0) file.Fail();
  const uint16_t type = file.U16LE();
  if (type != 1 && type != 2) file.Fail();
  const uint16_t count = file.U16LE();
  if (count == 0) file.Fail();
  std::vector<TEntry> entries;
  for (uint16_t k = 0; k < count; ++k) {
    const uint8_t* q = file.Take(16);
    TEntry e;
    e.width = q[0] ? q[0] : 256;
    e.height = q[1] ? q[1] : 256;
    // Cursors keep the hot spot where icons keep planes and bit count.
    e.bits = cursor ? 0 : (q[6] | (q[7] << 8));
    e.size = uint32_t(q[8]) | (uint32_t(q[9]) << 8) | (uint32_t(q[10]) << 16) | (uint32_t(q[11]) << 24);
    e.offset = uint32_t(q[12]) | (uint32_t(q[13]) << 8) | (uint32_t(q[14]) << 16) | (uint32_t(q[15]) << 24);
    entries.push_back(e);
  }
  // Closest size first, then the deeper entry.
  const TEntry* best = nullptr;
  int64_t bestDist = 0;
  for (const TEntry& e : entries) {
    const int64_t d = std::abs(e.width - width) + std::abs(e.height - height);
    if (!best || d < bestDist || (d == bestDist && e.bits > best->bits)) {
      best = &e;
      bestDist = d;
    }
  }
  const TIconPixels ip = DecodeEntry(file, *best);

  bitmap.SetSize(1, 1, TPixelFormat::pf24bit);
  bitmap.SetSize(width, height, TPixelFormat::pf24bit);
  // Normal drawing: (background AND mask) XOR image, or alpha blending for
  // entries that carry alpha; scaled to the requested size.
  for (int32_t y = 0; y < height; ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(bitmap.ScanLine(y));
    const size_t sy = size_t(int64_t(y) * ip.height / height);
    for (int32_t x = 0; x < width; ++x) {
      const size_t sx = size_t(int64_t(x) * ip.width / width);
      const size_t i = sy * size_t(ip.width) + sx;
      const TRGB& c = ip.colour[i];
      TRGB& d = row[x];
      if (ip.hasAlpha) {
        const unsigned a = ip.alpha[i];
        d.b = uint8_t((c.b * a + d.b * (255 - a) + 127) / 255);
        d.g = uint8_t((c.g * a + d.g * (255 - a) + 127) / 255);
        d.r = uint8_t((c.r * a + d.r * (255 - a) + 127) / 255);
      } else if (ip.mask[i]) {
        d.b ^= c.b;
        d.g ^= c.g;
        d.r ^= c.r;
      } else {
        d = c;
      }
    }
  }
  bitmap.Touch();
}
