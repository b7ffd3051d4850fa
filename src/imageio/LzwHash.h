// The string tables of the LZW encoders: (prefix code, next byte) -> code.
#pragma once

#include <cstdint>
#include <cstring>

// An open-addressed hash table small enough to stay in the first-level
// cache. A slot holds key << 12 | code; codes here are never 0 (the first
// code made is above the clear code), so 0 marks an empty slot.
class TLzwHashTable {
 public:
  static constexpr int kBits = 13;  // 8192 slots for at most 4096 codes
  static constexpr uint32_t kSize = 1u << kBits;
  static constexpr uint32_t kMask = kSize - 1;

  TLzwHashTable() { Clear(); }
  void Clear() { std::memset(slots_, 0, sizeof slots_); }

  // The code of prefix + byte, or 0 when the table does not hold it; `slot`
  // is then where Insert puts it.
  uint32_t Find(uint32_t prefix, uint32_t byte, uint32_t& slot) const {
    const uint32_t key = prefix << 8 | byte;
    uint32_t h = (key * 0x9E3779B1u) >> (32 - kBits);
    for (;;) {
      const uint32_t e = slots_[h];
      if (e == 0) {
        slot = h;
        return 0;
      }
      if (e >> 12 == key) return e & 0xFFF;
      h = (h + 1) & kMask;
    }
  }
  void Insert(uint32_t slot, uint32_t prefix, uint32_t byte, uint32_t code) {
    slots_[slot] = (prefix << 8 | byte) << 12 | code;
  }

 private:
  uint32_t slots_[kSize];
};

// The hash table with, in front of it, the child each prefix last led to:
// on runs and repeated patterns (bilevel pages, flat colour) that is the
// next string four times in five, found with one load instead of a hash
// probe. On noisy data it is right too seldom to pay for itself, so each
// table, from one reset to the next, notes how often it was right and the
// next one goes without it when that was under three times in five; one
// table in eight tries it again.
class TLzwStringTable {
 public:
  TLzwStringTable() { ClearLast(); }

  uint32_t Find(uint32_t prefix, uint32_t byte, uint32_t& slot) {
    if (!remember_) return hash_.Find(prefix, byte, slot);
    const uint32_t last = last_[prefix];
    if (last >> 12 == byte) {
      ++hits_;
      return last & 0xFFF;
    }
    ++probes_;
    const uint32_t code = hash_.Find(prefix, byte, slot);
    if (code) last_[prefix] = byte << 12 | code;
    return code;
  }
  // Where prefix + byte, known to be absent, would go.
  uint32_t FreeSlot(uint32_t prefix, uint32_t byte) const {
    uint32_t slot = 0;
    hash_.Find(prefix, byte, slot);
    return slot;
  }
  void Insert(uint32_t slot, uint32_t prefix, uint32_t byte, uint32_t code) {
    hash_.Insert(slot, prefix, byte, code);
    if (remember_) last_[prefix] = byte << 12 | code;
  }

  void Clear() {
    hash_.Clear();
    if (remember_) {
      if (2 * hits_ < 3 * probes_) {
        remember_ = false;
        without_ = 7;
      }
    } else if (--without_ == 0) {
      remember_ = true;
    }
    hits_ = probes_ = 0;
    if (remember_) ClearLast();
  }

 private:
  void ClearLast() { std::memset(last_, 0xFF, sizeof last_); }

  TLzwHashTable hash_;
  uint32_t last_[4096];  // byte << 12 | code; all ones: none
  bool remember_ = true;
  int without_ = 0;  // tables still to go without
  uint64_t hits_ = 0, probes_ = 0;
};
