// Bit readers over a byte span: most significant bit first, with each byte
// optionally bit-reversed (TIFF fill order 2). Reading past the end yields
// zero bits; Overrun() tells when that happened, so decoders can stop.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "CcittTables.h"

class TBitReader {
 public:
  TBitReader(const uint8_t* data, size_t size, bool reversed = false)
      : begin_(data), p_(data), end_(data + size), reversed_(reversed) {}

  // Position in bits from the start of the data.
  int64_t BitPos() const { return int64_t(p_ - begin_) * 8 - bits_ + padBits_; }
  int64_t TotalBits() const { return int64_t(end_ - begin_) * 8; }
  // Only once the last byte is loaded can the position reach the end.
  bool AtEnd() const { return (padBits_ > 0 || p_ == end_) && BitPos() >= TotalBits(); }

  void SetBitPos(int64_t pos) {
    if (pos < 0) pos = 0;
    if (pos > TotalBits()) pos = TotalBits();
    p_ = begin_ + pos / 8;
    acc_ = 0;
    bits_ = 0;
    padBits_ = 0;
    Refill();
    Skip(int(pos % 8));
  }

  // At least 57 bits are valid after a refill.
  void Refill() {
    if (bits_ > 56) return;
    if (!reversed_ && end_ - p_ >= 8) {
      uint64_t w;
      std::memcpy(&w, p_, 8);
      w = __builtin_bswap64(w);
      acc_ |= w >> bits_;
      p_ += (63 - bits_) >> 3;
      bits_ |= 56;
      return;
    }
    while (bits_ <= 56) {
      uint64_t b = 0;
      if (p_ < end_) {
        b = reversed_ ? ccitt::kReversedBits[*p_] : *p_;
        ++p_;
      } else {
        padBits_ += 8;
      }
      acc_ |= b << (56 - bits_);
      bits_ += 8;
    }
  }

  // The next n bits (1..32), right-aligned; call Refill first when fewer may be present.
  uint32_t Peek(int n) const { return uint32_t(acc_ >> (64 - n)); }
  uint64_t Window() const { return acc_; }
  int Available() const { return bits_; }
  void Skip(int n) {
    acc_ = n < 64 ? acc_ << n : 0;
    bits_ -= n;
  }
  uint32_t Get(int n) {
    Refill();
    const uint32_t v = Peek(n);
    Skip(n);
    return v;
  }

 private:
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  int64_t padBits_ = 0;  // zero bits supplied past the end
  bool reversed_;
};

// Packs code words most significant bit first into a growing byte vector.
class TBitWriter {
 public:
  explicit TBitWriter(std::vector<uint8_t>& out) : out_(out) {}
  void Put(uint32_t code, int len) {
    acc_ = (acc_ << len) | (code & ((uint64_t(1) << len) - 1));
    bits_ += len;
    while (bits_ >= 8) {
      bits_ -= 8;
      out_.push_back(uint8_t(acc_ >> bits_));
    }
  }
  // Pending bits (0..7) and their value, right-aligned.
  int PendingBits() const { return bits_; }
  uint8_t PendingValue() const { return uint8_t(acc_ & ((1u << bits_) - 1)); }
  void SetPending(uint8_t value, int bits) {
    acc_ = value & ((1u << bits) - 1);
    bits_ = bits;
  }
  // Pads the pending bits with zeros to a whole byte.
  void Align() {
    if (bits_ > 0) Put(0, 8 - bits_);
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int bits_ = 0;
};
