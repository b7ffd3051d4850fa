#include "BitmapImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace {
constexpr QRgb kBlack = 0xFF000000u;
constexpr QRgb kWhite = 0xFFFFFFFFu;

// Eight 1-bit pixels of one byte as RGB32, for the unscaled path.
const std::array<std::array<QRgb, 8>, 256>& ByteExpansion() {
  static const auto table = [] {
    std::array<std::array<QRgb, 8>, 256> t{};
    for (int v = 0; v < 256; ++v)
      for (int i = 0; i < 8; ++i) t[v][i] = (v & (0x80 >> i)) ? kWhite : kBlack;
    return t;
  }();
  return table;
}

void RenderRow(const TBitmap& bmp, int sy, const std::vector<int32_t>& xmap, bool identity, int sx0, QRgb* out) {
  const int dw = int(xmap.size());
  const uint8_t* row = bmp.ScanLine(sy);
  switch (bmp.PixelFormat()) {
    case TPixelFormat::pf1bit:
      if (identity) {
        // 1:1: whole source bytes through the table, realigned when the
        // first column is not on a byte boundary.
        const auto& ex = ByteExpansion();
        const size_t rowBytes = bmp.RowBytes();
        const int shift = sx0 & 7;
        size_t i = size_t(sx0 >> 3);
        int x = 0;
        for (; x + 8 <= dw; x += 8, ++i) {
          uint8_t v = row[i];
          if (shift) v = uint8_t((v << shift) | (i + 1 < rowBytes ? row[i + 1] >> (8 - shift) : 0));
          std::memcpy(out + x, ex[v].data(), 8 * sizeof(QRgb));
        }
        for (; x < dw; ++x) {
          const int32_t s = sx0 + x;
          out[x] = (row[s >> 3] & (0x80 >> (s & 7))) ? kWhite : kBlack;
        }
      } else {
        for (int x = 0; x < dw; ++x) {
          const int32_t s = xmap[x];
          out[x] = (row[s >> 3] & (0x80 >> (s & 7))) ? kWhite : kBlack;
        }
      }
      break;
    case TPixelFormat::pf24bit:
      if (identity) {
        const uint8_t* p = row + 3 * size_t(sx0);
        for (int x = 0; x < dw; ++x, p += 3) out[x] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
      } else {
        for (int x = 0; x < dw; ++x) {
          const uint8_t* p = row + 3 * size_t(xmap[x]);
          out[x] = 0xFF000000u | (QRgb(p[2]) << 16) | (QRgb(p[1]) << 8) | p[0];
        }
      }
      break;
    case TPixelFormat::pfOther:
      for (int x = 0; x < dw; ++x) {
        const TRGB c = bmp.Pixel(xmap[x], sy);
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
  std::vector<int32_t> xmap(static_cast<size_t>(dw));
  for (int x = 0; x < dw; ++x)
    xmap[x] = std::clamp(TViewLayout::StretchSource(x, src.Left, src.Width(), dw), 0, maxX);
  const bool identity = src.Width() == dw && src.Left >= 0 && src.Left + dw - 1 <= maxX;
  int lastSy = -1;
  for (int y = 0; y < dh; ++y) {
    const int sy = std::clamp(TViewLayout::StretchSource(y, src.Top, src.Height(), dh), 0, maxY);
    QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
    if (sy == lastSy) {
      std::memcpy(line, out.constScanLine(y - 1), size_t(dw) * sizeof(QRgb));
      continue;
    }
    RenderRow(bmp, sy, xmap, identity, src.Left, line);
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
