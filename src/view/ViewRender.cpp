#include "ViewRender.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

// The 24-bit paths read three pixels as little-endian words.
static_assert(std::endian::native == std::endian::little);

namespace {
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

inline uint32_t Opaque(uint32_t r, uint32_t g, uint32_t b) { return kBlack | (r << 16) | (g << 8) | b; }
inline uint32_t GreyPixel(uint8_t v) { return kBlack | uint32_t(v) * 0x010101u; }

// Eight 1-bit pixels of one byte as 32-bit pixels.
const std::array<std::array<uint32_t, 8>, 256>& ByteExpansion() {
  static const auto table = [] {
    std::array<std::array<uint32_t, 8>, 256> t{};
    for (int v = 0; v < 256; ++v)
      for (int i = 0; i < 8; ++i) t[v][i] = (v & (0x80 >> i)) ? kWhite : kBlack;
    return t;
  }();
  return table;
}

// For each byte of a 1-bit row, eight byte lanes (in memory order, lane i
// for the byte's pixel i) holding 1 where that pixel is black. Adding these
// words row after row counts the black pixels of eight columns at once; the
// lanes never carry into each other while fewer than 256 rows are added.
const std::array<uint64_t, 256>& BlackLanes() {
  static const auto table = [] {
    std::array<uint64_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
      uint8_t lanes[8];
      for (int i = 0; i < 8; ++i) lanes[i] = (v & (0x80 >> i)) ? 0 : 1;
      std::memcpy(&t[v], lanes, 8);
    }
    return t;
  }();
  return table;
}

// The spans of the zoomed columns (or rows) [z0, z1).
std::vector<TZoomSpan> Spans(int32_t z0, int32_t z1, int32_t srcLen, int32_t zoomedLen) {
  std::vector<TZoomSpan> s(size_t(std::max(0, z1 - z0)));
  for (int32_t z = z0; z < z1; ++z) s[size_t(z - z0)] = ZoomSpan(z, srcLen, zoomedLen);
  return s;
}

void LengthRange(const std::vector<TZoomSpan>& spans, int32_t& lo, int32_t& hi) {
  lo = INT32_MAX;
  hi = 0;
  for (const TZoomSpan& s : spans) {
    lo = std::min(lo, s.Length());
    hi = std::max(hi, s.Length());
  }
}

// ---------------------------------------------------------------- 1:1 and enlarged

void NearestRender(const TBitmap& bmp, const std::vector<TZoomSpan>& cols, const std::vector<TZoomSpan>& rows,
                   bool identity, uint32_t* out, size_t stride) {
  const size_t dw = cols.size();
  const TPixelFormat fmt = bmp.PixelFormat();
  // Where each zoomed column reads from: the byte and bit shift (1 bit) or
  // the byte offset (24 bits); 24-bit columns below `wide` may read four bytes.
  std::vector<int32_t> offset;
  std::vector<uint8_t> shift;
  size_t wide = 0;
  if (!identity) {
    offset.resize(dw);
    if (fmt == TPixelFormat::pf1bit) shift.resize(dw);
    for (size_t x = 0; x < dw; ++x) {
      const int32_t s = cols[x].Start;
      if (fmt == TPixelFormat::pf1bit) {
        offset[x] = s >> 3;
        shift[x] = uint8_t(7 - (s & 7));
      } else if (fmt == TPixelFormat::pf24bit) {
        offset[x] = 3 * s;
        if (size_t(3 * s) + 4 <= bmp.RowBytes()) wide = x + 1;  // offsets only grow
      } else {
        offset[x] = s;
      }
    }
  }
  int32_t lastSy = -1;
  uint32_t* prev = nullptr;
  for (size_t y = 0; y < rows.size(); ++y) {
    uint32_t* line = out + y * stride;
    const int32_t sy = rows[y].Start;
    if (sy == lastSy) {
      std::memcpy(line, prev, dw * sizeof(uint32_t));
      prev = line;
      continue;
    }
    const uint8_t* row = bmp.ScanLine(sy);
    if (fmt == TPixelFormat::pf1bit) {
      if (identity) {
        ExpandBitsRow(row, cols[0].Start, int32_t(dw), line);
      } else {
        // Set bit: white; clear: black, without a branch per pixel.
        for (size_t x = 0; x < dw; ++x)
          line[x] = kBlack | (0x00FFFFFFu & (0u - ((row[offset[x]] >> shift[x]) & 1u)));
      }
    } else if (fmt == TPixelFormat::pf24bit) {
      if (identity) {
        ExpandBGRRow(row + 3 * size_t(cols[0].Start), int32_t(dw), line);
      } else {
        size_t x = 0;
        for (; x < wide; ++x) {
          uint32_t v;  // the fourth byte is overwritten by the opaque alpha
          std::memcpy(&v, row + offset[x], 4);
          line[x] = kBlack | v;
        }
        for (; x < dw; ++x) {
          const uint8_t* p = row + offset[x];
          line[x] = Opaque(p[2], p[1], p[0]);
        }
      }
    } else {
      for (size_t x = 0; x < dw; ++x) {
        const TRGB c = bmp.Pixel(identity ? cols[x].Start : offset[x], sy);
        line[x] = Opaque(c.r, c.g, c.b);
      }
    }
    lastSy = sy;
    prev = line;
  }
}

// ---------------------------------------------------------------- reduced

// Per block size, the grey pixel of every black count, made when first
// needed. Block heights and widths each take at most two values for one
// zoom, so the grid is small.
class TBlockTables {
 public:
  TBlockTables(int32_t hLo, int32_t hHi, int32_t wLo, int32_t wHi) : hLo_(hLo), wLo_(wLo), wN_(wHi - wLo + 1) {
    entries_.resize(size_t(hHi - hLo + 1) * size_t(wN_));
  }
  size_t Index(int32_t h, int32_t w) const { return size_t(h - hLo_) * size_t(wN_) + size_t(w - wLo_); }
  // Greys for black counts 0 .. h × w.
  const uint32_t* Greys(int32_t h, int32_t w) {
    std::vector<uint32_t>& t = entries_[Index(h, w)];
    if (t.empty()) {
      const uint64_t n = uint64_t(h) * uint64_t(w);
      t.resize(size_t(n) + 1);
      for (uint64_t b = 0; b <= n; ++b) t[size_t(b)] = GreyPixel(GreyForShare(b, n));
    }
    return t.data();
  }

 private:
  int32_t hLo_, wLo_, wN_;
  std::vector<std::vector<uint32_t>> entries_;
};

// A block's rounded mean, sum / n with halves up, by one multiplication:
// with m = ceil(2^48 / n) the quotient is exact for every sum of up to 256 n
// while n < 2^20; larger blocks divide.
struct TMeanDivisor {
  uint64_t n = 1, m = 0;
  explicit TMeanDivisor(uint64_t count) : n(count) {
    if (n < (uint64_t(1) << 20)) m = ((uint64_t(1) << 48) + n - 1) / n;
  }
  uint32_t operator()(uint64_t sum) const {
    const uint64_t x = sum + n / 2;
    return m ? uint32_t((x * m) >> 48) : uint32_t(x / n);
  }
};

// Byte lanes [0, n) of a word, in memory order.
uint64_t LowLanes(int n) {
  uint8_t bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = i < n ? 0xFF : 0;
  uint64_t m;
  std::memcpy(&m, bytes, 8);
  return m;
}

// The sum of a word's eight byte lanes (each up to 255): added in pairs,
// then the four 16-bit lanes by one multiplication.
inline uint32_t LaneSum(uint64_t v) {
  constexpr uint64_t kLow = 0x00FF00FF00FF00FFull;
  return uint32_t((((v & kLow) + ((v >> 8) & kLow)) * 0x0001000100010001ull) >> 48);
}

// 1 bit, blocks of fewer than 256 rows: the black pixels of eight columns
// at a time counted down the block's rows (one byte lane per column); then
// the count left of each block edge, from the sums of whole words before
// it and the lanes of its own word; a block's count, the difference of its
// two edges, is looked up as a grey.
void ReduceBits(const TBitmap& bmp, const std::vector<TZoomSpan>& cols, const std::vector<TZoomSpan>& rows,
                TBlockTables& tables, int32_t wLo, int32_t wHi, uint32_t* out, size_t stride) {
  const auto& lanes = BlackLanes();
  const int32_t firstByte = cols.front().Start >> 3;
  const int32_t lastByte = (cols.back().End - 1) >> 3;
  const size_t nb = size_t(lastByte - firstByte + 1);
  const int32_t base = firstByte * 8;
  // The block edges, columns from `base`: word and lanes below the edge.
  struct TEdge {
    int32_t word;
    uint64_t below;
  };
  uint64_t low[8];
  for (int i = 0; i < 8; ++i) low[i] = LowLanes(i);
  auto edge = [&](int32_t column) { return TEdge{(column - base) >> 3, low[(column - base) & 7]}; };
  // Blocks side by side share their edges (the usual case when reducing).
  bool adjoining = true;
  for (size_t x = 1; x < cols.size(); ++x) adjoining = adjoining && cols[x].Start == cols[x - 1].End;
  std::vector<TEdge> from(cols.size()), to(cols.size());
  std::vector<int32_t> table(cols.size());
  for (size_t x = 0; x < cols.size(); ++x) {
    from[x] = edge(cols[x].Start);
    to[x] = edge(cols[x].End);
    table[x] = cols[x].Length() - wLo;
  }
  // One word more, so that an edge at the very end reads no lanes past it.
  std::vector<uint64_t> acc(nb + 1, 0), wordSums(nb + 2, 0);
  std::vector<uint32_t> edges(cols.size() + 1);
  std::vector<const uint32_t*> greys(size_t(wHi - wLo + 1));
  int32_t greysH = -1;
  // Rows lie bottom row first: the next row down is a row's length before.
  const ptrdiff_t down = -ptrdiff_t(bmp.RowBytes());
  uint64_t* const a = acc.data();
  for (size_t y = 0; y < rows.size(); ++y) {
    const int32_t h = rows[y].Length();
    const uint8_t* p0 = bmp.ScanLine(rows[y].Start) + firstByte;
    // Up to four rows a pass, the first pass setting the counts.
    for (int32_t r = 0; r < h;) {
      const int32_t n = std::min(4, h - r);
      const uint8_t *p1 = p0 + (n > 1 ? down : 0), *p2 = p0 + (n > 2 ? 2 * down : 0), *p3 = p0 + (n > 3 ? 3 * down : 0);
      switch (n * 2 + (r == 0 ? 1 : 0)) {
        case 3: for (size_t k = 0; k < nb; ++k) a[k] = lanes[p0[k]]; break;
        case 2: for (size_t k = 0; k < nb; ++k) a[k] += lanes[p0[k]]; break;
        case 5: for (size_t k = 0; k < nb; ++k) a[k] = lanes[p0[k]] + lanes[p1[k]]; break;
        case 4: for (size_t k = 0; k < nb; ++k) a[k] += lanes[p0[k]] + lanes[p1[k]]; break;
        case 7: for (size_t k = 0; k < nb; ++k) a[k] = lanes[p0[k]] + lanes[p1[k]] + lanes[p2[k]]; break;
        case 6: for (size_t k = 0; k < nb; ++k) a[k] += lanes[p0[k]] + lanes[p1[k]] + lanes[p2[k]]; break;
        case 9: for (size_t k = 0; k < nb; ++k) a[k] = lanes[p0[k]] + lanes[p1[k]] + lanes[p2[k]] + lanes[p3[k]]; break;
        default:
          for (size_t k = 0; k < nb; ++k) a[k] += lanes[p0[k]] + lanes[p1[k]] + lanes[p2[k]] + lanes[p3[k]];
          break;
      }
      r += n;
      if (r < h) p0 += ptrdiff_t(n) * down;
    }
    // wordSums[k]: the black pixels of the words before word k.
    uint32_t run = 0;
    for (size_t k = 0; k <= nb; ++k) {
      wordSums[k] = run;
      run += LaneSum(a[k]);
    }
    auto leftOf = [&](const TEdge& e) { return uint32_t(wordSums[size_t(e.word)]) + LaneSum(a[e.word] & e.below); };
    if (h != greysH) {
      for (int32_t w = wLo; w <= wHi; ++w) greys[size_t(w - wLo)] = tables.Greys(h, w);
      greysH = h;
    }
    uint32_t* line = out + y * stride;
    if (adjoining) {
      edges[0] = leftOf(from[0]);
      for (size_t x = 0; x < cols.size(); ++x) {
        edges[x + 1] = leftOf(to[x]);
        line[x] = greys[size_t(table[x])][edges[x + 1] - edges[x]];
      }
    } else {
      for (size_t x = 0; x < cols.size(); ++x) line[x] = greys[size_t(table[x])][leftOf(to[x]) - leftOf(from[x])];
    }
  }
}

// s[i] (+)= the bytes i of k rows, k = 1 .. 4; each case a plain loop the
// compiler vectorises.
template <class Acc>
void AddRows(Acc* s, const uint8_t* const (&p)[4], int32_t k, bool first, size_t n) {
  const uint8_t *p0 = p[0], *p1 = p[1], *p2 = p[2], *p3 = p[3];
  switch (k * 2 + (first ? 1 : 0)) {
    case 3: for (size_t i = 0; i < n; ++i) s[i] = p0[i]; break;
    case 2: for (size_t i = 0; i < n; ++i) s[i] = Acc(s[i] + p0[i]); break;
    case 5: for (size_t i = 0; i < n; ++i) s[i] = Acc(p0[i] + p1[i]); break;
    case 4: for (size_t i = 0; i < n; ++i) s[i] = Acc(s[i] + p0[i] + p1[i]); break;
    case 7: for (size_t i = 0; i < n; ++i) s[i] = Acc(p0[i] + p1[i] + p2[i]); break;
    case 6: for (size_t i = 0; i < n; ++i) s[i] = Acc(s[i] + p0[i] + p1[i] + p2[i]); break;
    case 9: for (size_t i = 0; i < n; ++i) s[i] = Acc(p0[i] + p1[i] + p2[i] + p3[i]); break;
    default: for (size_t i = 0; i < n; ++i) s[i] = Acc(s[i] + p0[i] + p1[i] + p2[i] + p3[i]); break;
  }
}

// 24 bits: the bytes of every column summed over the block's rows, then
// per block and divided. Acc holds a column's sum of up to `rows` bytes.
template <class Acc>
void ReduceBGR(const TBitmap& bmp, const std::vector<TZoomSpan>& cols, const std::vector<TZoomSpan>& rows,
               int32_t wLo, int32_t wHi, uint32_t* out, size_t stride) {
  const int32_t sx0 = cols.front().Start;
  const size_t nbytes = 3 * size_t(cols.back().End - sx0);
  std::vector<Acc> sum(nbytes);
  std::vector<TMeanDivisor> divisors;
  Acc* const s = sum.data();
  for (size_t y = 0; y < rows.size(); ++y) {
    // Up to four rows at a time, the first ones setting the sums.
    const size_t offset = 3 * size_t(sx0);
    bool first = true;
    for (int32_t sy = rows[y].Start; sy < rows[y].End; first = false) {
      const int32_t k = std::min(4, rows[y].End - sy);
      const uint8_t* p[4];
      for (int32_t j = 0; j < 4; ++j) p[j] = bmp.ScanLine(sy + std::min(j, k - 1)) + offset;
      sy += k;
      AddRows<Acc>(s, p, k, first, nbytes);
    }
    const uint64_t h = uint64_t(rows[y].Length());
    uint32_t* line = out + y * stride;
    // One divisor per block width of this row.
    divisors.clear();
    for (int32_t w = wLo; w <= wHi; ++w) divisors.emplace_back(h * uint64_t(w));
    for (size_t x = 0; x < cols.size(); ++x) {
      const Acc* c = s + 3 * size_t(cols[x].Start - sx0);
      const int32_t w = cols[x].Length();
      uint64_t b = 0, g = 0, r = 0;
      for (int32_t i = 0; i < w; ++i, c += 3) {
        b += c[0];
        g += c[1];
        r += c[2];
      }
      const TMeanDivisor& div = divisors[size_t(w - wLo)];
      line[x] = Opaque(div(r), div(g), div(b));
    }
  }
}

// Any format, pixel by pixel: the slow path for other depths and for
// blocks too tall for the fast ones.
void ReduceAny(const TBitmap& bmp, const std::vector<TZoomSpan>& cols, const std::vector<TZoomSpan>& rows,
               uint32_t* out, size_t stride) {
  const bool bits = bmp.PixelFormat() == TPixelFormat::pf1bit;
  for (size_t y = 0; y < rows.size(); ++y) {
    uint32_t* line = out + y * stride;
    for (size_t x = 0; x < cols.size(); ++x) {
      uint64_t r = 0, g = 0, b = 0, black = 0;
      for (int32_t sy = rows[y].Start; sy < rows[y].End; ++sy)
        for (int32_t sx = cols[x].Start; sx < cols[x].End; ++sx) {
          if (bits) {
            black += bmp.GetBit(sx, sy) ? 0 : 1;
            continue;
          }
          const TRGB c = bmp.Pixel(sx, sy);
          r += c.r;
          g += c.g;
          b += c.b;
        }
      const uint64_t n = uint64_t(rows[y].Length()) * uint64_t(cols[x].Length());
      if (bits) {
        line[x] = GreyPixel(GreyForShare(black, n));
      } else {
        const TMeanDivisor div(n);
        line[x] = Opaque(div(r), div(g), div(b));
      }
    }
  }
}
}  // namespace

TZoomSpan ZoomSpan(int32_t z, int32_t srcLen, int32_t zoomedLen) {
  if (zoomedLen <= 0 || srcLen <= 0) return {0, 0};
  auto start = [&](int64_t v) { return int32_t(std::min<int64_t>(srcLen, v * srcLen / zoomedLen)); };
  const int32_t s = std::min(start(z), srcLen - 1);
  return {s, std::max(s + 1, start(int64_t(z) + 1))};
}

uint8_t GreyForShare(uint64_t black, uint64_t total) {
  if (total == 0 || black == 0) return 255;
  if (black >= total) return 0;
  const double dark = std::sqrt(double(black) / double(total));
  return uint8_t(255 - int(std::floor(255.0 * dark + 0.5)));
}

void RenderZoomed(const TBitmap& bmp, int32_t zoomedW, int32_t zoomedH, const TViewRect& r, uint32_t* out,
                  size_t stride) {
  if (r.IsEmpty()) return;
  if (bmp.Empty() || zoomedW <= 0 || zoomedH <= 0) {
    for (int32_t y = 0; y < r.Height(); ++y) std::fill_n(out + size_t(y) * stride, r.Width(), kWhite);
    return;
  }
  const std::vector<TZoomSpan> cols = Spans(r.Left, r.Right, bmp.Width(), zoomedW);
  const std::vector<TZoomSpan> rows = Spans(r.Top, r.Bottom, bmp.Height(), zoomedH);
  if (zoomedW >= bmp.Width() && zoomedH >= bmp.Height()) {
    NearestRender(bmp, cols, rows, zoomedW == bmp.Width(), out, stride);
    return;
  }
  int32_t hLo, hHi, wLo, wHi;
  LengthRange(rows, hLo, hHi);
  LengthRange(cols, wLo, wHi);
  switch (bmp.PixelFormat()) {
    case TPixelFormat::pf1bit: {
      // Byte lanes count up to 255 rows; the grey tables must stay small.
      if (hHi < 256 && hHi - hLo <= 1 && wHi - wLo <= 1 && uint64_t(hHi) * uint64_t(wHi) < (uint64_t(1) << 20)) {
        TBlockTables tables(hLo, hHi, wLo, wHi);
        ReduceBits(bmp, cols, rows, tables, wLo, wHi, out, stride);
        return;
      }
      break;
    }
    case TPixelFormat::pf24bit:
      if (wHi - wLo > 1) break;
      if (hHi <= 257) ReduceBGR<uint16_t>(bmp, cols, rows, wLo, wHi, out, stride);  // 257 × 255 fits 16 bits
      else ReduceBGR<uint32_t>(bmp, cols, rows, wLo, wHi, out, stride);
      return;
    case TPixelFormat::pfOther: break;
  }
  ReduceAny(bmp, cols, rows, out, stride);
}

// Four pixels from three 32-bit words at a time: three bytes blue, green,
// red are the low three bytes of a 32-bit pixel.
void ExpandBGRRow(const uint8_t* p, int32_t n, uint32_t* out) {
  int32_t x = 0;
  for (; x + 4 <= n; x += 4, p += 12) {
    uint32_t w0, w1, w2;
    std::memcpy(&w0, p, 4);
    std::memcpy(&w1, p + 4, 4);
    std::memcpy(&w2, p + 8, 4);
    out[x] = kBlack | (w0 & 0xFFFFFFu);
    out[x + 1] = kBlack | (w0 >> 24) | ((w1 & 0xFFFFu) << 8);
    out[x + 2] = kBlack | (w1 >> 16) | ((w2 & 0xFFu) << 16);
    out[x + 3] = kBlack | (w2 >> 8);
  }
  for (; x < n; ++x, p += 3) out[x] = Opaque(p[2], p[1], p[0]);
}

// Whole source bytes through the table, realigned when the first column is
// not on a byte boundary. Eight whole pixels from column sx0 + x on lie in
// bytes i and i + 1 of the row, so both may be read.
void ExpandBitsRow(const uint8_t* row, int32_t sx0, int32_t n, uint32_t* out) {
  const auto& ex = ByteExpansion();
  const int shift = sx0 & 7;
  const uint8_t* p = row + (sx0 >> 3);
  int32_t x = 0;
  if (shift == 0) {
    for (; x + 8 <= n; x += 8, ++p) std::memcpy(out + x, ex[*p].data(), 8 * sizeof(uint32_t));
  } else {
    for (; x + 8 <= n; x += 8, ++p) {
      const uint8_t v = uint8_t((p[0] << shift) | (p[1] >> (8 - shift)));
      std::memcpy(out + x, ex[v].data(), 8 * sizeof(uint32_t));
    }
  }
  for (; x < n; ++x) {
    const int32_t s = sx0 + x;
    out[x] = (row[s >> 3] & (0x80 >> (s & 7))) ? kWhite : kBlack;
  }
}
