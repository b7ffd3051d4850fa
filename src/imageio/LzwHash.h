// The string table of the LZW encoders: (prefix code, next byte) -> code,
// an open-addressed hash table small enough to stay in the first-level
// cache. A slot holds key << 12 | code; codes are never 0 here (the first
// code made is above the clear code), so 0 marks an empty slot.
#pragma once

#include <cstdint>
#include <cstring>

class TLzwHashTable {
 public:
  static constexpr int kBits = 13;  // 8192 slots for at most 4096 codes
  static constexpr uint32_t kSize = 1u << kBits;
  static constexpr uint32_t kMask = kSize - 1;

  TLzwHashTable() { Clear(); }
  void Clear() { std::memset(slots_, 0, sizeof slots_); }

  static uint32_t Key(uint32_t prefix, uint32_t byte) { return prefix << 8 | byte; }

  // The code of `key`, or 0 when the table does not hold it; `slot` is then
  // where Insert puts it.
  uint32_t Find(uint32_t key, uint32_t& slot) const {
    uint32_t h = (key * 0x9E3779B1u) >> (32 - kBits);
    for (;;) {
      const uint32_t e = slots_[h];
      if (e == 0) {
        slot = h;
        return 0;
      }
      if ((e >> 12) == key) return e & 0xFFF;
      h = (h + 1) & kMask;
    }
  }
  void Insert(uint32_t slot, uint32_t key, uint32_t code) { slots_[slot] = key << 12 | code; }

 private:
  uint32_t slots_[kSize];
};
