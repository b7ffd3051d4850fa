// Skew measurement. The dark pixels of the page are counted row by row in
// vertical strips. For a trial angle each strip's column of counts slides up
// or down by its distance from the page centre times the angle's tangent,
// the slid columns add up into one row profile, and the sum of squared
// differences of neighbouring profile rows is the angle's score: level text
// lines give the sharpest profile. A coarse sweep on rows taken four at a
// time finds the peak, finer searches on rows taken two at a time and one at
// a time place it.
#include "Skew.h"

#include <algorithm>
#include <bit>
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
// Fewer dark pixels than this (in a thousand of the page) is no text.
constexpr double kMinInkShare = 0.001;

constexpr double kCoarseStep = 0.25;
constexpr double kMediumStep = 0.05;
constexpr double kFineStep = 0.01;

constexpr double kDegree = M_PI / 180.0;

// Ink counts at one level: counts[k * rows + y] holds the dark pixels of
// strip k in page rows y * factor .. y * factor + factor - 1.
struct TStripCounts {
  int32_t rows = 0;
  int32_t strips = 0;
  int32_t factor = 1;
  std::vector<uint16_t> counts;
  // Strip centre minus page centre, in pixels.
  std::vector<double> offset;
  const uint16_t* Strip(int32_t k) const { return counts.data() + size_t(k) * size_t(rows); }
  uint16_t* Strip(int32_t k) { return counts.data() + size_t(k) * size_t(rows); }
};

// Dark pixels of a 1-bit mask (clear bits) per strip and row.
TStripCounts CountInk(const TBitmap& mask, int64_t& total) {
  TStripCounts s;
  const int32_t w = mask.Width(), h = mask.Height();
  s.rows = h;
  s.strips = (w + kStripWidth - 1) / kStripWidth;
  s.counts.resize(size_t(s.strips) * size_t(h));
  s.offset.resize(size_t(s.strips));
  for (int32_t k = 0; k < s.strips; ++k) {
    const int32_t x0 = k * kStripWidth, x1 = std::min(w, x0 + kStripWidth);
    s.offset[size_t(k)] = (x0 + x1) / 2.0 - w / 2.0;
  }
  // Pixels of the last strip that lie inside the page, as the word of four
  // row bytes loads.
  uint8_t lastBytes[4];
  const int32_t lastWidth = w - (s.strips - 1) * kStripWidth;
  for (int i = 0; i < 4; ++i) {
    const int32_t n = std::clamp(lastWidth - 8 * i, 0, 8);
    lastBytes[i] = uint8_t(0xFF00u >> n);
  }
  uint32_t lastMask;
  std::memcpy(&lastMask, lastBytes, 4);
  total = 0;
  for (int32_t y = 0; y < h; ++y) {
    const uint8_t* row = mask.ScanLine(y);
    for (int32_t k = 0; k < s.strips; ++k) {
      uint32_t word;
      std::memcpy(&word, row + 4 * k, 4);
      word = ~word;
      if (k == s.strips - 1) word &= lastMask;
      const int n = std::popcount(word);
      s.Strip(k)[y] = uint16_t(n);
      total += n;
    }
  }
  return s;
}

// Clears the runs of nearly full cells that are kSolidRows or longer;
// returns the dark pixels cleared.
int64_t LeaveOutSolid(TStripCounts& s, int32_t width) {
  int64_t cleared = 0;
  for (int32_t k = 0; k < s.strips; ++k) {
    const int32_t full = std::min(kStripWidth, width - k * kStripWidth);
    const int32_t nearlyFull = full - full / 8;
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

TStripCounts Reduce(const TStripCounts& s, int32_t factor) {
  TStripCounts r;
  r.factor = s.factor * factor;
  r.rows = (s.rows + factor - 1) / factor;
  r.strips = s.strips;
  r.offset = s.offset;
  r.counts.assign(size_t(r.strips) * size_t(r.rows), 0);
  for (int32_t k = 0; k < s.strips; ++k) {
    const uint16_t* c = s.Strip(k);
    uint16_t* d = r.Strip(k);
    for (int32_t y = 0; y < s.rows; ++y) d[y / factor] = uint16_t(d[y / factor] + c[y]);
  }
  return r;
}

// Each strip is slid by a whole number of eighths of a row.
constexpr int32_t kSubRows = 8;

// out[i] = in[i - kSubRows + 1] + ... + in[i], entries before the start 0.
void BoxSum(const std::vector<int64_t>& in, std::vector<int64_t>& out) {
  int64_t run = 0;
  for (size_t i = 0; i < in.size(); ++i) {
    run += in[i];
    if (i >= kSubRows) run -= in[i - kSubRows];
    out[i] = run;
  }
}

// The rise from each row of a strip to the next: slopes[k * rows + y] is
// count(y) - count(y - 1). The first row has none: the page's top and bottom
// edges are not edges of ink, and leaving them out keeps a page that is dark
// up to its edges from favouring the angle 0, where every strip starts and
// ends on the same row.
std::vector<int16_t> Slopes(const TStripCounts& s) {
  std::vector<int16_t> out(s.counts.size());
  for (int32_t k = 0; k < s.strips; ++k) {
    const uint16_t* c = s.Strip(k);
    int16_t* d = out.data() + size_t(k) * size_t(s.rows);
    d[0] = 0;
    for (int32_t y = 1; y < s.rows; ++y) d[y] = int16_t(int32_t(c[y]) - int32_t(c[y - 1]));
  }
  return out;
}

// The score of one trial angle: the slid strips' slopes make the slope of
// the profile at eighths of a row, smoothed by the two further boxes of a
// quadratic B-spline, and the score is the sum of its squares. The spline
// is the same for a strip wherever it lies, so noise scores alike at every
// angle and only strips agreeing with each other raise the score.
//
// Strips are first added into one slope profile per eighth (whole rows
// apart, so the adding runs along memory), then interleaved.
template <typename TAcc>
double ScoreWith(const TStripCounts& s, const std::vector<int16_t>& slopes, double angle, std::vector<TAcc>& classes,
                 std::vector<int64_t>& a, std::vector<int64_t>& b) {
  const double perRow = std::tan(angle * kDegree) / s.factor * kSubRows;
  double reach = 0;
  for (double o : s.offset) reach = std::max(reach, std::fabs(o * perRow));
  const int32_t margin = int32_t(reach) / kSubRows + 4;
  const size_t len = size_t(s.rows) + 2 * size_t(margin);
  classes.assign(len * kSubRows, 0);
  for (int32_t k = 0; k < s.strips; ++k) {
    const int64_t n = std::llround(s.offset[size_t(k)] * perRow);
    const int64_t whole = n >= 0 ? n / kSubRows : -((-n + kSubRows - 1) / kSubRows);
    const int64_t eighth = n - whole * kSubRows;
    TAcc* p = classes.data() + size_t(eighth) * len + size_t(margin + whole);
    const int16_t* c = slopes.data() + size_t(k) * size_t(s.rows);
    for (int32_t y = 0; y < s.rows; ++y) p[y] += TAcc(c[y]);
  }
  // Interleaved, then two running box sums of one row each. The margins
  // hold at least three empty rows, so nothing runs off either end.
  const size_t total = len * kSubRows;
  a.resize(total);
  b.resize(total);
  for (int32_t q = 0; q < kSubRows; ++q) {
    const TAcc* c = classes.data() + size_t(q) * len;
    for (size_t y = 0; y < len; ++y) a[y * kSubRows + size_t(q)] = c[y];
  }
  BoxSum(a, b);
  BoxSum(b, a);
  double sum = 0;
  for (const int64_t v : a) sum += double(v) * double(v);
  return sum;
}

// Scores trial angles on one level, with the scratch memory kept.
class TScorer {
 public:
  explicit TScorer(const TStripCounts& s) : s_(s), slopes_(Slopes(s)) {
    // The largest entry of a class profile: every strip rising from empty
    // to full in one row.
    wide_ = double(s.strips) * kStripWidth * s.factor >= 2.0e9;
  }
  double operator()(double angle) {
    return wide_ ? ScoreWith(s_, slopes_, angle, large_, a_, b_) : ScoreWith(s_, slopes_, angle, small_, a_, b_);
  }

 private:
  const TStripCounts& s_;
  std::vector<int16_t> slopes_;
  bool wide_ = false;
  std::vector<int32_t> small_;
  std::vector<int64_t> large_;
  std::vector<int64_t> a_, b_;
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
// sweep, moves on past that end (never beyond kSkewRange and a little).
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

}  // namespace

namespace {

// Rows taken together in the coarse sweep: about 800 rows remain, at most
// four page rows to one.
int32_t CoarseFactor(int32_t rows) { return std::clamp(rows / 800, 1, 4); }

// How far the best coarse score stands out: its ratio to the median score
// of the sweep. Level text lines give tens; a photo's texture, whose
// sharpness hardly depends on the angle, gives little more than one.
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
  int64_t total = 0;
  TStripCounts full = CountInk(*mask, total);
  total -= LeaveOutSolid(full, page.Width());
  if (double(total) < kMinInkShare * double(page.Width()) * double(page.Height())) return result;

  const int32_t factor = CoarseFactor(full.rows);
  const TStripCounts coarse = factor > 1 ? Reduce(full, factor) : full;
  const TStripCounts medium = factor > 2 ? Reduce(full, factor / 2) : full;
  TScorer coarseScore(coarse), mediumScore(medium), fineScore(full);

  const TSweep sweep = Sweep(coarseScore, -kSkewRange, kSkewRange, kCoarseStep);
  result.confidence = Confidence(sweep);
  const TSweep near = Climb(mediumScore, sweep.angles[sweep.Best()], kCoarseStep, kMediumStep);
  const TSweep fine = Climb(fineScore, near.angles[near.Best()], kMediumStep, kFineStep);
  result.angle = std::clamp(PeakOf(fine), -kSkewRange, kSkewRange);
  result.reliable = result.confidence >= kSkewMinConfidence;
  if (!result.reliable) result.angle = 0.0;
  return result;
}

void RemoveSkew(TBitmap& page, double skew, const TProgressRec& progress) {
  if (page.Empty() || skew == 0.0 || std::fabs(skew) > 45.0) return;
  TProgressRec p = progress;
  if (page.PixelFormat() == TPixelFormat::pf1bit) {
    _rotate1bit(page, -skew, 1, p);
  } else if (page.PixelFormat() == TPixelFormat::pf24bit) {
    TBitmap out;
    _ShearRotateBy(page, out, -skew, true, CreateRGB(255, 255, 255), p);
    page.Swap(out);
  }
}

TSkew Deskew(TBitmap& page, const TProgressRec& progress) {
  const TSkew skew = MeasureSkew(page);
  if (skew.reliable && std::fabs(skew.angle) >= kDeskewMinAngle) RemoveSkew(page, skew.angle, progress);
  return skew;
}
