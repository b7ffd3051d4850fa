// Region and area records and the growable arrays that hold them.
// The records have the same bytes in memory and in the list files.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "imaging/Imgdefs.h"

struct TRegionRec {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  uint8_t Marked = 0;
  uint8_t Pad[3] = {0, 0, 0};
  int32_t CharWidth = 0;
  int32_t CharHeight = 0;
  uint32_t BackColor = 0;
};
static_assert(sizeof(TRegionRec) == 32, "region record is 32 bytes");
static_assert(offsetof(TRegionRec, Marked) == 16 && offsetof(TRegionRec, CharWidth) == 20 &&
                  offsetof(TRegionRec, BackColor) == 28,
              "region record layout");

struct TAreaRec {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  int32_t CharWidth = 0;
  int32_t CharHeight = 0;
  int32_t RegionCount = 0;
};
static_assert(sizeof(TAreaRec) == 28, "area record is 28 bytes");

// Growable array of fixed-size records; a bad index raises EArrayError.
template <class T>
class TBaseArray {
 public:
  int32_t Count() const { return int32_t(items_.size()); }
  void Add(const T& rec) { items_.push_back(rec); }
  T Get(int32_t i) const { return items_.at(Check(i)); }
  const T& operator[](int32_t i) const { return items_[Check(i)]; }
  T& At(int32_t i) { return items_[Check(i)]; }
  void Put(int32_t i, const T& rec) { items_[Check(i)] = rec; }
  void Insert(int32_t i, const T& rec) {
    if (i < 0 || i > Count()) throw EArrayError("Array index out of bounds");
    items_.insert(items_.begin() + i, rec);
  }
  void Delete(int32_t i) { items_.erase(items_.begin() + Check(i)); }
  void Clear() { items_.clear(); }
  const std::vector<T>& Items() const { return items_; }
  std::vector<T>& Items() { return items_; }

 private:
  size_t Check(int32_t i) const {
    if (i < 0 || i >= Count()) throw EArrayError("Array index out of bounds (" + std::to_string(i) + ")");
    return size_t(i);
  }
  std::vector<T> items_;
};

using TRegionList = TBaseArray<TRegionRec>;
using TAreaList = TBaseArray<TAreaRec>;

// Ascending list of 16-bit values, duplicates kept; values are truncated to
// 16 bits on the way in.
class TSmallIntArray : public TBaseArray<int16_t> {
 public:
  void SortedAdd(int32_t v) {
    const int16_t s = int16_t(uint16_t(uint32_t(v) & 0xFFFF));
    auto& it = Items();
    it.insert(std::lower_bound(it.begin(), it.end(), s), s);
  }
  int16_t Value(int32_t i) const { return (*this)[i]; }
  // Element count / 2 of the ascending list; 0 when empty.
  int16_t Median() const { return Count() ? Value(Count() / 2) : int16_t(0); }

  // Many values at once: append them, then sort once. The list then holds
  // what the same sorted adds would have made.
  void AddUnsorted(int32_t v) { Items().push_back(int16_t(uint16_t(uint32_t(v) & 0xFFFF))); }
  void SortAscending() { std::sort(Items().begin(), Items().end()); }
  // Sorts, reads the median and empties the list.
  int16_t TakeMedian() {
    SortAscending();
    const int16_t m = Median();
    Clear();
    return m;
  }
};
