// The TIFF LZW encoder: greedy longest match against a hashed string table.
#include "LzwHash.h"
#include "Tiflzw.h"

namespace {
constexpr uint32_t kClear = 256;
constexpr uint32_t kEndOfInfo = 257;
constexpr uint32_t kFirstFree = 258;
// Entries stop one short of 4095, as readers of the format expect.
constexpr uint32_t kTableFull = 4094;
constexpr uint32_t kNoCode = 0xFFFFFFFFu;
}  // namespace

TTiffLzwEncoder::TTiffLzwEncoder() : table_(std::make_unique<TLzwHashTable>()) {
  out_.reserve(1 << 16);
  Code(kClear);
}

TTiffLzwEncoder::~TTiffLzwEncoder() = default;

void TTiffLzwEncoder::Code(uint32_t code) {
  acc_ = acc_ << width_ | code;
  bits_ += width_;
  if (bits_ >= 32) {
    const uint32_t v = uint32_t(acc_ >> (bits_ - 32));
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out_.insert(out_.end(), b, b + 4);
    bits_ -= 32;
  }
}

// The reader makes each entry one code later than we do and widens its
// codes one entry early: so the width grows when our next entry reaches
// 512, 1024 and 2048.
void TTiffLzwEncoder::Put(const uint8_t* data, size_t size) {
  size_t i = 0;
  uint32_t cur = cur_;
  if (cur == kNoCode) {
    if (size == 0) return;
    cur = data[i++];
  }
  TLzwHashTable& t = *table_;
  for (; i < size; ++i) {
    const uint32_t c = data[i];
    const uint32_t key = TLzwHashTable::Key(cur, c);
    uint32_t slot = 0;
    const uint32_t code = t.Find(key, slot);
    if (code) {
      cur = code;
      continue;
    }
    Code(cur);
    t.Insert(slot, key, next_++);
    if (next_ == kTableFull) {
      Code(kClear);
      t.Clear();
      next_ = kFirstFree;
      width_ = 9;
    } else if (next_ == (1u << width_)) {
      ++width_;
    }
    cur = c;
  }
  cur_ = cur;
}

void TTiffLzwEncoder::Finish() {
  if (cur_ != kNoCode) {
    Code(cur_);
    cur_ = kNoCode;
    // The reader makes an entry for this code too.
    const uint32_t made = next_ + 1;
    if (made == kTableFull) {
      Code(kClear);
      width_ = 9;
    } else if (made == (1u << width_)) {
      ++width_;
    }
  }
  Code(kEndOfInfo);
  while (bits_ > 0) {
    out_.push_back(uint8_t(bits_ >= 8 ? acc_ >> (bits_ - 8) : acc_ << (8 - bits_)));
    bits_ -= 8;
  }
  bits_ = 0;
  acc_ = 0;
}
