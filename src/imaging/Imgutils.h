// THash1: a small hash set of packed 24-bit colours, used to count the
// distinct colours of an image.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class THash1 {
 public:
  // 2^bits slots; every caller in this program uses 13 (8192 slots).
  explicit THash1(int32_t bits);
  ~THash1();
  THash1(const THash1&) = delete;
  THash1& operator=(const THash1&) = delete;

  // True when the key was new (the count grows), false when already there.
  bool Insert(int32_t key);
  bool KeyPresent(int32_t key) const;
  // The low bits of the key.
  int32_t HashFunc(int32_t key) const { return key & (size_ - 1); }

  int32_t Bits() const { return bits_; }
  int32_t Size() const { return size_; }
  int32_t Count() const { return count_; }
  // 0 empty, 1 one key, 2 a chain (exposed for tests of the layout).
  uint8_t SlotState(int32_t slot) const { return state_[size_t(slot)]; }
  // Keys of a chain slot in chain order.
  std::vector<int32_t> ChainKeys(int32_t slot) const;

 private:
  struct Node {
    int32_t key;
    Node* next;
  };
  union Content {
    int32_t key;
    Node* first;
  };
  void FreeChains();

  int32_t bits_;
  int32_t size_;
  int32_t count_ = 0;
  std::vector<uint8_t> state_;
  std::vector<Content> content_;
};
