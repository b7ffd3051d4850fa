#include "StretchCopy.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "imaging/CopyRoutines.h"

namespace {

using u128 = unsigned __int128;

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

// The spans of destination indices [k0, k1): floor(k * w / n) stepped on
// with quotient and remainder, one wide division in all.
std::vector<TSpan> Spans(int64_t k0, int64_t k1, int64_t srcStart, int64_t w, int64_t n, int32_t limit) {
  std::vector<TSpan> spans(size_t(k1 - k0));
  const uint64_t un = uint64_t(n), stepQ = uint64_t(w) / un, stepR = uint64_t(w) % un;
  const u128 first = u128(uint64_t(k0)) * uint64_t(w);
  uint64_t q = uint64_t(first / un), r = uint64_t(first % un);  // q = floor(k * w / n), r the rest
  for (int64_t k = k0; k < k1; ++k) {
    const int64_t a = int64_t(q);
    q += stepQ;
    r += stepR;  // both below n < 2^63: no wrap
    if (r >= un) {
      r -= un;
      ++q;
    }
    const int64_t b = std::max(a + 1, int64_t(q));
    // srcStart + b <= srcStart + w, the source's other edge: no overflow.
    const int64_t lo = std::clamp<int64_t>(srcStart + a, 0, limit);
    const int64_t hi = std::clamp<int64_t>(srcStart + b, 0, limit);
    spans[size_t(k - k0)] = {int32_t(lo), int32_t(hi)};
  }
  return spans;
}

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
uint32_t Load32BE(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}
uint64_t Load64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
void Store64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// acc[lo, hi) = and of the same bytes of rows; eight bytes at a time.
void AndRows(const TBitmap& src, int32_t r0, int32_t r1, size_t lo, size_t hi, uint8_t* acc) {
  if (r1 - r0 >= 2) {
    const uint8_t *a = src.ScanLine(r0), *b = src.ScanLine(r0 + 1);
    size_t x = lo;
    for (; x + 8 <= hi; x += 8) Store64(acc + x, Load64(a + x) & Load64(b + x));
    for (; x < hi; ++x) acc[x] = a[x] & b[x];
    r0 += 2;
  } else {
    std::memcpy(acc + lo, src.ScanLine(r0) + lo, hi - lo);
    ++r0;
  }
  for (int32_t r = r0; r < r1; ++r) {
    const uint8_t* row = src.ScanLine(r);
    size_t x = lo;
    for (; x + 8 <= hi; x += 8) Store64(acc + x, Load64(acc + x) & Load64(row + x));
    for (; x < hi; ++x) acc[x] &= row[x];
  }
}

// Whether bits [lo, hi) of a most-significant-first bit row are all set;
// the row must have eight readable bytes past bit hi.
bool AllSet(const uint8_t* bits, int32_t lo, int32_t hi) {
  for (;;) {
    const int32_t n = std::min(hi - lo, 56);
    const uint64_t v = __builtin_bswap64(Load64(bits + (lo >> 3))) << (lo & 7);
    const uint64_t mask = ~uint64_t(0) << (64 - n);
    if ((v & mask) != mask) return false;
    lo += n;
    if (lo >= hi) return true;
  }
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
    if (bpp_ == 1) MakeWindows();
    if (bytes_ == 3 && std::all_of(cols_.begin(), cols_.end(),
                                   [](const TSpan& s) { return s.hi - s.lo == 1 || s.hi - s.lo == 2; })) {
      // The four-byte loads of a column read the first byte of pixel hi,
      // and its store the first byte of the next column: both must exist.
      while (pairsEnd_ + 1 < n && cols_[pairsEnd_].hi < cmax_) ++pairsEnd_;
    }
    if (bpp_ == 1) out_.assign((n + 7) / 8 + 8, 0);
    CheckIdentity();
  }

  void Run() {
    TSpan prev{0, 0};
    const uint8_t* prevRow = nullptr;  // the last row made, when the next may repeat it
    const size_t rowBytes = cols_.size() * size_t(bytes_), offset = size_t(dstX_) * size_t(bytes_);
    for (size_t j = 0; j < rows_.size(); ++j) {
      const TSpan r = rows_[j];
      uint8_t* dstRow = dst_.ScanLine(int32_t(dstY_ + int64_t(j)));
      if (Direct(r, dstRow)) continue;
      if (bpp_ == 1) {
        // Bits are made at the start of a scratch row and then shifted in.
        if (!prevRow || !(r == prev)) MakeRow(r, out_.data());
        _CopyBits(dstRow, out_.data(), dstX_, int64_t(cols_.size()), 0);
        prevRow = out_.data();
      } else {
        if (prevRow && r == prev) std::memcpy(dstRow + offset, prevRow + offset, rowBytes);
        else MakeRow(r, dstRow + offset);
        prevRow = dstRow;
      }
      prev = r;
    }
  }

 private:
  // The column spans are one source column each, consecutive and all on
  // the page (a 1:1 copy across): the row goes straight through as bits.
  void CheckIdentity() {
    identity_ = !cols_.empty();
    for (size_t k = 0; k < cols_.size() && identity_; ++k)
      identity_ = cols_[k].hi == cols_[k].lo + 1 && cols_[k].lo == cols_[0].lo + int32_t(k);
  }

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

  // One destination row into `o`: the row's bits, or its bytes in place.
  void MakeRow(const TSpan& r, uint8_t* o) {
    if (r.Empty() || cmin_ < 0) {
      const size_t n = bpp_ == 1 ? (cols_.size() + 7) / 8 : cols_.size() * size_t(bytes_);
      std::fill(o, o + n, uint8_t(0xFF));  // all white paper
      return;
    }
    if (bpp_ == 1) {
      AndRows(src_, r.lo, r.hi, size_t(cmin_ >> 3), size_t((cmax_ + 7) >> 3), acc_.data());
      RowBits(o);
    } else {
      // One source row is read in place; several are and-ed first.
      const uint8_t* line = src_.ScanLine(r.lo);
      if (r.hi - r.lo > 1) {
        AndRows(src_, r.lo, r.hi, size_t(cmin_) * size_t(bytes_), size_t(cmax_) * size_t(bytes_), acc_.data());
        line = acc_.data();
      }
      if (bytes_ == 3) RowBytes3(line, o);
      else RowBytesN(line, o);
    }
  }

  // Each column's source bits as a mask in the big-endian 32-bit word at
  // its first byte, when every span fits one (up to 25 bits); an empty span
  // has an empty mask, which is always all set: white paper.
  void MakeWindows() {
    windows_ = true;
    for (const TSpan& s : cols_)
      if (!s.Empty() && s.hi - s.lo > 25) windows_ = false;
    if (!windows_) return;
    win_.resize(cols_.size());
    for (size_t k = 0; k < cols_.size(); ++k) {
      const TSpan& s = cols_[k];
      if (s.Empty()) {
        win_[k] = {0, 0};
        continue;
      }
      const int shift = 32 - (s.lo & 7) - (s.hi - s.lo);
      win_[k] = {uint32_t(s.lo >> 3), uint32_t(((uint64_t(1) << (s.hi - s.lo)) - 1) << shift)};
    }
  }

  void RowBits(uint8_t* o) {
    const uint8_t* a = acc_.data();
    const size_t n = cols_.size();
    size_t k = 0;
    if (windows_) {
      const TWindow* w = win_.data();
      for (; k + 8 <= n; k += 8) {
        unsigned byte = 0;
        for (int b = 0; b < 8; ++b) {
          const TWindow& x = w[k + size_t(b)];
          byte = (byte << 1) | unsigned((Load32BE(a + x.byte) & x.mask) == x.mask);
        }
        *o++ = uint8_t(byte);
      }
    }
    unsigned cur = 0;
    int filled = 0;
    for (; k < n; ++k) {
      const TSpan& s = cols_[k];
      cur = (cur << 1) | unsigned(s.Empty() || AllSet(a, s.lo, s.hi));
      if (++filled == 8) {
        *o++ = uint8_t(cur);
        cur = 0;
        filled = 0;
      }
    }
    if (filled) *o = uint8_t(cur << (8 - filled));
  }

  void RowBytes3(const uint8_t* line, uint8_t* o) {
    size_t k = 0;
    // Spans of one or two pixels: the and of the first and the last, four
    // bytes at a time; the fourth byte read belongs to a pixel of the
    // columns' source range and the fourth written to the next column,
    // which overwrites it.
    for (; k < pairsEnd_; ++k, o += 3) {
      const TSpan& s = cols_[k];
      Store32(o, Load32(line + size_t(s.lo) * 3) & Load32(line + size_t(s.hi - 1) * 3));
    }
    for (; k < cols_.size(); ++k) {
      const TSpan& s = cols_[k];
      const uint8_t* p = line + size_t(s.lo) * 3;
      switch (s.hi - s.lo) {
        case 1:
          o[0] = p[0];
          o[1] = p[1];
          o[2] = p[2];
          break;
        case 2:
          o[0] = p[0] & p[3];
          o[1] = p[1] & p[4];
          o[2] = p[2] & p[5];
          break;
        default: {
          uint8_t b = 0xFF, g = 0xFF, r = 0xFF;
          for (const uint8_t* e = line + size_t(std::max(s.hi, s.lo)) * 3; p < e; p += 3) {
            b &= p[0];
            g &= p[1];
            r &= p[2];
          }
          o[0] = b;
          o[1] = g;
          o[2] = r;
        }
      }
      o += 3;
    }
  }

  void RowBytesN(const uint8_t* line, uint8_t* o) {
    const size_t n = size_t(bytes_);
    for (const TSpan& s : cols_) {
      std::fill(o, o + n, uint8_t(0xFF));
      for (int32_t x = s.lo; x < s.hi; ++x)
        for (size_t c = 0; c < n; ++c) o[c] &= line[size_t(x) * n + c];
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
  struct TWindow {
    uint32_t byte, mask;
  };
  bool windows_ = false;
  size_t pairsEnd_ = 0;  // columns [0, pairsEnd_) take the four-byte path
  std::vector<TWindow> win_;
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
  s.Run();
  dst.Touch();
}
