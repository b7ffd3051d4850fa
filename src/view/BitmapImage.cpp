#include "BitmapImage.h"

#include "ViewRender.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Where each destination column reads from: for 1-bit rows the byte and
// the bit's shift, for 24-bit rows the byte offset, for others the column.
struct TColumnMap {
  std::vector<int32_t> offset;
  std::vector<uint8_t> shift;
  // 24-bit: columns [0, wide) may read four bytes, the fourth still in the row.
  int wide = 0;
};

// Three bytes blue, green, red are the low three bytes of an RGB32 pixel.
inline QRgb Opaque(uint32_t bgr) { return 0xFF000000u | bgr; }

void RenderRow(const TBitmap& bmp, int sy, const TColumnMap& map, bool identity, int sx0, QRgb* out) {
  const int dw = int(map.offset.size());
  const uint8_t* row = bmp.ScanLine(sy);
  const int32_t* off = map.offset.data();
  switch (bmp.PixelFormat()) {
    case TPixelFormat::pf1bit:
      if (identity) {
        ExpandBitsRow(row, sx0, dw, out);
      } else {
        const uint8_t* sh = map.shift.data();
        // Set bit: white; clear: black, without a branch per pixel.
        for (int x = 0; x < dw; ++x) out[x] = kBlack | (0x00FFFFFFu & (0u - ((row[off[x]] >> sh[x]) & 1u)));
      }
      break;
    case TPixelFormat::pf24bit:
      if (identity) {
        ExpandBGRRow(row + 3 * size_t(sx0), dw, out);
      } else {
        int x = 0;
        for (; x < map.wide; ++x) {
          uint32_t v;  // the fourth byte is overwritten by the opaque alpha
          std::memcpy(&v, row + off[x], 4);
          out[x] = 0xFF000000u | v;
        }
        for (; x < dw; ++x) {
          const uint8_t* p = row + off[x];
          out[x] = Opaque(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
        }
      }
      break;
    case TPixelFormat::pfOther:
      for (int x = 0; x < dw; ++x) {
        const TRGB c = bmp.Pixel(off[x], sy);
        out[x] = qRgb(c.r, c.g, c.b);
      }
      break;
  }
}
}  // namespace

void RenderStretched(const TBitmap& bmp, const TViewRect& src, int dw, int dh, QImage& out) {
  dw = std::max(dw, 0);
  dh = std::max(dh, 0);
  if (out.width() != dw || out.height() != dh || out.format() != QImage::Format_RGB32)
    out = QImage(dw, dh, QImage::Format_RGB32);
  if (dw == 0 || dh == 0) return;
  if (bmp.Empty() || src.IsEmpty()) {
    out.fill(kWhite);
    return;
  }
  const int32_t maxX = bmp.Width() - 1, maxY = bmp.Height() - 1;
  TColumnMap map;
  map.offset.resize(size_t(dw));
  if (bmp.PixelFormat() == TPixelFormat::pf1bit) map.shift.resize(size_t(dw));
  for (int x = 0; x < dw; ++x) {
    const int32_t s = std::clamp(TViewLayout::StretchSource(x, src.Left, src.Width(), dw), 0, maxX);
    switch (bmp.PixelFormat()) {
      case TPixelFormat::pf1bit:
        map.offset[x] = s >> 3;
        map.shift[x] = uint8_t(7 - (s & 7));
        break;
      case TPixelFormat::pf24bit:
        map.offset[x] = 3 * s;
        if (size_t(3 * s) + 4 <= bmp.RowBytes()) map.wide = x + 1;  // offsets only grow
        break;
      case TPixelFormat::pfOther: map.offset[x] = s; break;
    }
  }
  const bool identity = src.Width() == dw && src.Left >= 0 && src.Left + dw - 1 <= maxX;
  uchar* const bits = out.bits();
  const size_t stride = size_t(out.bytesPerLine());
  int lastSy = -1;
  for (int y = 0; y < dh; ++y) {
    const int sy = std::clamp(TViewLayout::StretchSource(y, src.Top, src.Height(), dh), 0, maxY);
    QRgb* line = reinterpret_cast<QRgb*>(bits + size_t(y) * stride);
    if (sy == lastSy) {
      std::memcpy(line, bits + size_t(y - 1) * stride, size_t(dw) * sizeof(QRgb));
      continue;
    }
    RenderRow(bmp, sy, map, identity, src.Left, line);
    lastSy = sy;
  }
}

QImage BitmapToQImage(const TBitmap& bmp) {
  QImage img;
  RenderStretched(bmp, {0, 0, bmp.Width(), bmp.Height()}, bmp.Width(), bmp.Height(), img);
  return img;
}

void QImageToBitmap(const QImage& source, TBitmap& bmp) {
  const QImage img = source.convertToFormat(QImage::Format_RGB32);
  const int w = std::min(img.width(), int(bmp.Width()));
  const int h = std::min(img.height(), int(bmp.Height()));
  for (int y = 0; y < h; ++y) {
    const QRgb* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    if (bmp.PixelFormat() == TPixelFormat::pf1bit) {
      for (int x = 0; x < w; ++x)
        bmp.SetBit(x, y, GreyLevel(CreateRGB(uint8_t(qRed(in[x])), uint8_t(qGreen(in[x])), uint8_t(qBlue(in[x])))) >= 128);
    } else if (bmp.PixelFormat() == TPixelFormat::pf24bit) {
      for (int x = 0; x < w; ++x) bmp.SetRGB(x, y, CreateRGB(uint8_t(qRed(in[x])), uint8_t(qGreen(in[x])), uint8_t(qBlue(in[x]))));
    }
  }
  bmp.Touch();
}
