#include "Tifccitt.h"

#include <algorithm>
#include <cstring>

using namespace ccitt;

namespace {

constexpr int32_t kMaxRun = 1 << 30;

inline void SetBits(uint8_t* row, int32_t a, int32_t b) {
  const int32_t ia = a >> 3, ib = (b - 1) >> 3;
  const uint8_t ma = uint8_t(0xFF >> (a & 7));
  const uint8_t mb = uint8_t(0xFF << (7 - ((b - 1) & 7)));
  if (ia == ib) {
    row[ia] |= uint8_t(ma & mb);
    return;
  }
  row[ia] |= ma;
  std::memset(row + ia + 1, 0xFF, size_t(ib - ia - 1));
  row[ib] |= mb;
}

inline void ClearBits(uint8_t* row, int32_t a, int32_t b) {
  const int32_t ia = a >> 3, ib = (b - 1) >> 3;
  const uint8_t ma = uint8_t(0xFF >> (a & 7));
  const uint8_t mb = uint8_t(0xFF << (7 - ((b - 1) & 7)));
  if (ia == ib) {
    row[ia] &= uint8_t(~(ma & mb));
    return;
  }
  row[ia] &= uint8_t(~ma);
  std::memset(row + ia + 1, 0x00, size_t(ib - ia - 1));
  row[ib] &= uint8_t(~mb);
}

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

int TCcittDecoder::LeadingZeros() const {
  const uint64_t w = br_.Window();
  const int avail = br_.Available();
  if (w == 0) return avail;
  return std::min(__builtin_clzll(w), avail);
}

inline void TCcittDecoder::Emit(int colour, int64_t count) {
  if (count > width_ - pos_) count = width_ - pos_;
  if (count <= 0) return;
  if (colour != lastColour_) {
    if (size_t(ncur_) + 4 >= cur_.size()) cur_.resize(cur_.size() * 2);
    cur_[size_t(ncur_++)] = pos_;
    lastColour_ = colour;
  }
  pos_ += int32_t(count);
}

template <bool Black>
int32_t TCcittDecoder::ReadRun() {
  const TRunEntry* const table = Black ? kBlackTable : kWhiteTable;
  constexpr int kBits = Black ? kBlackBits : kWhiteBits;
  int32_t total = 0;
  for (;;) {
    br_.Refill();
    if (br_.AtEnd()) return rrEnd;
    const TRunEntry e = table[br_.Peek(kBits)];
    if (e.kind == rkTerm) {
      br_.Skip(e.len);
      return std::min(total + e.run, kMaxRun);
    }
    if (e.kind == rkMakeup) {
      br_.Skip(e.len);
      total = std::min(total + e.run, kMaxRun);
      continue;
    }
    if (e.kind == rkZeros) {
      const int z = LeadingZeros();
      if (z >= 11) {
        if (z < br_.Available()) return rrEOL;  // left in place for the caller
        br_.Skip(z);                           // fill bits
        continue;
      }
      br_.Skip(z + 1);  // 000000001, 0000000001, 00000000001: no code, passed over
      continue;
    }
    br_.Skip(1);
  }
}

bool TCcittDecoder::Rows1D(bool atRowStart) {
  int colour = 0;
  while (pos_ < width_) {
    const int32_t run = ReadRunOf(colour);
    if (run == rrEOL) {
      if (!atRowStart) return true;  // the row ends early; the EOL begins the next one
      br_.Skip(LeadingZeros() + 1);
      continue;
    }
    if (run == rrEnd) return false;
    atRowStart = false;
    Emit(colour, run);
    colour ^= 1;
  }
  return true;
}

void TCcittDecoder::Uncompressed(int& colour) {
  for (;;) {
    br_.Refill();
    if (br_.AtEnd()) return;
    const int k = LeadingZeros();
    if (k <= 4) {
      br_.Skip(k + 1);
      Emit(0, k);
      Emit(1, 1);
    } else if (k == 5) {
      br_.Skip(6);
      Emit(0, 5);
    } else if (k <= 10) {
      br_.Skip(k + 1);
      Emit(0, k - 6);
      colour = int(br_.Get(1));
      return;
    } else {
      return;  // not an uncompressed-mode code: the 2-D decoder looks at it
    }
  }
}

bool TCcittDecoder::Row2D() {
  int c = 0;
  int32_t a0 = -1;
  int32_t j = 0;
  bool atStart = true;
  while (a0 < width_) {
    br_.Refill();
    if (br_.AtEnd()) return false;
    const int32_t* const ref = ref_.data();
    const TModeEntry m = kModeTable[br_.Peek(kModeBits)];
    switch (m.kind) {
      case mkVertical:
      case mkPass: {
        br_.Skip(m.len);
        while (ref[j] <= a0) ++j;
        const int32_t b = j + ((j & 1) != c);
        if (m.kind == mkPass) {
          const int32_t b2 = ref[b + 1];
          Emit(c, b2 - pos_);
          if (b2 > a0) a0 = b2;
        } else {
          int32_t a1 = ref[b] + m.delta;
          a1 = std::clamp(a1, pos_, width_);
          Emit(c, a1 - pos_);
          a0 = a1;
          c ^= 1;
        }
        break;
      }
      case mkHorizontal: {
        br_.Skip(m.len);
        const int32_t r1 = ReadRunOf(c);
        if (r1 == rrEnd) return false;
        if (r1 == rrEOL) return true;
        Emit(c, r1);
        const int32_t r2 = ReadRunOf(c ^ 1);
        if (r2 == rrEnd) return false;
        if (r2 == rrEOL) return true;
        Emit(c ^ 1, r2);
        a0 = std::max(a0, pos_);
        break;
      }
      case mkExtension:
        if (br_.Peek(10) == 0x00F) {  // 0000001111: uncompressed mode
          br_.Skip(10);
          Uncompressed(c);
          if (pos_ > a0) a0 = pos_;
        } else {
          br_.Skip(12);
        }
        break;
      case mkZeros: {
        const int z = LeadingZeros();
        if (z >= 11 && z < br_.Available()) {  // EOL, maybe after fill bits
          if (!atStart) return true;           // the row ends early; the EOL begins the next one
          br_.Skip(z + 1);
          if (br_.Get(1) == 1) return Rows1D(true);
          continue;  // a 2-D row follows
        }
        if (z >= 11) {
          br_.Skip(z);
          continue;
        }
        if (br_.Peek(12) == 0x00F) {  // 000000001111: uncompressed mode
          br_.Skip(12);
          Uncompressed(c);
          if (pos_ > a0) a0 = pos_;
        } else {
          br_.Skip(12);
        }
        break;
      }
      default:
        br_.Skip(1);
        break;
    }
    atStart = false;
  }
  return true;
}

void TCcittDecoder::FinishRow(uint8_t* row, bool invert) {
  // What a short row did not get is white.
  if (pos_ < width_ && lastColour_) Emit(0, width_ - pos_);
  const size_t nbytes = RowBytes(width_);
  std::memset(row, invert ? 0xFF : 0x00, nbytes);
  const int32_t* c = cur_.data();
  for (int32_t i = 0; i < ncur_; i += 2) {
    const int32_t a = c[i];
    const int32_t b = i + 1 < ncur_ ? c[i + 1] : width_;
    if (invert) ClearBits(row, a, b);
    else SetBits(row, a, b);
  }
  cur_[size_t(ncur_)] = cur_[size_t(ncur_) + 1] = cur_[size_t(ncur_) + 2] = width_;
  std::swap(cur_, ref_);
  nref_ = ncur_;
  ncur_ = 0;
  pos_ = 0;
  lastColour_ = 0;
}

bool TCcittDecoder::Decode1D(uint8_t* row, bool invert) {
  const bool ok = Rows1D(true);
  FinishRow(row, invert);
  return ok;
}

bool TCcittDecoder::DecodeMH(uint8_t* row, bool invert) {
  const bool ok = Rows1D(true);
  FinishRow(row, invert);
  const int64_t pos = br_.BitPos();
  if (pos % 8) br_.SetBitPos(pos + 8 - pos % 8);
  return ok;
}

bool TCcittDecoder::Decode2D(uint8_t* row, bool invert) {
  const bool ok = Row2D();
  FinishRow(row, invert);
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
