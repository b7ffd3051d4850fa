// The TIFF LZW encoder: greedy longest match against a hashed string table.
#include <cstring>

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

TTiffLzwEncoder::TTiffLzwEncoder() : table_(std::make_unique<TLzwStringTable>()) {
  for (int b = 0; b < 2; ++b) {
    chains_[b].code[1] = uint16_t(b ? 0xFF : 0x00);
    chains_[b].longest = 1;
  }
  out_.reserve(1 << 16);
  Code(kClear);
}

TTiffLzwEncoder::~TTiffLzwEncoder() = default;

void TTiffLzwEncoder::Code(uint32_t code) {
  acc_ = acc_ << width_ | code;
  bits_ += width_;
  if (bits_ >= 32) {
    const uint32_t v = __builtin_bswap32(uint32_t(acc_ >> (bits_ - 32)));
    std::memcpy(stage_ + staged_, &v, 4);
    staged_ += 4;
    bits_ -= 32;
    if (staged_ == sizeof stage_) Drain();
  }
}

// Emits `cur` and makes `cur` + `c` the next entry, at `slot` of the hash
// table. The reader makes each entry one code later than we do and widens
// its codes one entry early: so the width grows when our next entry reaches
// 512, 1024 and 2048.
void TTiffLzwEncoder::Grow(uint32_t cur, uint32_t c, uint32_t slot) {
  Code(cur);
  table_->Insert(slot, cur, c, next_);
  if (c == 0x00 || c == 0xFF) {
    TRunChain& chain = chains_[c & 1];
    if (cur == chain.code[chain.longest]) chain.code[++chain.longest] = uint16_t(next_);
  }
  ++next_;
  if (next_ == kTableFull) {
    Code(kClear);
    table_->Clear();
    next_ = kFirstFree;
    width_ = 9;
    chains_[0].longest = chains_[1].longest = 1;
  } else if (next_ == (1u << width_)) {
    ++width_;
  }
}

// From the string `c` alone, through the run of `c` that follows at `p`
// (up to `end`): while the run is longer than what the table holds, the
// longest run string is emitted and the table learns one byte more, which
// is what byte-by-byte matching would do, at one step per code. Returns
// where the run ends; `cur` is the string matched there.
size_t TTiffLzwEncoder::Run(const uint8_t* p, const uint8_t* end, uint32_t c, uint32_t& cur) {
  const uint8_t* q = p;
  const uint64_t pattern = 0x0101010101010101ull * c;
  uint64_t word;
  while (end - q >= 8 && (std::memcpy(&word, q, 8), word == pattern)) q += 8;
  while (q < end && *q == c) ++q;
  size_t left = size_t(q - p);
  TRunChain& chain = chains_[c & 1];
  uint32_t have = 1;  // cur is c repeated `have` times
  while (left > chain.longest - have) {
    // The longest run string, then one more c that the table lacks.
    left -= chain.longest - have + 1;
    const uint32_t longest = chain.code[chain.longest];
    Grow(longest, c, table_->FreeSlot(longest, c));
    have = 1;
  }
  cur = chain.code[have + left];
  return size_t(q - p);
}

void TTiffLzwEncoder::Put(const uint8_t* data, size_t size) {
  size_t i = 0;
  uint32_t cur = cur_;
  if (cur == kNoCode) {
    if (size == 0) return;
    cur = data[i++];
  }
  TLzwStringTable& t = *table_;
  while (i < size) {
    const uint32_t c = data[i++];
    uint32_t slot = 0;
    const uint32_t code = t.Find(cur, c, slot);
    if (code) {
      cur = code;
      continue;
    }
    Grow(cur, c, slot);
    cur = c;
    // A run of white or black bytes (or of unchanged pixels after the
    // predictor) goes on: take it in one step when it is long.
    if ((c == 0x00 || c == 0xFF) && size - i >= 8) {
      uint64_t word;
      std::memcpy(&word, data + i, 8);
      if (word == 0x0101010101010101ull * c) i += Run(data + i, data + size, c, cur);
    }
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
  Drain();
  while (bits_ > 0) {
    out_.push_back(uint8_t(bits_ >= 8 ? acc_ >> (bits_ - 8) : acc_ << (8 - bits_)));
    bits_ -= 8;
  }
  bits_ = 0;
  acc_ = 0;
}
