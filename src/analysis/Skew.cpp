// Skew measurement. The dark pixels of the page are counted row by row in
// vertical strips 32 pixels wide. For a trial angle each strip's column of
// counts slides up or down by its distance from the page centre times the
// angle's tangent, and the slid columns add up into one row profile; the
// sharper the profile, the higher the angle's score (TScorer below), and
// level text lines give the sharpest. A coarse sweep on rows taken four at
// a time finds the peak; searches on rows taken two at a time and then one
// at a time place it. The choices are in docs/deskew_borders.md.
#include "Skew.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "PageInk.h"
#include "imaging/Imageboxproc.h"

namespace {

constexpr int32_t kStripWidth = 32;
// A strip nearly full of ink for this many rows on end is a solid area (a
// scanner border, the dark of a photo), not text; it is left out.
constexpr int32_t kSolidRows = 48;
// Fewer dark pixels than this share of the page is no text.
constexpr double kMinInkShare = 0.001;

// The coarse sweep covers the whole range in these steps; the searches
// after it start this far either side of the peak found before.
constexpr double kCoarseStep = 0.25;
constexpr double kMediumStep = 0.05;
constexpr double kMediumHalf = 0.15;
constexpr double kFineStep = 0.01;
constexpr double kFineHalf = 0.01;

constexpr double kDegree = M_PI / 180.0;

// Ink counts at one level: counts[k * rows + y] holds the dark pixels of
// strip k in page rows y * factor .. y * factor + factor - 1. Strips slide
// by whole `1 / subRows` parts of a row.
struct TLevel {
  int32_t rows = 0;
  int32_t strips = 0;
  int32_t factor = 1;
  int32_t stripWidth = kStripWidth;
  int32_t subRows = 8;
  std::vector<uint16_t> counts;
  // Strip centre minus page centre, in pixels.
  std::vector<double> offset;
  const uint16_t* Strip(int32_t k) const { return counts.data() + size_t(k) * size_t(rows); }
  uint16_t* Strip(int32_t k) { return counts.data() + size_t(k) * size_t(rows); }
};

void SetOffsets(TLevel& s, int32_t width) {
  s.offset.resize(size_t(s.strips));
  for (int32_t k = 0; k < s.strips; ++k) {
    const int64_t x0 = int64_t(k) * s.stripWidth, x1 = std::min<int64_t>(width, x0 + s.stripWidth);
    s.offset[size_t(k)] = double(x0 + x1) / 2.0 - width / 2.0;
  }
}

inline int Ones(uint32_t v) {
  v = v - ((v >> 1) & 0x55555555u);
  v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
  return int((((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24);
}

// Counts the dark pixels of every strip in rows y0 .. y0 + n - 1, at most
// kBlock rows. Returns the dark pixels counted.
constexpr int32_t kBlock = 64;
template <bool kPopcnt>
[[gnu::always_inline]] inline int64_t CountBlock(TLevel& s, const uint8_t* const* rows, int32_t y0, int32_t n,
                                                 uint32_t lastMask) {
  int64_t ink = 0;
  const int32_t last = s.strips - 1;
  uint16_t* c = s.counts.data() + y0;
  const size_t stride = size_t(s.rows);
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t* row = rows[i];
    for (int32_t k = 0; k < s.strips; ++k) {
      uint32_t word;
      std::memcpy(&word, row + 4 * k, 4);
      word = ~word;
      if (k == last) word &= lastMask;
      int ones;
      if constexpr (kPopcnt) ones = __builtin_popcount(word);
      else ones = Ones(word);
      c[size_t(k) * stride + size_t(i)] = uint16_t(ones);
      ink += ones;
    }
  }
  return ink;
}

using TCountBlock = int64_t (*)(TLevel&, const uint8_t* const*, int32_t, int32_t, uint32_t);

int64_t CountBlockPlain(TLevel& s, const uint8_t* const* rows, int32_t y0, int32_t n, uint32_t lastMask) {
  return CountBlock<false>(s, rows, y0, n, lastMask);
}

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
__attribute__((target("popcnt"))) int64_t CountBlockPopcnt(TLevel& s, const uint8_t* const* rows, int32_t y0,
                                                           int32_t n, uint32_t lastMask) {
  return CountBlock<true>(s, rows, y0, n, lastMask);
}
TCountBlock PickCountBlock() { return __builtin_cpu_supports("popcnt") ? CountBlockPopcnt : CountBlockPlain; }
#else
TCountBlock PickCountBlock() { return CountBlockPlain; }
#endif

// Clears the runs of nearly full cells that are kSolidRows or longer;
// returns the dark pixels cleared.
int64_t LeaveOutSolid(TLevel& s, int32_t width) {
  int64_t cleared = 0;
  for (int32_t k = 0; k < s.strips; ++k) {
    const int32_t full = std::min(kStripWidth, width - k * kStripWidth);
    const uint16_t nearlyFull = uint16_t(full - full / 8);
    uint16_t* c = s.Strip(k);
    int32_t start = 0;
    for (int32_t y = 0; y <= s.rows; ++y) {
      if (y < s.rows && c[y] >= nearlyFull) continue;
      if (y - start >= kSolidRows)
        for (int32_t i = start; i < y; ++i) cleared += std::exchange(c[i], uint16_t(0));
      start = y + 1;
    }
  }
  return cleared;
}

// Dark pixels of a 1-bit mask (clear bits) per strip and row. Rows are
// padded to four bytes, so every strip loads one whole word. Runs of nearly
// full cells kSolidRows or longer are solid areas and come out empty.
// `ink` gets the dark pixels counted, solid areas left out.
TLevel CountInk(const TBitmap& mask, int64_t& ink) {
  TLevel s;
  const int32_t w = mask.Width(), h = mask.Height();
  s.rows = h;
  s.strips = (w + kStripWidth - 1) / kStripWidth;
  s.counts.resize(size_t(s.strips) * size_t(h));
  SetOffsets(s, w);
  // The pixels of the last strip that lie inside the page, as the word of
  // four row bytes loads them.
  uint8_t lastBytes[4];
  const int32_t lastWidth = w - (s.strips - 1) * kStripWidth;
  for (int i = 0; i < 4; ++i) lastBytes[i] = uint8_t(0xFF00u >> std::clamp(lastWidth - 8 * i, 0, 8));
  uint32_t lastMask;
  std::memcpy(&lastMask, lastBytes, 4);
  static const TCountBlock count = PickCountBlock();
  const uint8_t* rows[kBlock];
  ink = 0;
  for (int32_t y0 = 0; y0 < h; y0 += kBlock) {
    const int32_t n = std::min(kBlock, h - y0);
    for (int32_t i = 0; i < n; ++i) rows[i] = mask.ScanLine(y0 + i);
    ink += count(s, rows, y0, n, lastMask);
  }
  ink -= LeaveOutSolid(s, w);
  return s;
}

// A level with rows taken two at a time (`halveRows`) or one at a time, and
// strips two at a time (`pairStrips`) or one at a time.
TLevel Reduce(const TLevel& s, bool halveRows, bool pairStrips, int32_t subRows, int32_t width) {
  TLevel r;
  const int32_t factor = halveRows ? 2 : 1, merge = pairStrips ? 2 : 1;
  r.factor = s.factor * factor;
  r.rows = (s.rows + factor - 1) / factor;
  r.stripWidth = s.stripWidth * merge;
  r.strips = (s.strips + merge - 1) / merge;
  r.subRows = subRows;
  SetOffsets(r, width);
  r.counts.assign(size_t(r.strips) * size_t(r.rows), 0);
  for (int32_t k = 0; k < s.strips; ++k) {
    const uint16_t* __restrict c = s.Strip(k);
    uint16_t* __restrict d = r.Strip(k / merge);
    if (halveRows) {
      const int32_t pairs = s.rows / 2;
      for (int32_t y = 0; y < pairs; ++y) d[y] = uint16_t(d[y] + c[2 * y] + c[2 * y + 1]);
      if (s.rows % 2) d[pairs] = uint16_t(d[pairs] + c[s.rows - 1]);
    } else {
      for (int32_t y = 0; y < s.rows; ++y) d[y] = uint16_t(d[y] + c[y]);
    }
  }
  return r;
}

template <typename TAcc>
void AddInto(TAcc* __restrict p, const int16_t* __restrict c, int32_t n) {
  for (int32_t y = 0; y < n; ++y) p[y] += TAcc(c[y]);
}

// A running box one row long over a profile at parts of a row, kept as one
// array per part: entry (y, q) of the profile is parts[q * len + y]. The box
// ending at (y, q) holds parts 0..q of row y and parts q+1.. of row y - 1.
// `in` is left as its running sums over the parts.
template <typename TAcc>
void BoxOverParts(std::vector<TAcc>& in, std::vector<TAcc>& out, size_t len, int32_t parts) {
  for (int32_t q = 1; q < parts; ++q) {
    TAcc* __restrict cur = in.data() + size_t(q) * len;
    const TAcc* __restrict prev = cur - len;
    for (size_t y = 0; y < len; ++y) cur[y] += prev[y];
  }
  const TAcc* __restrict all = in.data() + size_t(parts - 1) * len;
  for (int32_t q = 0; q < parts; ++q) {
    const TAcc* __restrict upTo = in.data() + size_t(q) * len;
    TAcc* __restrict o = out.data() + size_t(q) * len;
    o[0] = upTo[0];
    for (size_t y = 1; y < len; ++y) o[y] = upTo[y] - upTo[y - 1] + all[y - 1];
  }
}

// Scores trial angles on one level, with the scratch memory kept.
//
// The score: each strip's column of counts becomes its slope, the rise from
// each row to the next. The first row has none: the page's top and bottom
// are not edges of ink, and leaving them out keeps a page dark up to its
// edges from favouring the angle 0, where every strip starts and ends on the
// same row. The slid slopes add up into the slope of the profile at
// `1 / subRows` parts of a row; two running boxes of one row smooth it (with
// the box the slope stands for, a quadratic B-spline), and the score is the
// sum of its squares. The spline is the same for a strip wherever it lies,
// so noise scores alike at every angle, and only strips that agree raise the
// score.
class TScorer {
 public:
  explicit TScorer(const TLevel& s) : s_(s), slopes_(s.counts.size()) {
    for (int32_t k = 0; k < s.strips; ++k) {
      const uint16_t* c = s.Strip(k);
      int16_t* d = slopes_.data() + size_t(k) * size_t(s.rows);
      d[0] = 0;
      for (int32_t y = 1; y < s.rows; ++y) d[y] = int16_t(int32_t(c[y]) - int32_t(c[y - 1]));
    }
    // The largest smoothed slope: every strip rising from empty to full,
    // times the two boxes.
    wide_ = double(s.strips) * s.stripWidth * s.factor * s.subRows * s.subRows >= 1.0e9;
  }
  double operator()(double angle) { return wide_ ? Score(angle, large_) : Score(angle, small_); }

 private:
  template <typename TAcc>
  double Score(double angle, std::array<std::vector<TAcc>, 2>& work) {
    const int32_t sub = s_.subRows;
    const double perRow = std::tan(angle * kDegree) / s_.factor * sub;
    double reach = 0;
    for (double o : s_.offset) reach = std::max(reach, std::fabs(o * perRow));
    // At least three empty rows either side: the boxes run off no end.
    const int32_t margin = int32_t(reach) / sub + 4;
    const size_t len = size_t(s_.rows) + 2 * size_t(margin);
    std::vector<TAcc>& parts = work[0];
    std::vector<TAcc>& other = work[1];
    parts.assign(len * size_t(sub), 0);
    other.resize(len * size_t(sub));
    for (int32_t k = 0; k < s_.strips; ++k) {
      const int64_t n = std::llround(s_.offset[size_t(k)] * perRow);
      const int64_t whole = n >= 0 ? n / sub : -((-n + sub - 1) / sub);
      const int64_t part = n - whole * sub;
      AddInto(parts.data() + size_t(part) * len + size_t(margin + whole), slopes_.data() + size_t(k) * size_t(s_.rows),
              s_.rows);
    }
    BoxOverParts(parts, other, len, sub);
    BoxOverParts(other, parts, len, sub);
    // Four sums side by side keep the adds from waiting on each other.
    double sum[4] = {0, 0, 0, 0};
    const size_t n = parts.size();
    size_t i = 0;
    for (; i + 4 <= n; i += 4)
      for (int j = 0; j < 4; ++j) {
        const double v = double(parts[i + size_t(j)]);
        sum[j] += v * v;
      }
    for (; i < n; ++i) sum[0] += double(parts[i]) * double(parts[i]);
    return (sum[0] + sum[1]) + (sum[2] + sum[3]);
  }

  const TLevel& s_;
  std::vector<int16_t> slopes_;
  bool wide_ = false;
  std::array<std::vector<int32_t>, 2> small_;
  std::array<std::vector<int64_t>, 2> large_;
};

struct TSweep {
  std::vector<double> angles, scores;
  size_t Best() const { return size_t(std::max_element(scores.begin(), scores.end()) - scores.begin()); }
};

TSweep Sweep(TScorer& score, double from, double to, double step) {
  TSweep w;
  const int n = int(std::lround((to - from) / step));
  for (int i = 0; i <= n; ++i) {
    const double a = from + i * step;
    w.angles.push_back(a);
    w.scores.push_back(score(a));
  }
  return w;
}

// Sweeps `around` +- `half` and, while the best lies on an end of the
// sweep, moves on past that end (not beyond the range and a step).
TSweep Climb(TScorer& score, double around, double half, double step) {
  TSweep w = Sweep(score, around - half, around + half, step);
  const double limit = kSkewRange + kCoarseStep;
  for (;;) {
    const size_t b = w.Best();
    if (b == 0 && w.angles.front() - step >= -limit) {
      w.angles.insert(w.angles.begin(), w.angles.front() - step);
      w.scores.insert(w.scores.begin(), score(w.angles.front()));
    } else if (b + 1 == w.angles.size() && w.angles.back() + step <= limit) {
      w.angles.push_back(w.angles.back() + step);
      w.scores.push_back(score(w.angles.back()));
    } else {
      return w;
    }
  }
}

// The peak of a parabola through the best score and its neighbours.
double PeakOf(const TSweep& w) {
  const size_t i = w.Best();
  if (i == 0 || i + 1 == w.scores.size()) return w.angles[i];
  const double a = w.scores[i - 1], b = w.scores[i], c = w.scores[i + 1];
  const double den = a - 2 * b + c;
  if (den >= 0) return w.angles[i];
  const double step = w.angles[i + 1] - w.angles[i];
  return w.angles[i] + std::clamp(0.5 * (a - c) / den, -0.5, 0.5) * step;
}

// How far the best coarse score stands out: its ratio to the median score
// of the sweep. Level text lines give tens; a photo, whose sharpness hardly
// depends on the angle, gives little more than one.
double Confidence(const TSweep& coarse) {
  std::vector<double> s = coarse.scores;
  std::nth_element(s.begin(), s.begin() + s.size() / 2, s.end());
  const double median = s[s.size() / 2];
  const double best = *std::max_element(coarse.scores.begin(), coarse.scores.end());
  return median > 0 ? best / median : 0.0;
}

}  // namespace

TSkew MeasureSkew(const TBitmap& page) {
  TSkew result;
  if (page.Empty()) return result;
  TBitmap dark;
  const TBitmap* mask = &page;
  if (page.PixelFormat() == TPixelFormat::pf24bit) {
    dark = DarkMask(page);
    mask = &dark;
  } else if (page.PixelFormat() != TPixelFormat::pf1bit) {
    return result;
  }
  const int32_t width = page.Width();
  int64_t ink = 0;
  TLevel fine = CountInk(*mask, ink);
  if (double(ink) < kMinInkShare * double(width) * double(page.Height())) return result;

  // The coarse sweep takes rows four at a time on pages of 1200 rows or
  // more, two at a time from 400 rows; wide pages take strips two at a time
  // there. The search after it takes rows half as many at a time.
  const int32_t coarseFactor = fine.rows >= 1200 ? 4 : fine.rows >= 400 ? 2 : 1;
  const TLevel medium = Reduce(fine, coarseFactor == 4, false, 4, width);
  const TLevel coarse = Reduce(medium, coarseFactor >= 2, fine.strips >= 40, 2, width);
  TScorer coarseScore(coarse), mediumScore(medium), fineScore(fine);

  const TSweep sweep = Sweep(coarseScore, -kSkewRange, kSkewRange, kCoarseStep);
  result.confidence = Confidence(sweep);
  const TSweep near = Climb(mediumScore, PeakOf(sweep), kMediumHalf, kMediumStep);
  const TSweep last = Climb(fineScore, PeakOf(near), kFineHalf, kFineStep);
  result.angle = std::clamp(PeakOf(last), -kSkewRange, kSkewRange);
  result.reliable = result.confidence >= kSkewMinConfidence;
  if (!result.reliable) result.angle = 0.0;
  return result;
}

void RemoveSkew(TBitmap& page, double skew, const TProgressRec& progress) {
  // NaN is no angle: it would reach the rotation's size arithmetic.
  if (page.Empty() || skew == 0.0 || !(std::fabs(skew) <= 45.0)) return;
  TProgressRec p = progress;
  TBitmap out;
  if (page.PixelFormat() == TPixelFormat::pf1bit) {
    out = page;
    _rotate1bit(out, -skew, 1, p);
  } else if (page.PixelFormat() == TPixelFormat::pf24bit) {
    _ShearRotateBy(page, out, -skew, true, CreateRGB(255, 255, 255), p);
  } else {
    return;
  }
  // The 1-bit turn truncates its size: a page a pixel or so across, turned
  // by a small angle, would lose its last column or row. It stays as it was.
  if (!out.Empty()) page.Swap(out);
}

TSkew Deskew(TBitmap& page, const TProgressRec& progress) {
  const TSkew skew = MeasureSkew(page);
  if (skew.reliable && std::fabs(skew.angle) >= kDeskewMinAngle) RemoveSkew(page, skew.angle, progress);
  return skew;
}
