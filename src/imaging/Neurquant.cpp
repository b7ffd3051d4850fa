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

// Bias and frequency drift by design; wrap instead of overflowing.
inline int32_t WrapAdd(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }

void ComputeRadPower(TNeurQuantizer& q, int32_t alpha, int32_t rad) {
  const int64_t rad2 = int64_t(rad) * rad;
  for (int32_t j = 0; j < rad; ++j)
    q.radpower[size_t(j)] = int32_t(alpha * (((rad2 - int64_t(j) * j) * kRadBias) / rad2));
}

inline int32_t RadOf(int32_t radius) { return radius >= 2 * kRadiusBias ? radius / kRadiusBias : 0; }

// The network while learning, one array per colour value, so the contest
// over all neurons runs as plain vector loops.
struct TLearnNet {
  std::vector<int32_t> v[3];  // blue, green, red
  std::vector<int32_t> dist, biasdist;
};

inline void Move(int32_t& n, int32_t amount, int32_t target, int32_t scale) { n -= (amount * (n - target)) / scale; }

void AlterNeighbours(TLearnNet& net, const TNeurQuantizer& q, int32_t rad, int32_t i, const int32_t t[3]) {
  const int32_t lo = std::max(-1, i - rad);
  const int32_t hi = std::min(q.netsize, i + rad);
  int32_t j = i + 1, k = i - 1, m = 1;
  while (j < hi || k > lo) {
    const int32_t a = q.radpower[size_t(m++)];
    if (j < hi) {
      for (int c = 0; c < 3; ++c) Move(net.v[c][size_t(j)], a, t[c], kAlphaRadBias);
      ++j;
    }
    if (k > lo) {
      for (int c = 0; c < 3; ++c) Move(net.v[c][size_t(k)], a, t[c], kAlphaRadBias);
      --k;
    }
  }
}

// Without a vector abs on the base instruction set; same value.
inline int32_t Abs(int32_t x) {
  const int32_t s = x >> 31;
  return (x ^ s) - s;
}

inline int32_t FirstOf(const std::vector<int32_t>& d, int32_t v) {
  return int32_t(std::find(d.begin(), d.end(), v) - d.begin());
}

// Distances to (b, g, r) without and with the bias; every frequency pays
// 1/1024 into its bias. Plain arrays so the loop vectorizes.
// Returns both smallest values.
std::pair<int32_t, int32_t> ContestPass(const int32_t* __restrict nb, const int32_t* __restrict ng,
                                        const int32_t* __restrict nr, int32_t* __restrict dist,
                                        int32_t* __restrict biasdist, uint32_t* __restrict bias,
                                        int32_t* __restrict freq, size_t n, int32_t b, int32_t g, int32_t r) {
  int32_t mind = INT32_MAX, minb = INT32_MAX;
  for (size_t i = 0; i < n; ++i) {
    const int32_t d = Abs(nb[i] - b) + Abs(ng[i] - g) + Abs(nr[i] - r);
    const int32_t bd = d - (int32_t(bias[i]) >> (16 - kNetBiasShift));
    dist[i] = d;
    biasdist[i] = bd;
    mind = std::min(mind, d);
    minb = std::min(minb, bd);
    const int32_t betafreq = freq[i] >> 10;  // freq is never negative: div 1024
    freq[i] -= betafreq;
    bias[i] += uint32_t(betafreq) << 10;  // bias wraps rather than overflows
  }
  return {mind, minb};
}

// The closest neuron gains frequency and loses bias; the winner is the
// closest after the bias (first on ties, both).
int32_t Contest(TLearnNet& net, TNeurQuantizer& q, const int32_t t[3]) {
  const auto [mind, minb] =
      ContestPass(net.v[0].data(), net.v[1].data(), net.v[2].data(), net.dist.data(), net.biasdist.data(),
                  reinterpret_cast<uint32_t*>(q.bias.data()), q.freq.data(), size_t(q.netsize), t[0], t[1], t[2]);
  const int32_t bestpos = FirstOf(net.dist, mind);
  q.freq[size_t(bestpos)] = WrapAdd(q.freq[size_t(bestpos)], kBeta);
  q.bias[size_t(bestpos)] = WrapAdd(q.bias[size_t(bestpos)], -kBetaGamma);
  return FirstOf(net.biasdist, minb);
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
  int32_t alpha = kInitAlpha;
  int32_t radius = q.initradius;
  int32_t rad = RadOf(radius);
  q.radpower.assign(size_t(std::max(q.initrad, 1)), 0);
  ComputeRadPower(q, alpha, rad);

  TLearnNet net;
  for (int c = 0; c < 3; ++c) {
    net.v[c].resize(size_t(q.netsize));
    for (int32_t i = 0; i < q.netsize; ++i) net.v[c][size_t(i)] = q.network[size_t(i)][size_t(c)];
  }
  net.dist.resize(size_t(q.netsize));
  net.biasdist.resize(size_t(q.netsize));

  const int64_t step = SampleStep(q.lengthcount);
  const int32_t width = img.Width();
  int64_t p = 0;
  for (int64_t i = 0; i < samplepixels;) {
    const TRGB c = reinterpret_cast<const TRGB*>(img.ScanLine(int32_t(p / width)))[p % width];
    const int32_t t[3] = {int32_t(c.b) << kNetBiasShift, int32_t(c.g) << kNetBiasShift, int32_t(c.r) << kNetBiasShift};
    const int32_t winner = Contest(net, q, t);
    for (int k = 0; k < 3; ++k) Move(net.v[k][size_t(winner)], alpha, t[k], kInitAlpha);
    if (rad > 0) AlterNeighbours(net, q, rad, winner, t);
    // The step may exceed the pixel count of a tiny image.
    p = (p + step) % pixels;
    ++i;
    if (i % delta == 0) {
      alpha -= alpha / q.alphadec;
      radius -= radius / kRadiusDec;
      rad = RadOf(radius);
      ComputeRadPower(q, alpha, rad);
    }
  }
  for (int c = 0; c < 3; ++c)
    for (int32_t i = 0; i < q.netsize; ++i) q.network[size_t(i)][size_t(c)] = net.v[c][size_t(i)];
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

void NQ_NeurQuantize(const TBitmap& bitmap, TBitmap& out, TRGB* palette, int32_t unused,
                     int32_t ncolors, int32_t quality) {
  std::vector<TRGB> own;
  if (!palette) {
    own.resize(size_t(std::max(ncolors, 1)));
    palette = own.data();
  }
  TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(bitmap, palette, unused, ncolors, quality));
  TBitmap result(bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(bitmap.ScanLine(y));
    TRGB* dst = reinterpret_cast<TRGB*>(result.ScanLine(y));
    for (int32_t x = 0; x < bitmap.Width(); ++x) dst[x] = palette[NQ_FindIndex(q.get(), PackRGB(src[x]))];
  }
  out.Swap(result);
}
