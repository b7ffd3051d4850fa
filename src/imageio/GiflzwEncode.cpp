// The GIF LZW encoder: greedy longest match against a string table of
// (prefix code, pixel) -> code, a clear code when the table is full.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Giflzw.h"
#include "LzwHash.h"

namespace {

constexpr uint32_t kMaxCode = 4095;  // codes made: up to 4094, then a clear
constexpr uint32_t kNoCode = 0xFFFFFFFFu;

// Small alphabets (up to 16 indices): the table is an array indexed by
// prefix code and pixel, as fast as a lookup gets and only 32-128 KiB.
class TDirectTable {
 public:
  explicit TDirectTable(int codeSize) : shift_(codeSize), child_(new uint16_t[size_t(kMaxCode + 1) << codeSize]()) {}
  uint32_t Find(uint32_t prefix, uint32_t pixel, uint32_t& slot) const {
    slot = prefix << shift_ | pixel;
    return child_[slot];
  }
  void Insert(uint32_t slot, uint32_t, uint32_t, uint32_t code) { child_[slot] = uint16_t(code); }
  // Only prefixes below `used` can have children.
  void Clear(uint32_t used) { std::memset(child_.get(), 0, (size_t(used) << shift_) * sizeof(uint16_t)); }

 private:
  int shift_;
  std::unique_ptr<uint16_t[]> child_;
};

class THashedTable {
 public:
  explicit THashedTable(int) : table_(std::make_unique<TLzwStringTable>()) {}
  uint32_t Find(uint32_t prefix, uint32_t pixel, uint32_t& slot) { return table_->Find(prefix, pixel, slot); }
  void Insert(uint32_t slot, uint32_t prefix, uint32_t pixel, uint32_t code) {
    table_->Insert(slot, prefix, pixel, code);
  }
  void Clear(uint32_t) { table_->Clear(); }

 private:
  std::unique_ptr<TLzwStringTable> table_;
};

// Codes packed least significant bit first, cut into sub-blocks of 255
// bytes on the way out.
class TGifCodeSink {
 public:
  explicit TGifCodeSink(TStream& stream, uint8_t codeSize) : stream_(stream) {
    buf_.reserve(kChunk + 512);
    buf_.push_back(codeSize);
  }

  void Put(uint32_t code, int width) {
    acc_ |= uint64_t(code) << bits_;
    bits_ += width;
    if (bits_ >= 32) {
      raw_[rawLen_++] = uint8_t(acc_);
      raw_[rawLen_++] = uint8_t(acc_ >> 8);
      raw_[rawLen_++] = uint8_t(acc_ >> 16);
      raw_[rawLen_++] = uint8_t(acc_ >> 24);
      acc_ >>= 32;
      bits_ -= 32;
      if (rawLen_ >= kRaw) Blocks(false);
    }
  }

  void Finish() {
    while (bits_ > 0) {
      raw_[rawLen_++] = uint8_t(acc_);
      acc_ >>= 8;
      bits_ = std::max(bits_ - 8, 0);
    }
    Blocks(true);
    buf_.push_back(0);
    stream_.WriteBuffer(buf_.data(), buf_.size());
    buf_.clear();
  }

 private:
  static constexpr size_t kRaw = 255 * 64;
  static constexpr size_t kChunk = 1 << 16;

  // Moves whole sub-blocks (with `all`, the last short one too) from the
  // raw bytes into the output.
  void Blocks(bool all) {
    size_t at = 0;
    while (rawLen_ - at >= 255 || (all && at < rawLen_)) {
      const size_t n = std::min<size_t>(255, rawLen_ - at);
      buf_.push_back(uint8_t(n));
      buf_.insert(buf_.end(), raw_ + at, raw_ + at + n);
      at += n;
    }
    std::memmove(raw_, raw_ + at, rawLen_ - at);
    rawLen_ -= at;
    if (buf_.size() >= kChunk) {
      stream_.WriteBuffer(buf_.data(), buf_.size());
      buf_.clear();
    }
  }

  TStream& stream_;
  std::vector<uint8_t> buf_;
  uint8_t raw_[kRaw + 8];
  size_t rawLen_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
};

template <class TTable>
class TGifLzwEncoder {
 public:
  TGifLzwEncoder(TStream& stream, int codeSize)
      : sink_(stream, uint8_t(codeSize)), table_(codeSize), codeSize_(codeSize), clear_(1u << codeSize) {
    Reset();
    sink_.Put(clear_, width_);
  }

  // The next `n` pixels, each masked to the code size.
  void Pixels(const uint8_t* p, size_t n, uint8_t mask) {
    if (n == 0) return;
    size_t i = 0;
    uint32_t cur = cur_;
    if (cur == kNoCode) cur = p[i++] & mask;
    for (; i < n; ++i) {
      const uint32_t c = p[i] & mask;
      uint32_t slot = 0;
      const uint32_t code = table_.Find(cur, c, slot);
      if (code) {
        cur = code;
        continue;
      }
      Emit(cur);
      if (next_ < kMaxCode) {
        table_.Insert(slot, cur, c, next_++);
      } else {
        sink_.Put(clear_, width_);
        table_.Clear(next_);
        Reset();
      }
      cur = c;
    }
    cur_ = cur;
  }

  void Finish() {
    if (cur_ != kNoCode) Emit(cur_);
    sink_.Put(clear_ + 1, width_);
    sink_.Finish();
  }

 private:
  void Reset() {
    width_ = codeSize_ + 1;
    next_ = clear_ + 2;
  }
  // The decoder, one code behind in making entries, reads the code after
  // this one a bit wider once its table reaches the current width's limit.
  void Emit(uint32_t code) {
    sink_.Put(code, width_);
    if (next_ >= (1u << width_)) ++width_;
  }

  TGifCodeSink sink_;
  TTable table_;
  int codeSize_;
  uint32_t clear_;
  uint32_t next_ = 0;
  int width_ = 0;
  uint32_t cur_ = kNoCode;
};

template <class TTable>
void Encode(TStream& stream, int32_t width, int32_t height, bool interlaced, const uint8_t* pixels, int codeSize) {
  const uint8_t mask = uint8_t((1 << codeSize) - 1);
  auto enc = std::make_unique<TGifLzwEncoder<TTable>>(stream, codeSize);
  if (width > 0 && height > 0) {
    const size_t w = size_t(width);
    if (interlaced) {
      for (int32_t y : GifInterlacedRows(height)) enc->Pixels(pixels + size_t(y) * w, w, mask);
    } else {
      enc->Pixels(pixels, w * size_t(height), mask);
    }
  }
  enc->Finish();
}

}  // namespace

void GIFLZWCompress(TStream& stream, int32_t width, int32_t height, bool interlaced, const uint8_t* pixels,
                    int32_t bitsPerPixel) {
  const int codeSize = std::clamp(bitsPerPixel, 2, 8);
  if (codeSize <= 4) Encode<TDirectTable>(stream, width, height, interlaced, pixels, codeSize);
  else Encode<THashedTable>(stream, width, height, interlaced, pixels, codeSize);
}
