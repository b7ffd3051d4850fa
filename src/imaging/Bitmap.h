// The image model: a 1-bit or 24-bit device-independent bitmap.
//
// Rows are padded to 4 bytes and stored bottom row first; ScanLine(y) counts
// from the top. In 1-bit rows the leftmost pixel is the most significant bit
// and a set bit is white. Pixels nobody has written are white.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Imgdefs.h"

enum class TPixelFormat { pf1bit, pf24bit, pfOther };

class TBitmap {
 public:
  // Pixel memory larger than this is refused.
  static constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 30;

  TBitmap() = default;
  TBitmap(int32_t width, int32_t height, TPixelFormat fmt) { SetSize(width, height, fmt); }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  TPixelFormat PixelFormat() const { return format_; }
  int BitsPerPixel() const { return format_ == TPixelFormat::pf1bit ? 1 : (format_ == TPixelFormat::pf24bit ? 24 : otherBpp_); }
  bool Empty() const { return width_ == 0 || height_ == 0; }

  // Bytes per row: ((width * bpp + 31) div 32) * 4.
  static uint64_t RowBytesFor(int64_t width, int bpp) { return uint64_t((width * bpp + 31) / 32) * 4; }
  size_t RowBytes() const { return rowBytes_; }

  // Replaces size and format; every pixel becomes white (padding included).
  // Throws EInvalidGraphic when the size is negative or the memory would
  // pass kMaxPixelBytes.
  void SetSize(int32_t width, int32_t height, TPixelFormat fmt);
  // Changes the format only, keeping the size; pixels become white.
  void SetPixelFormat(TPixelFormat fmt) { SetSize(width_, height_, fmt); }
  // A bitmap of another depth (4, 8, 16, 32 bits), as a picture control
  // may hold; pixels are raw bytes, `palette` its colour table.
  void SetSizeOther(int32_t width, int32_t height, int bpp);

  // Row y from the top.
  uint8_t* ScanLine(int32_t y) { return bits_.data() + size_t(height_ - 1 - y) * rowBytes_; }
  const uint8_t* ScanLine(int32_t y) const { return bits_.data() + size_t(height_ - 1 - y) * rowBytes_; }

  // The whole block, bottom row first (what goes to a DIB drawing call).
  uint8_t* Bits() { return bits_.data(); }
  const uint8_t* Bits() const { return bits_.data(); }
  size_t BitsSize() const { return bits_.size(); }

  // Fills every pixel (1-bit: white = true).
  void Fill(const TRGB& c);
  void Fill1(bool white);

  // Single-pixel access for tests and slow paths.
  bool GetBit(int32_t x, int32_t y) const { return (ScanLine(y)[x >> 3] & (0x80 >> (x & 7))) != 0; }
  void SetBit(int32_t x, int32_t y, bool white) {
    uint8_t& b = ScanLine(y)[x >> 3];
    if (white) b |= uint8_t(0x80 >> (x & 7)); else b &= uint8_t(~(0x80 >> (x & 7)));
  }
  TRGB GetRGB(int32_t x, int32_t y) const { return reinterpret_cast<const TRGB*>(ScanLine(y))[x]; }
  void SetRGB(int32_t x, int32_t y, const TRGB& c) { reinterpret_cast<TRGB*>(ScanLine(y))[x] = c; }
  // Colour of a pixel whatever the format (1-bit: black or white).
  TRGB Pixel(int32_t x, int32_t y) const;

  // Colour table of a pfOther bitmap (unused for 1 and 24 bits).
  std::vector<TRGB> palette;

  // Incremented by every call that may change pixels through this object's
  // own methods; views use it together with explicit change notices.
  uint64_t Generation() const { return generation_; }
  void Touch() { ++generation_; }

  void Assign(const TBitmap& other) { *this = other; Touch(); }
  void Swap(TBitmap& other) noexcept;

 private:
  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf24bit;
  int otherBpp_ = 0;
  size_t rowBytes_ = 0;
  std::vector<uint8_t> bits_;
  uint64_t generation_ = 0;
};

// What a file may make a reader allocate for its image: a free allowance plus
// 64 KiB per byte of the file. The densest coding of a real page (CCITT
// Group 4, one bit for a white row of up to 64 Ki pixels) stays inside it; a
// header claiming a huge image over a few bytes of data does not, and is
// refused before anything is allocated.
inline constexpr uint64_t kImageBudgetFreeBytes = uint64_t(16) << 20;
inline constexpr uint64_t kImageBudgetBytesPerFileByte = 65536;

// The bytes of a bitmap of the size and depth (kMaxPixelBytes + 1 when that
// cannot be represented), for the checks below.
uint64_t BitmapBytesFor(int64_t width, int64_t height, int bpp);

// Throws EInvalidGraphic "Image too large (W x H)" when `imageBytes` passes
// kMaxPixelBytes or the budget of a file of `fileBytes` bytes.
void CheckImageBudget(int64_t width, int64_t height, uint64_t imageBytes, uint64_t fileBytes);
