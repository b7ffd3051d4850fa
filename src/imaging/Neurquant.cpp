#include "Neurquant.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace {
constexpr int32_t kNetBiasShift = 4;   // colour values scaled by 16 while learning
constexpr int32_t kInitAlpha = 1024;
constexpr int32_t kAlphaRadBias = 262144;
constexpr int32_t kRadiusBias = 64;
constexpr int32_t kRadBias = 256;
constexpr int32_t kRadiusDec = 30;
constexpr int32_t kBeta = 64;          // frequency gain of the closest neuron
constexpr int32_t kBetaGamma = 65536;  // bias loss of the closest neuron
// What keeps bias + 1024 * freq constant while learning.
static_assert(kBetaGamma == kBeta << 10);

// Bias and frequency drift by design; wrap instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

inline int32_t RadOf(int32_t radius) { return radius >= 2 * kRadiusBias ? radius / kRadiusBias : 0; }

// Several neurons at a time, in the compiler's vector types rather than an
// instruction set's, so every target builds them: four lanes on the base
// instruction set, eight where the processor has the wider units. Both give
// the very same numbers. The network is padded to whole vectors with
// neurons too far away to win anything.
template <int Lanes>
struct TLanes;
template <>
struct TLanes<4> {
  using V = int32_t __attribute__((vector_size(16)));
  using U = uint32_t __attribute__((vector_size(16)));
};
template <>
struct TLanes<8> {
  using V = int32_t __attribute__((vector_size(32)));
  using U = uint32_t __attribute__((vector_size(32)));
};
// Internal, always inlined functions only: how a vector would be passed to
// another unit never arises.
#pragma GCC diagnostic ignored "-Wpsabi"
#define NQ_INLINE inline __attribute__((always_inline))
constexpr int32_t kPad = 8;            // the widest vector
constexpr int32_t kFarAway = 1 << 20;  // a distance above any biased one

template <class V>
NQ_INLINE V Load(const int32_t* p) {
  V v;
  __builtin_memcpy(&v, p, sizeof v);
  return v;
}
template <class V>
NQ_INLINE void Store(int32_t* p, const V& v) {
  __builtin_memcpy(p, &v, sizeof v);
}
template <class V>
NQ_INLINE V Abs(const V& x) {
  return x < 0 ? -x : x;
}
template <class V>
NQ_INLINE V Select(const V& mask, const V& a, const V& b) {
  return mask ? a : b;
}

// The network while learning, one array per colour value, so the contest
// over all neurons runs as plain vector loops.
//
// Bias is not kept: every change to it is 1024 times the opposite change
// of the frequency (the decay moves freq div 1024 * 1024 from one to the
// other; a win adds 64 to one and takes 65536 from the other), so
// bias + 1024 * freq stays what it was at the start, modulo 2^32, and the
// bias is recovered exactly from the frequency.
struct TLearnNet {
  int32_t size = 0;           // the real neurons; the arrays are padded to kPad
  std::vector<int32_t> v[3];  // blue, green, red
  std::vector<int32_t> freq;
  std::vector<int32_t> held;  // bias + 1024 * freq, wrapping
  // radpower mirrored around a zero centre: weight[rad - 1 + d] moves the
  // neuron d places from the winner.
  std::vector<int32_t> weight;
};

NQ_INLINE void Move(int32_t& n, int32_t amount, int32_t target, int32_t scale) { n -= (amount * (n - target)) / scale; }

void ComputeWeights(TNeurQuantizer& q, TLearnNet& net, int32_t alpha, int32_t rad) {
  const int64_t rad2 = int64_t(rad) * rad;
  for (int32_t j = 0; j < rad; ++j)
    q.radpower[size_t(j)] = int32_t(alpha * (((rad2 - int64_t(j) * j) * kRadBias) / rad2));
  if (rad == 0) return;
  net.weight.assign(size_t(2 * rad - 1), 0);
  for (int32_t j = 1; j < rad; ++j)
    net.weight[size_t(rad - 1 + j)] = net.weight[size_t(rad - 1 - j)] = q.radpower[size_t(j)];
}

// The neurons within rad - 1 places of the winner move towards t by their
// weight; the winner's own weight is zero, which moves nothing.
template <int Lanes>
NQ_INLINE void AlterNeighbours(TLearnNet& net, int32_t rad, int32_t i, const int32_t t[3]) {
  using V = typename TLanes<Lanes>::V;
  static_assert(kAlphaRadBias == 1 << 18);
  const int32_t lo = std::max(0, i - rad + 1), hi = std::min(net.size - 1, i + rad - 1);
  const int32_t count = hi - lo + 1;
  const int32_t* w = net.weight.data() + (lo - i + rad - 1);
  for (int c = 0; c < 3; ++c) {
    int32_t* n = net.v[c].data() + lo;
    const int32_t target = t[c];
    int32_t k = 0;
    for (; k + Lanes <= count; k += Lanes) {
      const V old = Load<V>(n + k);
      const V x = Load<V>(w + k) * (old - target);
      // Division by the power of two, truncating toward zero.
      Store(n + k, old - ((x + ((x >> 31) & (kAlphaRadBias - 1))) >> 18));
    }
    for (; k < count; ++k) Move(n[k], w[k], target, kAlphaRadBias);
  }
}

// Distances to (b, g, r) without and with the bias; every frequency pays
// 1/1024 into its bias. The closest neuron gains frequency and loses bias;
// the winner is the closest after the bias (first on ties, both).
template <int Lanes>
NQ_INLINE int32_t Contest(TLearnNet& net, const int32_t t[3]) {
  using V = typename TLanes<Lanes>::V;
  using U = typename TLanes<Lanes>::U;
  const int32_t* nb = net.v[0].data();
  const int32_t* ng = net.v[1].data();
  const int32_t* nr = net.v[2].data();
  int32_t* freq = net.freq.data();
  const int32_t* held = net.held.data();
  const int32_t padded = int32_t(net.freq.size());
  const V b = V{} + t[0], g = V{} + t[1], r = V{} + t[2];
  V index{};
  for (int l = 0; l < Lanes; ++l) index[l] = l;
  V mind = V{} + INT32_MAX, minb = mind, mindAt = V{}, minbAt = V{};
  for (int32_t i = 0; i < padded; i += Lanes) {
    const V f = Load<V>(freq + i);
    const V d = Abs(Load<V>(nb + i) - b) + Abs(Load<V>(ng + i) - g) + Abs(Load<V>(nr + i) - r);
    const V bias = V(U(Load<V>(held + i)) - (U(f) << 10));  // wrapping, as the bias did
    const V bd = d - (bias >> (16 - kNetBiasShift));
    const V closer = d < mind, better = bd < minb;  // strict: the first stays
    mind = Select(closer, d, mind);
    mindAt = Select(closer, index, mindAt);
    minb = Select(better, bd, minb);
    minbAt = Select(better, index, minbAt);
    Store(freq + i, f - (f >> 10));  // freq is never negative: div 1024
    index += Lanes;
  }
  // Across the lanes: the smallest value, and of equal ones the first neuron.
  int32_t bestd = INT32_MAX, bestpos = 0, bestb = INT32_MAX, bestbiaspos = 0;
  for (int l = 0; l < Lanes; ++l) {
    if (mind[l] < bestd || (mind[l] == bestd && mindAt[l] < bestpos)) {
      bestd = mind[l];
      bestpos = mindAt[l];
    }
    if (minb[l] < bestb || (minb[l] == bestb && minbAt[l] < bestbiaspos)) {
      bestb = minb[l];
      bestbiaspos = minbAt[l];
    }
  }
  freq[bestpos] = WrapAdd(freq[bestpos], kBeta);  // and the bias pays kBetaGamma
  return bestbiaspos;
}

// Walks the pixels by a fixed step, wrapping at the end, without a division
// per step.
class TPixelWalk {
 public:
  TPixelWalk(const TBitmap& img, int64_t step)
      : img_(img), width_(img.Width()), pixels_(int64_t(img.Width()) * img.Height()), step_(step) {
    stepRows_ = int32_t(step / width_);
    stepCols_ = int32_t(step % width_);
    Row();
  }
  TRGB Pixel() const { return row_[x_]; }
  const void* Address() const { return row_ + x_; }
  void Next() {
    // The step may exceed the pixel count of a tiny image.
    if (step_ >= pixels_) {
      p_ = (p_ + step_) % pixels_;
      y_ = int32_t(p_ / width_);
      x_ = int32_t(p_ % width_);
      Row();
      return;
    }
    p_ += step_;
    if (p_ >= pixels_) {
      p_ -= pixels_;
      y_ = int32_t(p_ / width_);
      x_ = int32_t(p_ % width_);
    } else {
      y_ += stepRows_;
      x_ += stepCols_;
      if (x_ >= width_) {
        x_ -= width_;
        ++y_;
      }
    }
    Row();
  }

 private:
  void Row() { row_ = reinterpret_cast<const TRGB*>(img_.ScanLine(y_)); }
  const TBitmap& img_;
  int32_t width_;
  int64_t pixels_, step_;
  int32_t stepRows_, stepCols_;
  int64_t p_ = 0;
  int32_t x_ = 0, y_ = 0;
  const TRGB* row_ = nullptr;
};

template <int Lanes>
NQ_INLINE void LearnLoop(TNeurQuantizer& q, TLearnNet& net, int64_t samplepixels, int64_t delta, int64_t step) {
  int32_t alpha = kInitAlpha;
  int32_t radius = q.initradius;
  int32_t rad = RadOf(radius);
  ComputeWeights(q, net, alpha, rad);
  TPixelWalk walk(*q.source, step);
  // Samples lie far apart in memory: ask for each a few samples early.
  constexpr int kAhead = 8;
  TPixelWalk ahead(*q.source, step);
  for (int k = 0; k < kAhead; ++k) ahead.Next();
  for (int64_t i = 0; i < samplepixels;) {
    __builtin_prefetch(ahead.Address());
    ahead.Next();
    const TRGB c = walk.Pixel();
    const int32_t t[3] = {int32_t(c.b) << kNetBiasShift, int32_t(c.g) << kNetBiasShift, int32_t(c.r) << kNetBiasShift};
    const int32_t winner = Contest<Lanes>(net, t);
    for (int k = 0; k < 3; ++k) Move(net.v[k][size_t(winner)], alpha, t[k], kInitAlpha);
    if (rad > 0) AlterNeighbours<Lanes>(net, rad, winner, t);
    walk.Next();
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / q.alphadec;
      radius -= radius / kRadiusDec;
      rad = RadOf(radius);
      ComputeWeights(q, net, alpha, rad);
    }
  }
}

void LearnSamples(TNeurQuantizer& q, TLearnNet& net, int64_t samplepixels, int64_t delta, int64_t step) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
  struct Wide {
    __attribute__((target("avx2"))) static void Run(TNeurQuantizer& q, TLearnNet& net, int64_t samplepixels,
                                                    int64_t delta, int64_t step) {
      LearnLoop<8>(q, net, samplepixels, delta, step);
    }
  };
  if (!q.baseVectors && __builtin_cpu_supports("avx2")) return Wide::Run(q, net, samplepixels, delta, step);
#endif
  LearnLoop<4>(q, net, samplepixels, delta, step);
}

int64_t SampleStep(int64_t lengthcount) {
  if (lengthcount % 499 != 0) return 499;
  if (lengthcount % 491 != 0) return 491;
  if (lengthcount % 487 != 0) return 487;
  return 503;
}
}  // namespace

int32_t NQ_SampleFactor(int64_t pixels, int32_t quality) {
  if (quality < 0) {
    if (pixels < 2000) return 1;
    const double f = std::nearbyint(double(pixels - 2000) * 13.0 / 148000.0 + 2.0);
    return int32_t(std::clamp(f, 1.0, 30.0));
  }
  quality = std::min(quality, 100);
  return int32_t(double(100 - quality) / 100.0 * 29.0) + 1;
}

void NQ_InitNet(TNeurQuantizer& q) {
  q.network.assign(size_t(q.netsize), {0, 0, 0, 0});
  q.bias.assign(size_t(q.netsize), 0);
  q.freq.assign(size_t(q.netsize), 65536 / q.netsize);
  for (int32_t i = 0; i < q.netsize; ++i) {
    const int32_t v = int32_t((int64_t(i) << (kNetBiasShift + 8)) / q.netsize);
    q.network[size_t(i)] = {v, v, v, 0};
  }
}

void NQ_Learn(TNeurQuantizer& q) {
  const TBitmap& img = *q.source;
  const int64_t pixels = int64_t(img.Width()) * img.Height();
  if (pixels == 0) return;
  const int64_t samplepixels = q.lengthcount / (3 * int64_t(q.samplefac));
  // Fewer than 100 samples would give a schedule step of 0.
  const int64_t delta = std::max<int64_t>(1, samplepixels / 100);
  q.radpower.assign(size_t(std::max(q.initrad, 1)), 0);

  TLearnNet net;
  const size_t n = size_t(q.netsize);
  const size_t padded = (n + kPad - 1) / kPad * kPad;
  net.size = q.netsize;
  for (int c = 0; c < 3; ++c) {
    net.v[c].assign(padded, kFarAway);
    for (size_t i = 0; i < n; ++i) net.v[c][i] = q.network[i][size_t(c)];
  }
  net.freq.assign(padded, 0);
  net.held.assign(padded, 0);
  for (size_t i = 0; i < n; ++i) {
    net.freq[i] = q.freq[i];
    net.held[i] = int32_t(uint32_t(q.bias[i]) + (uint32_t(q.freq[i]) << 10));
  }

  LearnSamples(q, net, samplepixels, delta, SampleStep(q.lengthcount));

  for (int c = 0; c < 3; ++c)
    for (size_t i = 0; i < n; ++i) q.network[i][size_t(c)] = net.v[c][i];
  for (size_t i = 0; i < n; ++i) {
    q.freq[i] = net.freq[i];
    q.bias[i] = int32_t(uint32_t(net.held[i]) - (uint32_t(net.freq[i]) << 10));
  }
}

void NQ_Unbias(TNeurQuantizer& q) {
  for (int32_t i = 0; i < q.netsize; ++i) {
    auto& n = q.network[size_t(i)];
    n[0] >>= kNetBiasShift;
    n[1] >>= kNetBiasShift;
    n[2] >>= kNetBiasShift;
    n[3] = i;
  }
}

void NQ_BuildIndex(TNeurQuantizer& q) {
  int32_t previous = 0, start = 0;
  for (int32_t i = 0; i < q.netsize; ++i) {
    int32_t smallpos = i;
    int32_t smallval = q.network[size_t(i)][1];
    for (int32_t j = i + 1; j < q.netsize; ++j) {
      if (q.network[size_t(j)][1] < smallval) {
        smallpos = j;
        smallval = q.network[size_t(j)][1];
      }
    }
    if (smallpos != i) std::swap(q.network[size_t(i)], q.network[size_t(smallpos)]);
    // Greens are 0..255 after unbiasing; the clamp only guards the table.
    const int32_t gval = std::clamp(smallval, 0, 255);
    if (gval != previous) {
      q.netindex[size_t(previous)] = (start + i) / 2;
      for (int32_t v = previous + 1; v < gval; ++v) q.netindex[size_t(v)] = i;
      previous = gval;
      start = i;
    }
  }
  q.netindex[size_t(previous)] = (start + q.maxnetpos) / 2;
  for (int32_t v = previous + 1; v < 256; ++v) q.netindex[size_t(v)] = q.maxnetpos;
}

TNeurQuantizer* NQ_CreateNeurQuantizer(const TBitmap& bitmap, TRGB* palette, int32_t,
                                       int32_t ncolors, int32_t quality) {
  if (bitmap.PixelFormat() != TPixelFormat::pf24bit) throw EInvalidGraphic("Quantizer needs a 24-bit image");
  if (ncolors < 1) throw EInvalidGraphic("Invalid number of colours");
  auto q = std::make_unique<TNeurQuantizer>();
  q->netsize = ncolors;
  q->maxnetpos = ncolors - 1;
  q->initrad = ncolors / 8;
  q->initradius = q->initrad * kRadiusBias;
  q->source = &bitmap;
  q->lengthcount = int64_t(bitmap.Width()) * bitmap.Height() * 3;
  q->samplefac = NQ_SampleFactor(int64_t(bitmap.Width()) * bitmap.Height(), quality);
  q->alphadec = 30 + (q->samplefac - 1) / 3;

  NQ_InitNet(*q);
  NQ_Learn(*q);
  NQ_Unbias(*q);
  if (palette) {
    for (int32_t i = 0; i < ncolors; ++i) {
      const auto& n = q->network[size_t(i)];
      palette[i].b = uint8_t(std::clamp(n[0], 0, 255));
      palette[i].g = uint8_t(std::clamp(n[1], 0, 255));
      palette[i].r = uint8_t(std::clamp(n[2], 0, 255));
    }
  }
  NQ_BuildIndex(*q);
  q->source = nullptr;  // the bitmap is not needed after learning
  return q.release();
}

int32_t NQ_FindIndex(const TNeurQuantizer* q, int32_t colour) {
  const int32_t b = colour & 0xFF, g = (colour >> 8) & 0xFF, r = (colour >> 16) & 0xFF;
  int32_t bestd = 1000, best = -1;
  // Neuron p, whose green differs by gdiff (>= 0 in the direction walked):
  // false once no neuron further on can be nearer.
  auto consider = [&](const std::array<int32_t, 4>& p, int32_t gdiff) {
    if (gdiff >= bestd) return false;
    int32_t dist = std::abs(gdiff) + std::abs(p[0] - b);
    if (dist < bestd) {
      dist += std::abs(p[2] - r);
      if (dist < bestd) {
        bestd = dist;
        best = p[3];
      }
    }
    return true;
  };
  int32_t i = q->netindex[size_t(g)];
  int32_t j = i - 1;
  while (i < q->netsize || j >= 0) {
    if (i < q->netsize) {
      const auto& p = q->network[size_t(i)];
      i = consider(p, p[1] - g) ? i + 1 : q->netsize;
    }
    if (j >= 0) {
      const auto& p = q->network[size_t(j)];
      j = consider(p, g - p[1]) ? j - 1 : -1;
    }
  }
  return best < 0 ? 0 : best;
}

void NQ_FreeNeurQuantizer(TNeurQuantizer* q) { delete q; }

TNeurIndexMap::TNeurIndexMap(const TNeurQuantizer& q)
    : q_(q),
      cached_(q.netsize >= 1 && q.netsize <= 65536 && size_t(q.netsize) == q.network.size()),
      narrow_(q.netsize <= 256) {
  // Learnt networks hold colours; any other falls back to the plain search.
  for (const auto& n : q.network)
    if (std::min({n[0], n[1], n[2]}) < 0 || std::max({n[0], n[1], n[2]}) > 255) cached_ = false;
  if (!cached_) return;
  const size_t padded = (size_t(q.netsize) + kPad - 1) / kPad * kPad;
  blue_.assign(padded, kFarAway);
  green_.assign(padded, kFarAway);
  red_.assign(padded, kFarAway);
  for (size_t k = 0; k < size_t(q.netsize); ++k) {
    blue_[k] = q.network[k][0];
    green_[k] = q.network[k][1];
    red_[k] = q.network[k][2];
  }
  cellBlock_.assign(size_t(1) << 15, -1);
}

int32_t TNeurIndexMap::BuildCell(uint32_t cell) {
  using V = TLanes<4>::V;
  const auto max = [](const V& a, const V& b) { return Select(a > b, a, b); };
  // The cell's lowest value per channel, as blue, green, red.
  const int32_t lo[3] = {int32_t(cell & 31) << 3, int32_t((cell >> 5) & 31) << 3, int32_t(cell >> 10) << 3};
  const int32_t* values[3] = {blue_.data(), green_.data(), red_.data()};
  const auto farthest = [&](size_t k) {
    V sum{};
    for (int c = 0; c < 3; ++c) {
      const V v = Load<V>(values[c] + k);
      sum += max(v - lo[c], (lo[c] + 7) - v);
    }
    return sum;
  };
  const auto nearest = [&](size_t k) {
    V sum{};
    for (int c = 0; c < 3; ++c) {
      const V v = Load<V>(values[c] + k);
      sum += max(max(V{}, lo[c] - v), v - (lo[c] + 7));
    }
    return sum;
  };
  V bound = V{} + INT32_MAX;
  for (size_t k = 0; k < blue_.size(); k += 4) {
    const V f = farthest(k);
    bound = Select(f < bound, f, bound);
  }
  const int32_t limit = std::min(std::min(bound[0], bound[1]), std::min(bound[2], bound[3]));
  // The kept neurons' places in the green order, ascending.
  std::vector<int32_t> kept;
  for (size_t k = 0; k < blue_.size(); k += 4) {
    const V keep = nearest(k) <= limit;
    if (!(keep[0] | keep[1] | keep[2] | keep[3])) continue;
    for (int l = 0; l < 4; ++l)
      if (keep[l]) kept.push_back(int32_t(k) + l);
  }

  // Eight blues of a cell row side by side; colour distances fit 16 bits.
  using W = int16_t __attribute__((vector_size(16)));
  W blues{};
  for (int l = 0; l < 8; ++l) blues[l] = int16_t(lo[0] + l);
  std::vector<W> blueDist(kept.size());
  for (size_t k = 0; k < kept.size(); ++k) {
    const W x = blues - int16_t(blue_[size_t(kept[k])]);
    blueDist[k] = Select(x < 0, -x, x);
  }
  const int32_t block = int32_t((narrow_ ? answers8_.size() : answers16_.size()) / kCellColours);
  if (narrow_) answers8_.resize(answers8_.size() + kCellColours);
  else answers16_.resize(answers16_.size() + kCellColours);
  std::vector<size_t> order(kept.size());
  for (int32_t gi = 0; gi < 8; ++gi) {
    const int32_t g = lo[1] + gi;
    // NQ_FindIndex walks up and down from the green index by turns and
    // keeps the first of the nearest: visit the kept neurons in its order,
    // and only a strictly nearer one replaces the best.
    const int32_t start = q_.netindex[size_t(g)];
    const auto rank = [start](int32_t pos) {
      return pos >= start ? 2 * (pos - start) : 2 * (start - pos) - 1;
    };
    for (size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(kept[a]) < rank(kept[b]); });
    for (int32_t ri = 0; ri < 8; ++ri) {
      const int32_t r = lo[2] + ri;
      W bestd = W{} + INT16_MAX, best{};
      for (size_t k : order) {
        const int32_t pos = kept[k];
        const W d = blueDist[k] + int16_t(std::abs(green_[size_t(pos)] - g) + std::abs(red_[size_t(pos)] - r));
        const W nearer = d < bestd;
        bestd = Select(nearer, d, bestd);
        best = Select(nearer, W{} + int16_t(q_.network[size_t(pos)][3]), best);
      }
      const size_t at = size_t(block) * kCellColours + size_t(ri << 6 | gi << 3);
      for (int l = 0; l < 8; ++l) {
        if (narrow_) answers8_[at + size_t(l)] = uint8_t(best[l]);
        else answers16_[at + size_t(l)] = uint16_t(best[l]);
      }
    }
  }
  cellBlock_[cell] = block;
  return block;
}

void NQ_NeurQuantize(const TBitmap& bitmap, TBitmap& out, TRGB* palette, int32_t unused,
                     int32_t ncolors, int32_t quality) {
  std::vector<TRGB> own;
  if (!palette) {
    own.resize(size_t(std::max(ncolors, 1)));
    palette = own.data();
  }
  TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(bitmap, palette, unused, ncolors, quality));
  TNeurIndexMap map(*q);
  TBitmap result(bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(bitmap.ScanLine(y));
    TRGB* dst = reinterpret_cast<TRGB*>(result.ScanLine(y));
    for (int32_t x = 0; x < bitmap.Width(); ++x) dst[x] = palette[map.Index(src[x])];
  }
  out.Swap(result);
}
