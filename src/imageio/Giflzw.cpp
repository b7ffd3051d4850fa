#include "Giflzw.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int kMaxCodeWidth = 12;
constexpr int kTableSize = 1 << kMaxCodeWidth;

[[noreturn]] void Corrupted() { throw EInvalidGraphic("Corrupted GIF"); }

// The string table of the decoder: each code is its prefix code plus one
// byte; `first` and `length` let a string be written back to front in place.
struct TLzwTable {
  std::array<uint16_t, kTableSize> prefix;
  std::array<uint8_t, kTableSize> suffix;
  std::array<uint8_t, kTableSize> first;
  std::array<uint16_t, kTableSize> length;
};

// Writes the string of `code` at `out`, clipped to `room` bytes; returns the
// bytes written.
size_t EmitString(const TLzwTable& t, int code, uint8_t* out, size_t room) {
  size_t len = t.length[size_t(code)];
  int c = code;
  if (len > room) {
    // Only the head fits: walk past the tail first.
    for (size_t skip = len - room; skip > 0; --skip) c = t.prefix[size_t(c)];
    len = room;
  }
  uint8_t* p = out + len;
  while (p > out) {
    *--p = t.suffix[size_t(c)];
    c = t.prefix[size_t(c)];
  }
  return len;
}

}  // namespace

std::vector<uint8_t> GifReadSubBlocks(TStream& stream) {
  std::vector<uint8_t> data;
  for (;;) {
    uint8_t len = 0;
    if (stream.Read(&len, 1) != 1 || len == 0) break;
    const size_t old = data.size();
    data.resize(old + len);
    const size_t got = stream.Read(data.data() + old, len);
    if (got != len) {
      data.resize(old + got);
      break;
    }
  }
  return data;
}

void GifSkipSubBlocks(TStream& stream) {
  uint8_t buf[255];
  for (;;) {
    uint8_t len = 0;
    if (stream.Read(&len, 1) != 1 || len == 0) break;
    if (stream.Read(buf, len) != len) break;
  }
}

namespace {

// `outPos` follows the pixels written, so a caller still knows it after
// "Corrupted GIF".
void DecodeCodes(const uint8_t* data, size_t size, int codeSize, uint8_t* out, size_t count, size_t& outPos) {
  if (codeSize < 2 || codeSize > 9) Corrupted();
  const int clear = 1 << codeSize;
  const int endCode = clear + 1;
  auto table = std::make_unique<TLzwTable>();
  TLzwTable& t = *table;
  for (int i = 0; i < clear; ++i) {
    t.prefix[size_t(i)] = 0;
    t.suffix[size_t(i)] = t.first[size_t(i)] = uint8_t(i);
    t.length[size_t(i)] = 1;
  }

  int width = codeSize + 1;
  int next = clear + 2;
  int prev = -1;  // -1: nothing decoded since the last clear
  uint64_t acc = 0;
  int bits = 0;
  size_t pos = 0;
  outPos = 0;

  while (outPos < count) {
    while (bits < width) {
      if (pos >= size) return;
      acc |= uint64_t(data[pos++]) << bits;
      bits += 8;
    }
    const int code = int(acc & ((1u << width) - 1));
    acc >>= width;
    bits -= width;

    if (code == clear) {
      width = codeSize + 1;
      next = clear + 2;
      prev = -1;
      continue;
    }
    if (prev < 0) {
      if (code == endCode) Corrupted();
      const int pixel = code < clear ? code : 0;
      out[outPos++] = uint8_t(pixel);
      prev = pixel;
      continue;
    }
    if (code == endCode) break;
    if (code > next) Corrupted();
    if (next < kTableSize) {
      // code == next is the string not yet in the table: previous + its own first byte.
      const size_t n = size_t(next);
      t.prefix[n] = uint16_t(prev);
      t.first[n] = t.first[size_t(prev)];
      t.suffix[n] = code == next ? t.first[size_t(prev)] : t.first[size_t(code)];
      t.length[n] = uint16_t(t.length[size_t(prev)] + 1);
      ++next;
      if (next == (1 << width) && width < kMaxCodeWidth) ++width;
    } else if (code == next) {
      Corrupted();
    }
    // A full table without a clear: codes go on being decoded against it,
    // as encoders that defer the clear expect.
    outPos += EmitString(t, code, out + outPos, count - outPos);
    prev = code;
  }
}

}  // namespace

size_t GifLzwDecodeCodes(const uint8_t* data, size_t size, int codeSize, uint8_t* out, size_t count) {
  size_t done = 0;
  DecodeCodes(data, size, codeSize, out, count, done);
  return done;
}

std::vector<int32_t> GifInterlacedRows(int32_t height) {
  std::vector<int32_t> rows;
  rows.reserve(size_t(std::max(height, 0)));
  static constexpr int32_t kStart[4] = {0, 4, 2, 1};
  static constexpr int32_t kStep[4] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int32_t y = kStart[pass]; y < height; y += kStep[pass]) rows.push_back(y);
  return rows;
}

void GIFLZWDecompress(TStream& stream, int32_t width, int32_t height, bool interlaced, uint8_t* pixels) {
  uint8_t codeSize = 0;
  if (stream.Read(&codeSize, 1) != 1) return;
  if (codeSize < 2 || codeSize > 9) Corrupted();
  const std::vector<uint8_t> data = GifReadSubBlocks(stream);
  if (data.empty() || width <= 0 || height <= 0) return;
  const size_t w = size_t(width);
  const size_t count = w * size_t(height);
  if (!interlaced) {
    GifLzwDecodeCodes(data.data(), data.size(), codeSize, pixels, count);
    return;
  }
  // Decode in coded order, then move each row to its place.
  std::vector<uint8_t> coded(count);
  size_t done = 0;
  auto placeRows = [&] {
    const std::vector<int32_t> rows = GifInterlacedRows(height);
    for (size_t i = 0; i * w < done; ++i)
      std::memcpy(pixels + size_t(rows[i]) * w, coded.data() + i * w, std::min(w, done - i * w));
  };
  try {
    DecodeCodes(data.data(), data.size(), codeSize, coded.data(), count, done);
  } catch (const EInvalidGraphic&) {
    placeRows();
    throw;
  }
  placeRows();
}

// ---------------------------------------------------------------------------
// Run-length encoder. It emits runs of one pixel as codes that name the
// strings "p", "pp", "ppp", ... which the decoder builds for itself right
// after a clear, so no code is ever sent that the decoder's table might not
// hold, whatever its string table looks like.

int64_t GifIntSqrt(int64_t x) {
  if (x < 2) return x < 0 ? 0 : x;
  int bitLength = 0;
  for (uint64_t v = uint64_t(x); v; v >>= 1) ++bitLength;
  int64_t r = int64_t(1) << ((bitLength + 1) / 2);
  for (;;) {
    const int64_t v = (x / r + r) / 2;
    if (v == r || v == r + 1) return r;
    r = v;
  }
}

namespace {

class TRunLengthGifEncoder {
 public:
  TRunLengthGifEncoder(TStream& stream, int codeSize) : stream_(stream) {
    clearCode_ = 1 << codeSize;
    endCode_ = clearCode_ + 1;
    baseCode_ = clearCode_ + 2;
    initBits_ = codeSize + 1;
    bumpInit_ = clearCode_ - 1;
    clearInit_ = initBits_ <= 3 ? 9 : clearCode_ - 2;
    maxCodes_ = (1 << kMaxCodeWidth) - (clearCode_ + 3);
    out_.reserve(1 << 16);
    out_.push_back(uint8_t(codeSize));
    DidClear();
    Output(clearCode_);
  }

  void Pixel(int c) {
    if (runCount_ > 0 && c != runPixel_) FlushRun();
    if (runPixel_ == c) {
      ++runCount_;
    } else {
      runPixel_ = c;
      runCount_ = 1;
    }
  }

  void Finish() {
    if (runCount_ > 0) FlushRun();
    Output(endCode_);
    if (bitCount_ > 0) PutByte(uint8_t(bitBuffer_));
    bitBuffer_ = 0;
    bitCount_ = 0;
    WriteBlock();
    out_.push_back(0);
    FlushOut();
  }

 private:
  void Output(int code) {
    bitBuffer_ |= uint64_t(code) << bitCount_;
    bitCount_ += codeBits_;
    while (bitCount_ >= 8) {
      PutByte(uint8_t(bitBuffer_));
      bitBuffer_ >>= 8;
      bitCount_ -= 8;
    }
  }
  void PutByte(uint8_t b) {
    block_[blockLen_++] = b;
    if (blockLen_ == 255) WriteBlock();
  }
  void WriteBlock() {
    if (blockLen_ == 0) return;
    out_.push_back(uint8_t(blockLen_));
    out_.insert(out_.end(), block_, block_ + blockLen_);
    blockLen_ = 0;
    if (out_.size() >= (1 << 16)) FlushOut();
  }
  void FlushOut() {
    stream_.WriteBuffer(out_.data(), out_.size());
    out_.clear();
  }

  void DidClear() {
    codeBits_ = initBits_;
    bumpCount_ = bumpInit_;
    clearCount_ = clearInit_;
    outCount_ = 0;
    tableMax_ = 0;
    justCleared_ = true;
  }
  void OutputPlain(int code) {
    justCleared_ = false;
    Output(code);
    ++outCount_;
    if (outCount_ >= bumpCount_) {
      bumpCount_ += 1 << codeBits_;
      ++codeBits_;
    }
    if (outCount_ >= clearCount_) {
      Output(clearCode_);
      DidClear();
    }
  }
  void MaxOutClear() { clearCount_ = maxCodes_; }
  void ResetOutClear() {
    clearCount_ = clearInit_;
    if (outCount_ >= clearCount_) {
      Output(clearCode_);
      DidClear();
    }
  }

  // Codes needed to send `count` pixels as runs of 1, 2, 3, ... with codes
  // for runs up to `n` long.
  static int64_t TriangleCount(int64_t count, int64_t n) {
    int64_t cost = 0;
    const int64_t per = n * (n + 1) / 2;
    if (count >= per) {
      cost += n * (count / per);
      count %= per;
    }
    if (count > 0) {
      int64_t k = GifIntSqrt(count);
      while (k * (k + 1) >= 2 * count) --k;
      while (k * (k + 1) < 2 * count) ++k;
      cost += k;
    }
    return cost;
  }

  // Right after a clear the decoder learns "pp", "ppp", ... from our codes.
  void FlushFromClear(int64_t count) {
    MaxOutClear();
    tablePixel_ = runPixel_;
    int64_t k = 1;
    while (count > 0) {
      if (k == 1) {
        tableMax_ = 1;
        OutputPlain(runPixel_);
        --count;
      } else if (count >= k) {
        tableMax_ = k;
        OutputPlain(int(baseCode_ + k - 2));
        count -= k;
      } else if (count == 1) {
        ++tableMax_;
        OutputPlain(runPixel_);
        count = 0;
      } else {
        ++tableMax_;
        OutputPlain(int(baseCode_ + count - 2));
        count = 0;
      }
      k = outCount_ == 0 ? 1 : k + 1;
    }
    ResetOutClear();
  }

  void FlushClearOrRepeat(int64_t count) {
    if (1 + TriangleCount(count, maxCodes_) < count) {
      Output(clearCode_);
      DidClear();
      FlushFromClear(count);
    } else {
      for (; count > 0; --count) OutputPlain(runPixel_);
    }
  }

  void FlushWithTable(int64_t count) {
    int64_t repeats = count / tableMax_;
    int64_t leftover = count % tableMax_;
    int64_t extra = leftover ? 1 : 0;
    if (outCount_ + repeats + extra > maxCodes_) {
      repeats = maxCodes_ - outCount_;
      leftover = count - repeats * tableMax_;
      extra = 1 + TriangleCount(leftover, maxCodes_);
    }
    if (1 + TriangleCount(count, maxCodes_) < repeats + extra) {
      Output(clearCode_);
      DidClear();
      FlushFromClear(count);
      return;
    }
    MaxOutClear();
    for (; repeats > 0; --repeats) OutputPlain(int(baseCode_ + tableMax_ - 2));
    if (leftover) {
      if (justCleared_) FlushFromClear(leftover);
      else if (leftover == 1) OutputPlain(runPixel_);
      else OutputPlain(int(baseCode_ + leftover - 2));
    }
    ResetOutClear();
  }

  void FlushRun() {
    if (runCount_ == 1) OutputPlain(runPixel_);
    else if (justCleared_) FlushFromClear(runCount_);
    else if (tableMax_ < 2 || tablePixel_ != runPixel_) FlushClearOrRepeat(runCount_);
    else FlushWithTable(runCount_);
    runCount_ = 0;
  }

  TStream& stream_;
  int runPixel_ = 0;
  int64_t runCount_ = 0;
  int baseCode_ = 0;
  int tablePixel_ = 0;
  int64_t tableMax_ = 0;
  bool justCleared_ = true;
  int codeBits_ = 0;
  int initBits_ = 0;
  int64_t bumpInit_ = 0;
  int64_t bumpCount_ = 0;
  int64_t clearInit_ = 0;
  int64_t clearCount_ = 0;
  int64_t outCount_ = 0;
  int64_t maxCodes_ = 0;
  int clearCode_ = 0;
  int endCode_ = 0;
  uint64_t bitBuffer_ = 0;
  int bitCount_ = 0;
  uint8_t block_[255];
  int blockLen_ = 0;
  std::vector<uint8_t> out_;
};

}  // namespace

void GIFNONLZWCompress(TStream& stream, int32_t width, int32_t height, bool interlaced, const uint8_t* pixels,
                       int32_t bitsPerPixel) {
  const int codeSize = std::clamp(bitsPerPixel, 2, 8);
  const int mask = (1 << codeSize) - 1;
  TRunLengthGifEncoder enc(stream, codeSize);
  if (width > 0 && height > 0) {
    const size_t w = size_t(width);
    auto codeRow = [&](int32_t y) {
      const uint8_t* row = pixels + size_t(y) * w;
      for (size_t x = 0; x < w; ++x) enc.Pixel(row[x] & mask);
    };
    if (interlaced) {
      for (int32_t y : GifInterlacedRows(height)) codeRow(y);
    } else {
      for (int32_t y = 0; y < height; ++y) codeRow(y);
    }
  }
  enc.Finish();
}
