#include "Tifccitt.h"

#include <algorithm>
#include <cstring>

using namespace ccitt;

namespace {

constexpr int32_t kMaxRun = 1 << 30;

inline size_t RowBytes(int32_t width) { return (size_t(width) + 7) / 8; }

}  // namespace

int32_t RowChanges(const uint8_t* row, int32_t width, std::vector<int32_t>& out) {
  if (out.size() < 8) out.resize(8);
  const int32_t nbytes = int32_t(RowBytes(width));
  int32_t n = 0;
  int32_t x = 0;
  uint8_t colour = 0;
  for (;;) {
    int32_t b = x >> 3;
    if (b >= nbytes) break;
    uint8_t v = uint8_t((row[b] ^ colour) & (0xFF >> (x & 7)));
    while (!v) {
      ++b;
      const uint64_t same = colour ? ~uint64_t(0) : 0;
      while (b + 8 <= nbytes) {
        uint64_t w;
        std::memcpy(&w, row + b, 8);
        if (w != same) break;
        b += 8;
      }
      if (b >= nbytes) break;
      v = uint8_t(row[b] ^ colour);
    }
    if (!v) break;
    x = (b << 3) + __builtin_clz(v) - 24;
    if (x >= width) break;
    if (size_t(n) + 4 >= out.size()) out.resize(out.size() * 2);
    out[size_t(n++)] = x;
    colour = uint8_t(~colour);
  }
  out[size_t(n)] = out[size_t(n) + 1] = out[size_t(n) + 2] = width;
  return n;
}

// ---- decoding ----
//
// The hot loops work on local copies of the bit reader and of the row being
// built, so the compiler can keep them in registers; the decoder object is
// brought up to date once per row.

// The row being decoded, as change positions.
struct TRowBuild {
  std::vector<int32_t>& vec;
  int32_t* cur;
  size_t cap;
  int32_t n = 0;
  int32_t pos = 0;
  int last = 0;  // colour of the pixel before pos
  int32_t width;

  TRowBuild(std::vector<int32_t>& v, int32_t w) : vec(v), cur(v.data()), cap(v.size()), width(w) {}

  void Emit(int colour, int64_t count) {
    if (count > width - pos) count = width - pos;
    if (count <= 0) return;
    if (colour != last) {
      if (size_t(n) + 4 >= cap) {
        vec.resize(cap * 2);
        cur = vec.data();
        cap = vec.size();
      }
      cur[n++] = pos;
      last = colour;
    }
    pos += int32_t(count);
  }
};

namespace {

enum TRunResult : int32_t { rrEOL = -1, rrEnd = -2 };

inline int LeadingZeros(const TBitReader& br) {
  const uint64_t w = br.Window();
  const int avail = br.Available();
  if (w == 0) return avail;
  return std::min(__builtin_clzll(w), avail);
}

// One run of a colour: make-up codes and the terminating code, or an EOL
// (left in place), or the end of the data.
template <bool Black>
inline int32_t ReadRun(TBitReader& br) {
  constexpr int kBits = Black ? kBlackBits : kWhiteBits;
  int32_t total = 0;
  for (;;) {
    br.Refill();
    if (br.AtEnd()) return rrEnd;
    const TRunEntry e = (Black ? kBlackTable.data() : kWhiteTable.data())[br.Peek(kBits)];
    if (e.kind == rkTerm) {
      br.Skip(e.len);
      return std::min(total + e.run, kMaxRun);
    }
    if (e.kind == rkMakeup) {
      br.Skip(e.len);
      total = std::min(total + e.run, kMaxRun);
      continue;
    }
    if (e.kind == rkZeros) {
      const int z = LeadingZeros(br);
      if (z >= 11) {
        if (z < br.Available()) return rrEOL;
        br.Skip(z);  // fill bits
        continue;
      }
      br.Skip(z + 1);  // 000000001, 0000000001, 00000000001: no code, passed over
      continue;
    }
    br.Skip(1);
  }
}

inline int32_t ReadRunOf(TBitReader& br, int colour) { return colour ? ReadRun<true>(br) : ReadRun<false>(br); }

// A 1-D coded row; false at the end of the data.
bool Rows1D(TBitReader& br, TRowBuild& rb, bool atRowStart) {
  int colour = 0;
  while (rb.pos < rb.width) {
    const int32_t run = ReadRunOf(br, colour);
    if (run == rrEOL) {
      if (!atRowStart) return true;  // the row ends early; the EOL begins the next one
      br.Skip(LeadingZeros(br) + 1);
      continue;
    }
    if (run == rrEnd) return false;
    atRowStart = false;
    rb.Emit(colour, run);
    colour ^= 1;
  }
  return true;
}

// T.4 uncompressed mode, entered by an extension code.
void Uncompressed(TBitReader& br, TRowBuild& rb, int& colour) {
  for (;;) {
    br.Refill();
    if (br.AtEnd()) return;
    const int k = LeadingZeros(br);
    if (k <= 4) {
      br.Skip(k + 1);
      rb.Emit(0, k);
      rb.Emit(1, 1);
    } else if (k == 5) {
      br.Skip(6);
      rb.Emit(0, 5);
    } else if (k <= 10) {
      br.Skip(k + 1);
      rb.Emit(0, k - 6);
      colour = int(br.Get(1));
      return;
    } else {
      return;  // not an uncompressed-mode code: the 2-D decoder looks at it
    }
  }
}

// A 2-D coded row against `ref` (change positions and sentinels).
bool Row2D(TBitReader& br, TRowBuild& rb, const int32_t* ref) {
  const int32_t width = rb.width;
  int c = 0;
  int32_t a0 = -1;
  int32_t j = 0;
  bool atStart = true;
  while (a0 < width) {
    br.Refill();
    if (br.AtEnd()) return false;
    const TModeEntry m = kModeTable[br.Peek(kModeBits)];
    if (m.kind == mkVertical) {
      br.Skip(m.len);
      while (ref[j] <= a0) ++j;
      const int32_t b1 = ref[j + ((j & 1) != c)];
      const int32_t a1 = std::clamp(b1 + m.delta, rb.pos, width);
      rb.Emit(c, a1 - rb.pos);
      a0 = a1;
      c ^= 1;
    } else if (m.kind == mkHorizontal) {
      br.Skip(m.len);
      const int32_t r1 = ReadRunOf(br, c);
      if (r1 < 0) return r1 == rrEOL;
      rb.Emit(c, r1);
      const int32_t r2 = ReadRunOf(br, c ^ 1);
      if (r2 < 0) return r2 == rrEOL;
      rb.Emit(c ^ 1, r2);
      a0 = std::max(a0, rb.pos);
    } else if (m.kind == mkPass) {
      br.Skip(m.len);
      while (ref[j] <= a0) ++j;
      const int32_t b2 = ref[j + ((j & 1) != c) + 1];
      rb.Emit(c, b2 - rb.pos);
      if (b2 > a0) a0 = b2;
    } else if (m.kind == mkExtension) {
      if (br.Peek(10) == 0x00F) {  // 0000001111: uncompressed mode
        br.Skip(10);
        Uncompressed(br, rb, c);
        if (rb.pos > a0) a0 = rb.pos;
      } else {
        br.Skip(12);
      }
    } else {  // seven zeros: EOL, fill, the 1-D extension or garbage
      const int z = LeadingZeros(br);
      if (z >= 11 && z < br.Available()) {  // EOL, maybe after fill bits
        if (!atStart) return true;           // the row ends early; the EOL begins the next one
        br.Skip(z + 1);
        if (br.Get(1) == 1) return Rows1D(br, rb, true);
        continue;  // a 2-D row follows
      }
      if (z >= 11) {
        br.Skip(z);
        continue;
      }
      if (br.Peek(12) == 0x00F) {  // 000000001111: uncompressed mode
        br.Skip(12);
        Uncompressed(br, rb, c);
        if (rb.pos > a0) a0 = rb.pos;
      } else {
        br.Skip(12);
      }
    }
    atStart = false;
  }
  return true;
}

// Sets (or clears) bits [a, b) of a row, whole bytes at a time.
template <bool Set>
inline void FillBits(uint8_t* row, int32_t a, int32_t b) {
  const int32_t ia = a >> 3, ib = (b - 1) >> 3;
  const uint8_t ma = uint8_t(0xFF >> (a & 7));
  const uint8_t mb = uint8_t(0xFF << (7 - ((b - 1) & 7)));
  const auto put = [&](int32_t i, uint8_t mask) {
    if (Set) row[i] |= mask;
    else row[i] &= uint8_t(~mask);
  };
  if (ia == ib) {
    put(ia, uint8_t(ma & mb));
    return;
  }
  put(ia, ma);
  put(ib, mb);
  const int32_t n = ib - ia - 1;
  if (n <= 8) {
    for (int32_t i = 1; i <= n; ++i) row[ia + i] = Set ? 0xFF : 0x00;
  } else {
    std::memset(row + ia + 1, Set ? 0xFF : 0x00, size_t(n));
  }
}

template <bool Set>
inline void FillRuns(uint8_t* row, const int32_t* c, int32_t n, int32_t width) {
  int32_t i = 0;
  for (; i + 1 < n; i += 2) FillBits<Set>(row, c[i], c[i + 1]);
  if (i < n) FillBits<Set>(row, c[i], width);
}

}  // namespace

TCcittDecoder::TCcittDecoder(const uint8_t* data, size_t size, int32_t width, bool reversedBits)
    : br_(data, size, reversedBits), width_(std::max(width, 0)) {
  const size_t cap = size_t(std::min(width_, 4096)) + 8;
  ref_.resize(cap);
  cur_.resize(cap);
  ResetReference();
}

void TCcittDecoder::ResetReference() {
  nref_ = 0;
  ref_[0] = ref_[1] = ref_[2] = width_;
}

void TCcittDecoder::SetReference(const uint8_t* row) { nref_ = RowChanges(row, width_, ref_); }

void TCcittDecoder::FinishRow(TRowBuild& rb, uint8_t* row, bool invert) {
  // What a short row did not get is white.
  if (rb.pos < width_ && rb.last) rb.Emit(0, width_ - rb.pos);
  const size_t nbytes = RowBytes(width_);
  std::memset(row, invert ? 0xFF : 0x00, nbytes);
  const int32_t n = rb.n;
  if (invert) FillRuns<false>(row, rb.cur, n, width_);
  else FillRuns<true>(row, rb.cur, n, width_);
  rb.cur[n] = rb.cur[n + 1] = rb.cur[n + 2] = width_;
  std::swap(cur_, ref_);
  nref_ = n;
}

bool TCcittDecoder::Decode1D(uint8_t* row, bool invert) {
  TBitReader br = br_;
  TRowBuild rb(cur_, width_);
  const bool ok = Rows1D(br, rb, true);
  br_ = br;
  FinishRow(rb, row, invert);
  return ok;
}

bool TCcittDecoder::DecodeMH(uint8_t* row, bool invert) {
  const bool ok = Decode1D(row, invert);
  const int64_t pos = br_.BitPos();
  if (pos % 8) br_.SetBitPos(pos + 8 - pos % 8);
  return ok;
}

bool TCcittDecoder::Decode2D(uint8_t* row, bool invert) {
  TBitReader br = br_;
  TRowBuild rb(cur_, width_);
  const bool ok = Row2D(br, rb, ref_.data());
  br_ = br;
  FinishRow(rb, row, invert);
  return ok;
}

// ---- encoding ----

void PutCcittRun(TBitWriter& bw, int colour, int32_t run) {
  const auto& term = colour ? kBlackTerm : kWhiteTerm;
  const auto& makeup = colour ? kBlackMakeup : kWhiteMakeup;
  while (run > 2560) {
    bw.Put(kExtMakeup[12].bits, kExtMakeup[12].len);
    run -= 2560;
  }
  if (run >= 64) {
    const int32_t m = run / 64 * 64;
    const TCode& c = m <= 1728 ? makeup[size_t(m / 64 - 1)] : kExtMakeup[size_t((m - 1792) / 64)];
    bw.Put(c.bits, c.len);
    run -= m;
  }
  bw.Put(term[size_t(run)].bits, term[size_t(run)].len);
}

void PutCcitt1D(TBitWriter& bw, const int32_t* changes, int32_t n, int32_t width) {
  int32_t prev = 0;
  int colour = 0;
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t end = i < n ? changes[i] : width;
    PutCcittRun(bw, colour, end - prev);
    prev = end;
    colour ^= 1;
  }
}

void PutCcitt2D(TBitWriter& bw, const int32_t* cur, const int32_t* ref, int32_t width) {
  int32_t a0 = -1;
  int c = 0;
  int32_t i = 0, j = 0;
  while (a0 < width) {
    while (cur[i] <= a0) ++i;
    while (ref[j] <= a0) ++j;
    const int32_t a1 = cur[i];
    const int32_t b = j + ((j & 1) != c);
    const int32_t b1 = ref[b], b2 = ref[b + 1];
    if (b2 < a1) {
      bw.Put(kPass.bits, kPass.len);
      a0 = b2;
    } else if (a1 - b1 >= -3 && a1 - b1 <= 3) {
      const TCode& v = kVertical[size_t(a1 - b1 + 3)];
      bw.Put(v.bits, v.len);
      a0 = a1;
      c ^= 1;
    } else {
      const int32_t a2 = cur[i + 1];
      bw.Put(kHorizontal.bits, kHorizontal.len);
      PutCcittRun(bw, c, a1 - std::max(a0, 0));
      PutCcittRun(bw, c ^ 1, a2 - a1);
      a0 = a2;
    }
  }
}

TCcittEncoder::TCcittEncoder(TKind kind, int32_t width) : kind_(kind), width_(std::max(width, 0)), bw_(out_) {
  ref_.assign(8, width_);
}

void TCcittEncoder::PutRow(const uint8_t* row) {
  const int32_t n = RowChanges(row, width_, cur_);
  switch (kind_) {
    case ckMH:
      PutCcitt1D(bw_, cur_.data(), n, width_);
      bw_.Align();
      break;
    case ckG3:
      bw_.Put(kEOL.bits, kEOL.len);
      PutCcitt1D(bw_, cur_.data(), n, width_);
      break;
    case ckG32D:
      bw_.Put(kEOL.bits, kEOL.len);
      bw_.Put(first_ ? 1 : 0, 1);
      if (first_) PutCcitt1D(bw_, cur_.data(), n, width_);
      else PutCcitt2D(bw_, cur_.data(), ref_.data(), width_);
      break;
    case ckG4:
      PutCcitt2D(bw_, cur_.data(), ref_.data(), width_);
      break;
  }
  std::swap(cur_, ref_);
  first_ = false;
}

void TCcittEncoder::SetReference(const uint8_t* row) {
  RowChanges(row, width_, ref_);
  first_ = false;
}

void TCcittEncoder::Finish() {
  if (kind_ == ckG32D) bw_.Put(kEOL.bits, kEOL.len);
  if (kind_ == ckG4) {
    bw_.Put(kEOL.bits, kEOL.len);
    bw_.Put(kEOL.bits, kEOL.len);
  }
  bw_.Align();
}

// ---- the row-at-a-time entry points ----

int32_t CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int32_t width, int32_t fillOrder) {
  TCcittDecoder d(data, size, width, fillOrder == 2);
  d.DecodeMH(row);
  return int32_t(std::min<int64_t>(d.BitPos() / 8, int64_t(size)));
}

int64_t _CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int32_t width, int32_t fillOrder,
                             int64_t bitPos) {
  TCcittDecoder d(data, size, width, fillOrder == 2);
  d.SetBitPos(bitPos);
  d.Decode1D(row);
  return std::min<int64_t>(d.BitPos(), int64_t(size) * 8);
}

int64_t CCITT3_2D_GetLine(uint8_t* row, const uint8_t* data, size_t size, int32_t width, uint8_t* refRow,
                          int32_t fillOrder, int64_t bitPos) {
  TCcittDecoder d(data, size, width, fillOrder == 2);
  d.SetReference(refRow);
  d.SetBitPos(bitPos);
  d.Decode2D(row);
  std::memcpy(refRow, row, RowBytes(width));
  return std::min<int64_t>(d.BitPos(), int64_t(size) * 8);
}

namespace {

// One call of a pending-state encoder: restore the state, code, hand whole
// bytes to the stream, keep the rest.
void PutPending(TCcittEncoder::TKind kind, const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                int32_t& pendingBits, std::vector<uint8_t>* refRow) {
  TCcittEncoder e(kind, width);
  e.Writer().SetPending(pendingByte, std::clamp(pendingBits, 0, 7));
  if (refRow && !refRow->empty()) e.SetReference(refRow->data());
  if (row) {
    e.PutRow(row);
    if (refRow) refRow->assign(row, row + RowBytes(width));
  } else {
    e.Finish();
  }
  if (!e.Out().empty()) stream.Write(e.Out().data(), e.Out().size());
  pendingByte = e.Writer().PendingValue();
  pendingBits = e.Writer().PendingBits();
}

}  // namespace

void CCITTHuffmanPutLine(const uint8_t* row, int32_t width, TStream& stream) {
  TCcittEncoder e(TCcittEncoder::ckMH, width);
  e.PutRow(row);
  stream.Write(e.Out().data(), e.Out().size());
}

void CCITTHuffmanPutLineG3(const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                           int32_t& pendingBits) {
  PutPending(TCcittEncoder::ckG3, row, width, stream, pendingByte, pendingBits, nullptr);
}

void CCITTHuffmanPutLineG32D(const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                             int32_t& pendingBits, std::vector<uint8_t>& refRow) {
  PutPending(TCcittEncoder::ckG32D, row, width, stream, pendingByte, pendingBits, &refRow);
}

void CCITTHuffmanPutLineG4(const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                           int32_t& pendingBits, std::vector<uint8_t>& refRow) {
  PutPending(TCcittEncoder::ckG4, row, width, stream, pendingByte, pendingBits, &refRow);
}

void _CCITTHuffmanPutLine(const uint8_t* row, int32_t width, TBitWriter& out) {
  std::vector<int32_t> changes;
  const int32_t n = RowChanges(row, width, changes);
  PutCcitt1D(out, changes.data(), n, width);
}
