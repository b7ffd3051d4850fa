#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/Imageboxproc.h"

namespace {
int L1(const TRGB& a, const TRGB& b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

TNeurQuantizer Net(std::vector<std::array<int32_t, 4>> neurons) {
  TNeurQuantizer q;
  q.netsize = int32_t(neurons.size());
  q.maxnetpos = q.netsize - 1;
  q.network = std::move(neurons);
  return q;
}
}  // namespace

TEST(NeurQuant, SamplingFactorFromSizeOrQuality) {
  struct Case { int64_t pixels; int32_t quality; int32_t fac; };
  const Case cases[] = {
      {1999, -1, 1},    {2000, -1, 2},  {150000, -1, 15}, {1000000, -1, 30},  // 90, limited
      {1000, 100, 1},   {1000, 0, 30},  {1000, 50, 15},
  };
  for (const auto& c : cases) EXPECT_EQ(NQ_SampleFactor(c.pixels, c.quality), c.fac) << c.pixels << " q" << c.quality;
}

TEST(NeurQuant, InitialNetworkIsAGreyRamp) {
  TNeurQuantizer q;
  q.netsize = 3;
  NQ_InitNet(q);
  EXPECT_EQ(q.network[0][0], 0);
  EXPECT_EQ(q.network[1][1], 1365);  // 4096 div 3
  EXPECT_EQ(q.network[2][2], 2730);
  EXPECT_EQ(q.freq, (std::vector<int32_t>{21845, 21845, 21845}));
  EXPECT_EQ(q.bias, (std::vector<int32_t>{0, 0, 0}));
}

TEST(NeurQuant, OneWhiteSampleMovesTheNearestNeuronAndSettlesBias) {
  TBitmap px(1, 1, TPixelFormat::pf24bit);  // white
  TNeurQuantizer q;
  q.netsize = 2;
  q.maxnetpos = 1;
  q.source = &px;
  q.lengthcount = 3;
  q.samplefac = 1;
  q.alphadec = 30;
  NQ_InitNet(q);  // neurons at 0 and 2048
  NQ_Learn(q);
  // Neuron 1 (distance 3 * 2032) wins with alpha 1024 and lands on 4080.
  EXPECT_EQ(q.network[1][0], 4080);
  EXPECT_EQ(q.network[0][0], 0);
  // Each neuron lost 32768 div 1024 of frequency into its bias; the
  // closest then gained 64 and paid 65536.
  EXPECT_EQ(q.freq, (std::vector<int32_t>{32736, 32800}));
  EXPECT_EQ(q.bias, (std::vector<int32_t>{32768, -32768}));
}

TEST(NeurQuant, GreenIndexSortsByGreenFirstOnTies) {
  // greens 5, 2, 2, 9 at original positions 0..3
  TNeurQuantizer q = Net({{0, 5, 0, 0}, {0, 2, 0, 1}, {0, 2, 0, 2}, {0, 9, 0, 3}});
  NQ_BuildIndex(q);
  std::vector<int32_t> order;
  for (const auto& n : q.network) order.push_back(n[3]);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0, 3}));
  EXPECT_EQ(q.netindex[0], 0);
  EXPECT_EQ(q.netindex[1], 0);
  EXPECT_EQ(q.netindex[2], 1);  // (start 0 + position 2) div 2
  EXPECT_EQ(q.netindex[3], 2);
  EXPECT_EQ(q.netindex[4], 2);
  EXPECT_EQ(q.netindex[5], 2);  // (2 + 3) div 2
  EXPECT_EQ(q.netindex[8], 3);
  EXPECT_EQ(q.netindex[9], 3);
  EXPECT_EQ(q.netindex[255], 3);
}

TEST(NeurQuant, SearchFindsANearestPaletteColour) {
  const TBitmap img = imgtest::Random24(80, 60, 3);
  std::vector<TRGB> pal(32);
  TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(img, pal.data(), 0, 32, -1));
  std::mt19937 rng(9);
  for (int i = 0; i < 3000; ++i) {
    const TRGB c = CreateRGB(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
    const int32_t idx = NQ_FindIndex(q.get(), PackRGB(c));
    ASSERT_GE(idx, 0);
    ASSERT_LT(idx, 32);
    int best = 1 << 30;
    for (const auto& p : pal) best = std::min(best, L1(p, c));
    EXPECT_EQ(L1(pal[size_t(idx)], c), best);
  }
}

TEST(NeurQuant, FewColourImagesKeepTheirColours) {
  const std::vector<TRGB> colours = {CreateRGB(200, 30, 30),  CreateRGB(20, 40, 220), CreateRGB(250, 250, 250),
                                     CreateRGB(0, 0, 0),      CreateRGB(30, 180, 60), CreateRGB(240, 200, 20),
                                     CreateRGB(120, 120, 120), CreateRGB(90, 20, 140)};
  for (size_t n : {size_t(2), colours.size()}) {
    TBitmap img(64, 48, TPixelFormat::pf24bit);
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) img.SetRGB(x, y, colours[size_t(x / 8 + y / 6) % n]);
    TBitmap out;
    std::vector<TRGB> pal(static_cast<size_t>(n));
    NQ_NeurQuantize(img, out, pal.data(), 0, int32_t(n), -1);
    std::set<int32_t> distinct;
    for (int32_t y = 0; y < 48; ++y)
      for (int32_t x = 0; x < 64; ++x) {
        EXPECT_LE(L1(out.GetRGB(x, y), img.GetRGB(x, y)), 12) << n << " colours at " << x << "," << y;
        distinct.insert(PackRGB(out.GetRGB(x, y)));
      }
    EXPECT_EQ(distinct.size(), n);
  }
}

TEST(NeurQuant, EveryPixelBecomesAPaletteEntry) {
  // Sizes include images with fewer pixels than the sampling step.
  for (auto [w, h, n] : {std::tuple{97, 61, 16}, std::tuple{3, 3, 4}, std::tuple{1, 1, 256}, std::tuple{0, 0, 8}}) {
    const TBitmap img = imgtest::Random24(w, h, 21);
    TBitmap out;
    std::vector<TRGB> pal(static_cast<size_t>(n));
    NQ_NeurQuantize(img, out, pal.data(), 0, n, -1);
    ASSERT_EQ(out.Width(), w);
    std::set<int32_t> inPalette;
    for (const auto& p : pal) inPalette.insert(PackRGB(p));
    std::set<int32_t> used;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        EXPECT_TRUE(inPalette.count(PackRGB(out.GetRGB(x, y))));
        used.insert(PackRGB(out.GetRGB(x, y)));
      }
    EXPECT_LE(used.size(), size_t(n));
  }
  TBitmap mono(4, 4, TPixelFormat::pf1bit);
  std::vector<TRGB> pal(4);
  EXPECT_THROW(NQ_CreateNeurQuantizer(mono, pal.data(), 0, 4, -1), EInvalidGraphic);
}

namespace {
// FNV-1a over 32-bit values.
struct Digest {
  uint64_t h = 1469598103934665603ull;
  void Add(uint32_t v) {
    for (int i = 0; i < 4; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
  }
};
}  // namespace

// Faster searches and learning must leave every result as it was: these
// digests were taken before any of them and pin the trained network, its
// green index, the palette, the index of every pixel and of a grid over the
// whole colour cube, and the pixels the colour reduction writes.
TEST(NeurQuant, ResultsStayBitForBit) {
  struct Case {
    int32_t w, h, colours;
    uint64_t network, mapping, reduced;
  };
  const Case cases[] = {
      {400, 300, 256, 693019989899433098ull, 7180525111096136056ull, 1533882049521126623ull},
      {97, 61, 16, 7966518354177238699ull, 4168765365207835859ull, 3529981035274021137ull},
      {250, 180, 1000, 12685523869695686158ull, 12028406714225182837ull, 12971420942169728091ull},
  };
  for (const auto& c : cases) {
    const TBitmap img = imgtest::Photo24(c.w, c.h, 7);
    ASSERT_GT(_GetImageNumColors(img, 0, 0, c.w - 1, c.h - 1), c.colours);
    std::vector<TRGB> pal(size_t(c.colours));
    TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(img, pal.data(), 0, c.colours, -1));
    Digest net, map, red;
    for (const auto& n : q->network)
      for (int32_t v : n) net.Add(uint32_t(v));
    for (int32_t v : q->netindex) net.Add(uint32_t(v));
    for (const auto& p : pal) net.Add(uint32_t(PackRGB(p)));
    for (int32_t y = 0; y < img.Height(); ++y)
      for (int32_t x = 0; x < img.Width(); ++x) map.Add(uint32_t(NQ_FindIndex(q.get(), PackRGB(img.GetRGB(x, y)))));
    for (int32_t r = 0; r < 256; r += 5)
      for (int32_t g = 0; g < 256; g += 5)
        for (int32_t b = 0; b < 256; b += 5) map.Add(uint32_t(NQ_FindIndex(q.get(), (r << 16) | (g << 8) | b)));
    TBitmap reduced = img;
    _ConvertTo(reduced, c.colours, nullptr, {});
    for (int32_t y = 0; y < reduced.Height(); ++y)
      for (int32_t x = 0; x < reduced.Width(); ++x) red.Add(uint32_t(PackRGB(reduced.GetRGB(x, y))));
    EXPECT_EQ(net.h, c.network) << c.colours << " colours: network";
    EXPECT_EQ(map.h, c.mapping) << c.colours << " colours: mapping";
    EXPECT_EQ(red.h, c.reduced) << c.colours << " colours: reduced pixels";
  }
}

// The cell search must answer exactly what NQ_FindIndex answers, most of
// all where several neurons are equally near: lattices put many colours
// halfway between neurons, duplicates tie at every distance, and greys a
// step of green apart tie on both sides of the green index.
TEST(NeurQuant, IndexMapAgreesWithTheSearch) {
  std::vector<TNeurQuantizer> nets;
  const TBitmap photo = imgtest::Photo24(200, 150, 3);
  for (int32_t n : {256, 16, 1}) {
    std::vector<TRGB> pal(static_cast<size_t>(n));
    TNeurQuantizerPtr q(NQ_CreateNeurQuantizer(photo, pal.data(), 0, n, -1));
    nets.push_back(*q);
  }
  for (int32_t spacing : {32, 85}) {
    std::vector<std::array<int32_t, 4>> lattice;
    for (int32_t r = 0; r < 256; r += spacing)
      for (int32_t g = 0; g < 256; g += spacing)
        for (int32_t b = 0; b < 256; b += spacing)
          for (int copies = spacing == 85 ? 2 : 1; copies > 0; --copies) lattice.push_back({b, g, r, 0});
    for (size_t i = 0; i < lattice.size(); ++i) lattice[i][3] = int32_t(i);
    nets.push_back(Net(lattice));
    NQ_BuildIndex(nets.back());
  }
  for (int copies : {1, 2}) {
    std::vector<std::array<int32_t, 4>> greys;
    for (int32_t g = 0; g < 256; g += 10)
      for (int k = 0; k < copies; ++k) greys.push_back({g, g, g, int32_t(greys.size())});
    nets.push_back(Net(greys));
    NQ_BuildIndex(nets.back());
  }
  std::mt19937 rng(5);
  for (const auto& q : nets) {
    TNeurIndexMap map(q);
    const auto check = [&](int32_t r, int32_t g, int32_t b) {
      const int32_t want = NQ_FindIndex(&q, (r << 16) | (g << 8) | b);
      const int32_t got = map.Index(CreateRGB(uint8_t(r), uint8_t(g), uint8_t(b)));
      if (got != want) ADD_FAILURE() << q.netsize << " neurons, colour " << r << "," << g << "," << b;
      return got == want;
    };
    bool same = true;
    for (int32_t r = 0; r < 256 && same; r += 5)
      for (int32_t g = 0; g < 256 && same; g += 5)
        for (int32_t b = 0; b < 256 && same; b += 5) same = check(r, g, b);
    for (int i = 0; i < 50000 && same; ++i) same = check(int32_t(rng() & 255), int32_t(rng() & 255), int32_t(rng() & 255));
  }
}

namespace {
// The learning loop written plainly, one neuron at a time, as an oracle for
// the vector forms.
void PlainLearn(TNeurQuantizer& q) {
  const auto wrap = [](int64_t v) { return int32_t(uint32_t(uint64_t(v))); };
  const TBitmap& img = *q.source;
  const int64_t pixels = int64_t(img.Width()) * img.Height();
  const int64_t samples = q.lengthcount / (3 * int64_t(q.samplefac));
  const int64_t delta = std::max<int64_t>(1, samples / 100);
  const int64_t step = q.lengthcount % 499 ? 499 : q.lengthcount % 491 ? 491 : q.lengthcount % 487 ? 487 : 503;
  int32_t alpha = 1024, radius = q.initradius;
  std::vector<int32_t> radpower(size_t(std::max(q.initrad, 1)));
  int32_t rad = 0;
  const auto schedule = [&] {
    rad = radius >= 128 ? radius / 64 : 0;
    for (int32_t j = 0; j < rad; ++j)
      radpower[size_t(j)] = int32_t(alpha * ((int64_t(rad) * rad - j * j) * 256 / (int64_t(rad) * rad)));
  };
  schedule();
  const auto move = [](int32_t& n, int32_t a, int32_t t, int32_t scale) { n -= a * (n - t) / scale; };
  int64_t p = 0;
  for (int64_t i = 1; i <= samples; ++i) {
    const TRGB c = img.GetRGB(int32_t(p % img.Width()), int32_t(p / img.Width()));
    const int32_t t[3] = {c.b << 4, c.g << 4, c.r << 4};
    int32_t bestd = INT32_MAX, bestbd = INT32_MAX, bestpos = -1, winner = -1;
    for (int32_t k = 0; k < q.netsize; ++k) {
      auto& n = q.network[size_t(k)];
      const int32_t d = std::abs(n[0] - t[0]) + std::abs(n[1] - t[1]) + std::abs(n[2] - t[2]);
      if (d < bestd) bestd = d, bestpos = k;
      const int32_t bd = d - (q.bias[size_t(k)] >> 12);
      if (bd < bestbd) bestbd = bd, winner = k;
      const int32_t betafreq = q.freq[size_t(k)] >> 10;
      q.freq[size_t(k)] -= betafreq;
      q.bias[size_t(k)] = wrap(int64_t(q.bias[size_t(k)]) + (int64_t(betafreq) << 10));
    }
    q.freq[size_t(bestpos)] = wrap(int64_t(q.freq[size_t(bestpos)]) + 64);
    q.bias[size_t(bestpos)] = wrap(int64_t(q.bias[size_t(bestpos)]) - 65536);
    for (int k = 0; k < 3; ++k) move(q.network[size_t(winner)][size_t(k)], alpha, t[k], 1024);
    for (int32_t m = 1; m < rad; ++m)
      for (int32_t j : {winner + m, winner - m})
        if (j >= 0 && j < q.netsize)
          for (int k = 0; k < 3; ++k) move(q.network[size_t(j)][size_t(k)], radpower[size_t(m)], t[k], 262144);
    p = (p + step) % pixels;
    if (i % delta == 0) {
      alpha -= alpha / q.alphadec;
      radius -= radius / 30;
      schedule();
    }
  }
}

TNeurQuantizer Learner(const TBitmap& img, int32_t netsize) {
  TNeurQuantizer q;
  q.netsize = netsize;
  q.maxnetpos = netsize - 1;
  q.initrad = netsize / 8;
  q.initradius = q.initrad * 64;
  q.source = &img;
  q.lengthcount = int64_t(img.Width()) * img.Height() * 3;
  q.samplefac = NQ_SampleFactor(int64_t(img.Width()) * img.Height(), -1);
  q.alphadec = 30 + (q.samplefac - 1) / 3;
  NQ_InitNet(q);
  return q;
}
}  // namespace

// Learning agrees with the plain loop neuron for neuron, in wide and in
// base vectors: from the start it always has (sizes that fill no whole
// vector, too), and from unusual states: a large frequency, biases that
// wrap, colour values outside the cube.
TEST(NeurQuant, LearningAgreesWithThePlainLoop) {
  const TBitmap photo = imgtest::Photo24(150, 100, 9);
  std::vector<TNeurQuantizer> starts;
  for (int32_t n : {256, 37, 2, 1}) starts.push_back(Learner(photo, n));
  TNeurQuantizer busy = Learner(photo, 40);
  busy.freq[3] = 200000;
  starts.push_back(busy);
  TNeurQuantizer wrapping = Learner(photo, 40);
  for (size_t i = 0; i < wrapping.bias.size(); ++i) wrapping.bias[i] = INT32_MAX - int32_t(i) * 977;
  starts.push_back(wrapping);
  TNeurQuantizer outside = Learner(photo, 24);
  outside.network[5] = {5000, -300, 4095, 0};
  starts.push_back(outside);
  for (const auto& start : starts) {
    TNeurQuantizer plain = start;
    PlainLearn(plain);
    for (bool base : {false, true}) {
      TNeurQuantizer fast = start;
      fast.baseVectors = base;
      NQ_Learn(fast);
      const char* lanes = base ? " neurons, base vectors" : " neurons";
      EXPECT_EQ(fast.network, plain.network) << start.netsize << lanes;
      EXPECT_EQ(fast.freq, plain.freq) << start.netsize << lanes;
      EXPECT_EQ(fast.bias, plain.bias) << start.netsize << lanes;
    }
  }
}
