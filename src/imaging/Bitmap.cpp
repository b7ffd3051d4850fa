#include "Bitmap.h"

#include <algorithm>
#include <cstdint>
#include <string>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
// A large block is asked to be backed by large pages before it is first
// touched: a page of many megabytes then faults a few times, not thousands.
void AdviseLargePages(void* p, size_t n) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kLarge = size_t(4) << 20;
  if (n < kLarge || !p) return;
  const uintptr_t page = 4096, a = (uintptr_t(p) + page - 1) & ~(page - 1);
  const uintptr_t b = (uintptr_t(p) + n) & ~(page - 1);
  if (b > a) madvise(reinterpret_cast<void*>(a), b - a, MADV_HUGEPAGE);
#else
  (void)p;
  (void)n;
#endif
}

void Allocate(std::vector<uint8_t>& bits, int32_t width, int32_t height, int bpp, size_t& rowBytes) {
  if (width < 0 || height < 0) throw EInvalidGraphic("Invalid bitmap size");
  const uint64_t row = TBitmap::RowBytesFor(width, bpp);
  const uint64_t total = row * uint64_t(height);
  if (total > TBitmap::kMaxPixelBytes)
    throw EInvalidGraphic("Image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
  // Fresh pixels are white: 0xFF is white for 1 and 24 bits alike.
  std::vector<uint8_t> fresh;
  fresh.reserve(size_t(total));
  AdviseLargePages(fresh.data(), size_t(total));
  fresh.resize(size_t(total), 0xFF);
  bits.swap(fresh);
  rowBytes = size_t(row);
}
}  // namespace

void TBitmap::SetSize(int32_t width, int32_t height, TPixelFormat fmt) {
  if (fmt == TPixelFormat::pfOther) fmt = TPixelFormat::pf24bit;
  Allocate(bits_, width, height, fmt == TPixelFormat::pf1bit ? 1 : 24, rowBytes_);
  width_ = width;
  height_ = height;
  format_ = fmt;
  otherBpp_ = 0;
  palette.clear();
  Touch();
}

void TBitmap::SetSizeOther(int32_t width, int32_t height, int bpp) {
  Allocate(bits_, width, height, bpp, rowBytes_);
  width_ = width;
  height_ = height;
  if (bpp == 1) format_ = TPixelFormat::pf1bit;
  else if (bpp == 24) format_ = TPixelFormat::pf24bit;
  else format_ = TPixelFormat::pfOther;
  otherBpp_ = bpp;
  Touch();
}

void TBitmap::Fill(const TRGB& c) {
  if (format_ == TPixelFormat::pf1bit) {
    Fill1(GreyLevel(c) >= 128);
    return;
  }
  for (int32_t y = 0; y < height_; ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(ScanLine(y));
    std::fill(row, row + width_, c);
  }
  Touch();
}

void TBitmap::Fill1(bool white) {
  std::fill(bits_.begin(), bits_.end(), white ? 0xFF : 0x00);
  Touch();
}

TRGB TBitmap::Pixel(int32_t x, int32_t y) const {
  if (format_ == TPixelFormat::pf1bit) {
    const uint8_t v = GetBit(x, y) ? 255 : 0;
    return CreateRGB(v, v, v);
  }
  if (format_ == TPixelFormat::pf24bit) return GetRGB(x, y);
  // Other depths: palette index (<= 8 bits) or raw pixel.
  const uint8_t* row = ScanLine(y);
  switch (otherBpp_) {
    case 4: {
      const int idx = (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
      return size_t(idx) < palette.size() ? palette[idx] : TRGB{};
    }
    case 8: return size_t(row[x]) < palette.size() ? palette[row[x]] : TRGB{};
    case 16: {
      const uint16_t v = uint16_t(row[2 * x] | (row[2 * x + 1] << 8));
      return CreateRGB(uint8_t(((v >> 10) & 31) << 3), uint8_t(((v >> 5) & 31) << 3), uint8_t((v & 31) << 3));
    }
    case 32: return CreateRGB(row[4 * x + 2], row[4 * x + 1], row[4 * x]);
    default: return TRGB{};
  }
}

void TBitmap::Swap(TBitmap& other) noexcept {
  std::swap(width_, other.width_);
  std::swap(height_, other.height_);
  std::swap(format_, other.format_);
  std::swap(otherBpp_, other.otherBpp_);
  std::swap(rowBytes_, other.rowBytes_);
  bits_.swap(other.bits_);
  palette.swap(other.palette);
  ++generation_;
  ++other.generation_;
}

uint64_t BitmapBytesFor(int64_t width, int64_t height, int bpp) {
  constexpr uint64_t kTooMany = TBitmap::kMaxPixelBytes + 1;
  if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX) return kTooMany;
  const uint64_t row = TBitmap::RowBytesFor(width, bpp);
  return row > kTooMany / std::max<uint64_t>(uint64_t(height), 1) ? kTooMany : row * uint64_t(height);
}

void CheckImageBudget(int64_t width, int64_t height, uint64_t imageBytes, uint64_t fileBytes) {
  const uint64_t budget = fileBytes > (TBitmap::kMaxPixelBytes / kImageBudgetBytesPerFileByte)
                              ? UINT64_MAX
                              : kImageBudgetFreeBytes + fileBytes * kImageBudgetBytesPerFileByte;
  if (imageBytes > TBitmap::kMaxPixelBytes || imageBytes > budget)
    throw EInvalidGraphic("Image too large (" + std::to_string(width) + " x " + std::to_string(height) + ")");
}
