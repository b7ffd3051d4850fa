#include "StretchCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CopyRoutines.h"

namespace {

using u128 = unsigned __int128;

// floor(i * w / n) for 0 <= i <= n, w > 0, n > 0; exact for any 64-bit values.
int64_t ScaledIndex(int64_t i, int64_t w, int64_t n) {
  return int64_t(u128(uint64_t(i)) * uint64_t(w) / uint64_t(n));
}

// The indices k of [0, n) whose position start + k lies in [0, limit):
// [k0, k1). start + n must not overflow (it is the rectangle's other edge).
bool VisibleRange(int64_t start, int64_t n, int64_t limit, int64_t& k0, int64_t& k1) {
  const int64_t end = start + n;
  if (end <= 0 || start >= limit) return false;
  k0 = start < 0 ? -start : 0;
  k1 = end > limit ? limit - start : n;
  return k0 < k1;
}

// The source pixels [lo, hi) one destination column or row takes, clipped
// to the source bitmap; empty (lo >= hi) when all of them lie outside.
struct TSpan {
  int32_t lo, hi;
  bool Empty() const { return lo >= hi; }
  friend bool operator==(const TSpan&, const TSpan&) = default;
};

std::vector<TSpan> Spans(int64_t k0, int64_t k1, int64_t srcStart, int64_t w, int64_t n, int32_t limit) {
  std::vector<TSpan> spans(size_t(k1 - k0));
  for (int64_t k = k0; k < k1; ++k) {
    const int64_t a = ScaledIndex(k, w, n);
    const int64_t b = std::max(a + 1, ScaledIndex(k + 1, w, n));
    // srcStart + b <= srcStart + w, the source's other edge: no overflow.
    const int64_t lo = std::clamp<int64_t>(srcStart + a, 0, limit);
    const int64_t hi = std::clamp<int64_t>(srcStart + b, 0, limit);
    spans[size_t(k - k0)] = {int32_t(lo), int32_t(hi)};
  }
  return spans;
}

uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// acc[lo, hi) = and of the same bytes of rows; eight bytes at a time.
void AndRows(const TBitmap& src, int32_t r0, int32_t r1, size_t lo, size_t hi, uint8_t* acc) {
  std::memcpy(acc + lo, src.ScanLine(r0) + lo, hi - lo);
  for (int32_t r = r0 + 1; r < r1; ++r) {
    const uint8_t* row = src.ScanLine(r);
    size_t x = lo;
    for (; x + 8 <= hi; x += 8) Store64(acc + x, Load64(acc + x) & Load64(row + x));
    for (; x < hi; ++x) acc[x] &= row[x];
  }
}

// Whether bits [lo, hi) of a most-significant-first bit row are all set;
// the row must have eight readable bytes past bit hi.
bool AllSet(const uint8_t* bits, int32_t lo, int32_t hi) {
  while (hi - lo > 56) {
    if (!AllSet(bits, lo, lo + 56)) return false;
    lo += 56;
  }
  const uint64_t v = __builtin_bswap64(Load64(bits + (lo >> 3))) << (lo & 7);
  const uint64_t mask = ~uint64_t(0) << (64 - (hi - lo));
  return (v & mask) == mask;
}

class TStretcher {
 public:
  TStretcher(const TBitmap& src, TBitmap& dst, std::vector<TSpan> cols, std::vector<TSpan> rows, int64_t dstX,
             int64_t dstY)
      : src_(src), dst_(dst), cols_(std::move(cols)), rows_(std::move(rows)), dstX_(dstX), dstY_(dstY) {
    bpp_ = src.BitsPerPixel();
    bytes_ = bpp_ / 8;
    for (const TSpan& s : cols_)
      if (!s.Empty()) {
        if (cmin_ < 0) cmin_ = s.lo;
        cmax_ = s.hi;
      }
    acc_.assign(src.RowBytes() + 16, 0);
    const size_t n = cols_.size();
    out_.assign(bpp_ == 1 ? (n + 7) / 8 + 8 : n * size_t(bytes_), 0);
  }

  void Run() {
    TSpan prev{0, 0};
    bool have = false;
    for (size_t j = 0; j < rows_.size(); ++j) {
      const TSpan r = rows_[j];
      uint8_t* dstRow = dst_.ScanLine(int32_t(dstY_ + int64_t(j)));
      if (Direct(r, dstRow)) continue;
      if (!have || !(r == prev)) {
        MakeRow(r);
        prev = r;
        have = true;
      }
      if (bpp_ == 1) _CopyBits(dstRow, out_.data(), dstX_, int64_t(cols_.size()), 0);
      else std::memcpy(dstRow + size_t(dstX_) * size_t(bytes_), out_.data(), cols_.size() * size_t(bytes_));
    }
  }

  // The column spans are one source column each, consecutive and all on
  // the page (a 1:1 copy across): the row goes straight through as bits.
  void CheckIdentity() {
    identity_ = !cols_.empty();
    for (size_t k = 0; k < cols_.size() && identity_; ++k)
      identity_ = cols_[k].hi == cols_[k].lo + 1 && cols_[k].lo == cols_[0].lo + int32_t(k);
  }

 private:
  // A 1:1 copy across: the and of the rows (or the one row itself) goes
  // straight into the destination row.
  bool Direct(const TSpan& r, uint8_t* dstRow) {
    if (!identity_ || r.Empty()) return false;
    const int64_t n = int64_t(cols_.size());
    const uint8_t* from = src_.ScanLine(r.lo);
    if (bpp_ == 1) {
      if (r.hi - r.lo > 1) {
        AndRows(src_, r.lo, r.hi, size_t(cmin_ >> 3), size_t((cmax_ + 7) >> 3), acc_.data());
        from = acc_.data();
      }
      _CopyBits(dstRow, from, dstX_, n, cols_[0].lo);
    } else {
      const size_t lo = size_t(cmin_) * size_t(bytes_), hi = size_t(cmax_) * size_t(bytes_);
      if (r.hi - r.lo > 1) {
        AndRows(src_, r.lo, r.hi, lo, hi, acc_.data());
        from = acc_.data();
      }
      std::memcpy(dstRow + size_t(dstX_) * size_t(bytes_), from + lo, hi - lo);
    }
    return true;
  }

  void MakeRow(const TSpan& r) {
    if (r.Empty() || cmin_ < 0) {
      std::fill(out_.begin(), out_.end(), uint8_t(0xFF));  // all white paper
      return;
    }
    if (bpp_ == 1) {
      AndRows(src_, r.lo, r.hi, size_t(cmin_ >> 3), size_t((cmax_ + 7) >> 3), acc_.data());
      RowBits();
    } else {
      AndRows(src_, r.lo, r.hi, size_t(cmin_) * size_t(bytes_), size_t(cmax_) * size_t(bytes_), acc_.data());
      if (bytes_ == 3) RowBytes3();
      else RowBytesN();
    }
  }

  void RowBits() {
    uint8_t* o = out_.data();
    unsigned cur = 0;
    int filled = 0;
    for (const TSpan& s : cols_) {
      cur = (cur << 1) | unsigned(s.Empty() || AllSet(acc_.data(), s.lo, s.hi));
      if (++filled == 8) {
        *o++ = uint8_t(cur);
        cur = 0;
        filled = 0;
      }
    }
    if (filled) *o = uint8_t(cur << (8 - filled));
  }

  void RowBytes3() {
    uint8_t* o = out_.data();
    for (const TSpan& s : cols_) {
      uint8_t b = 0xFF, g = 0xFF, r = 0xFF;
      for (const uint8_t* p = acc_.data() + size_t(s.lo) * 3, *e = acc_.data() + size_t(s.hi) * 3; p < e; p += 3) {
        b &= p[0];
        g &= p[1];
        r &= p[2];
      }
      o[0] = b;
      o[1] = g;
      o[2] = r;
      o += 3;
    }
  }

  void RowBytesN() {
    uint8_t* o = out_.data();
    const size_t n = size_t(bytes_);
    for (const TSpan& s : cols_) {
      std::fill(o, o + n, uint8_t(0xFF));
      for (int32_t x = s.lo; x < s.hi; ++x)
        for (size_t c = 0; c < n; ++c) o[c] &= acc_[size_t(x) * n + c];
      o += n;
    }
  }

  const TBitmap& src_;
  TBitmap& dst_;
  std::vector<TSpan> cols_, rows_;
  int64_t dstX_, dstY_;
  int bpp_ = 1, bytes_ = 0;
  int32_t cmin_ = -1, cmax_ = -1;
  bool identity_ = false;
  std::vector<uint8_t> acc_, out_;
};

}  // namespace

bool StretchCopyPossible(const TBitmap& src, const TBitmap& dst) {
  if (src.PixelFormat() != dst.PixelFormat() || src.BitsPerPixel() != dst.BitsPerPixel()) return false;
  const int bpp = src.BitsPerPixel();
  return bpp == 1 || (bpp >= 8 && bpp % 8 == 0);
}

void StretchCopy(const TBitmap& src, const TStretchRect& from, TBitmap& dst, const TStretchRect& to) {
  if (&src == &dst || !StretchCopyPossible(src, dst) || src.Empty() || dst.Empty()) return;
  int64_t w, h, w2, h2;
  if (__builtin_sub_overflow(from.Right, from.Left, &w) || __builtin_sub_overflow(from.Bottom, from.Top, &h) ||
      __builtin_sub_overflow(to.Right, to.Left, &w2) || __builtin_sub_overflow(to.Bottom, to.Top, &h2))
    return;
  if (w <= 0 || h <= 0 || w2 <= 0 || h2 <= 0) return;
  int64_t i0, i1, j0, j1;
  if (!VisibleRange(to.Left, w2, dst.Width(), i0, i1) || !VisibleRange(to.Top, h2, dst.Height(), j0, j1)) return;
  TStretcher s(src, dst, Spans(i0, i1, from.Left, w, w2, src.Width()), Spans(j0, j1, from.Top, h, h2, src.Height()),
               to.Left + i0, to.Top + j0);
  s.CheckIdentity();
  s.Run();
  dst.Touch();
}
