// The stretch copy: agreement with the plain per-pixel reading of its rule
// (including rectangles beyond either bitmap), dark strokes kept when
// shrinking, nearest sampling when enlarging, the per-byte and on 24 bits.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "PseudoTextSupport.h"
#include "pseudotext/StretchCopy.h"

using namespace pttest;

namespace {

// The rule read literally, one destination pixel at a time; source pixels
// off the page count as white. Only destination pixels on the target are
// visited and only source pixels on the page read, so that rectangles of
// billions of pixels can be checked too.
int64_t Floor(int64_t i, int64_t w, int64_t n) { return int64_t(__int128(i) * w / n); }

void ReferenceStretch(const TBitmap& src, const TStretchRect& from, TBitmap& dst, const TStretchRect& to) {
  const int64_t w = from.Width(), h = from.Height(), w2 = to.Width(), h2 = to.Height();
  if (w <= 0 || h <= 0 || w2 <= 0 || h2 <= 0) return;
  const bool mono = src.PixelFormat() == TPixelFormat::pf1bit;
  for (int64_t dy = 0; dy < dst.Height(); ++dy) {
    const int64_t j = dy - to.Top;
    if (j < 0 || j >= h2) continue;
    const int64_t b0 = Floor(j, h, h2), b1 = std::max(b0 + 1, Floor(j + 1, h, h2));
    for (int64_t dx = 0; dx < dst.Width(); ++dx) {
      const int64_t i = dx - to.Left;
      if (i < 0 || i >= w2) continue;
      const int64_t a0 = Floor(i, w, w2), a1 = std::max(a0 + 1, Floor(i + 1, w, w2));
      uint8_t v[3] = {0xFF, 0xFF, 0xFF};
      for (int64_t sy = std::max<int64_t>(from.Top + b0, 0); sy < std::min<int64_t>(from.Top + b1, src.Height()); ++sy)
        for (int64_t sx = std::max<int64_t>(from.Left + a0, 0); sx < std::min<int64_t>(from.Left + a1, src.Width());
             ++sx) {
          if (mono) {
            if (!src.GetBit(int32_t(sx), int32_t(sy))) v[0] = 0;
          } else {
            const TRGB c = src.GetRGB(int32_t(sx), int32_t(sy));
            v[0] &= c.b;
            v[1] &= c.g;
            v[2] &= c.r;
          }
        }
      if (mono) dst.SetBit(int32_t(dx), int32_t(dy), v[0] != 0);
      else dst.SetRGB(int32_t(dx), int32_t(dy), TRGB{v[0], v[1], v[2]});
    }
  }
}

std::vector<uint8_t> Bytes(const TBitmap& b) { return {b.Bits(), b.Bits() + b.BitsSize()}; }

struct TCase {
  const char* name;
  TStretchRect from, to;
};

// Source 37 x 23, destination 29 x 31.
const TCase kCases[] = {
    {"same size", {3, 2, 20, 15}, {5, 4, 22, 17}},
    {"4:1 down", {0, 0, 36, 20}, {0, 0, 9, 5}},
    {"uneven down", {1, 1, 36, 22}, {2, 3, 15, 13}},
    {"up", {4, 5, 9, 9}, {0, 0, 28, 30}},
    {"up across, down along", {10, 0, 14, 23}, {0, 0, 27, 6}},
    {"whole source to one pixel", {0, 0, 37, 23}, {7, 7, 8, 8}},
    {"source beyond every edge", {-12, -9, 50, 40}, {1, 1, 28, 30}},
    {"source partly off the right", {30, 10, 45, 30}, {0, 0, 20, 25}},
    {"source wholly off the page", {100, 100, 140, 130}, {0, 0, 10, 10}},
    {"destination beyond every edge", {0, 0, 37, 23}, {-10, -6, 40, 45}},
    {"destination off the left", {0, 0, 20, 20}, {-30, 0, -2, 10}},
    {"odd bit offsets", {5, 0, 34, 20}, {3, 1, 26, 30}},
    {"empty destination", {0, 0, 10, 10}, {5, 5, 5, 9}},
    {"crossed destination", {0, 0, 10, 10}, {9, 9, 2, 2}},
    {"crossed source", {10, 10, 0, 0}, {0, 0, 5, 5}},
    {"huge coordinates", {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, {INT32_MIN, -3, INT32_MAX, 40}},
    {"huge source onto the page", {-2000000000, -2000000000, 2000000000, 2000000000}, {0, 0, 29, 31}},
};

class StretchCopyCases : public ::testing::TestWithParam<TPixelFormat> {};

}  // namespace

TEST_P(StretchCopyCases, AgreesWithThePlainReadingOfTheRule) {
  const TPixelFormat fmt = GetParam();
  unsigned seed = 1;
  for (const TCase& c : kCases) {
    TBitmap src(37, 23, fmt), dst(29, 31, fmt);
    Scramble(src, seed++);
    Scramble(dst, seed++);
    TBitmap want = dst;
    ReferenceStretch(src, c.from, want, c.to);
    StretchCopy(src, c.from, dst, c.to);
    EXPECT_EQ(Bytes(dst), Bytes(want)) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, StretchCopyCases, ::testing::Values(TPixelFormat::pf1bit, TPixelFormat::pf24bit));

TEST(StretchCopy, ManySizesAgreeWithTheRule) {
  std::mt19937 rng(99);
  for (int round = 0; round < 300; ++round) {
    const TPixelFormat fmt = round % 3 == 0 ? TPixelFormat::pf24bit : TPixelFormat::pf1bit;
    const int32_t sw = 1 + int32_t(rng() % 140), sh = 1 + int32_t(rng() % 30);
    const int32_t dw = 1 + int32_t(rng() % 140), dh = 1 + int32_t(rng() % 30);
    TBitmap src(sw, sh, fmt), dst(dw, dh, fmt);
    Scramble(src, rng());
    Scramble(dst, rng());
    const auto coord = [&](int32_t n) { return int64_t(rng() % uint32_t(n + 20)) - 10; };
    TStretchRect from{coord(sw), coord(sh), 0, 0}, to{coord(dw), coord(dh), 0, 0};
    from.Right = from.Left + 1 + int64_t(rng() % uint32_t(sw + 10));
    from.Bottom = from.Top + 1 + int64_t(rng() % uint32_t(sh + 10));
    to.Right = to.Left + 1 + int64_t(rng() % uint32_t(dw + 10));
    to.Bottom = to.Top + 1 + int64_t(rng() % uint32_t(dh + 10));
    TBitmap want = dst;
    ReferenceStretch(src, from, want, to);
    StretchCopy(src, from, dst, to);
    ASSERT_EQ(Bytes(dst), Bytes(want)) << "round " << round << " src " << sw << "x" << sh << " from " << from.Left
                                       << "," << from.Top << "," << from.Right << "," << from.Bottom << " dst " << dw
                                       << "x" << dh << " to " << to.Left << "," << to.Top << "," << to.Right << ","
                                       << to.Bottom;
  }
}

TEST(StretchCopy, OnePixelStrokeSurvivesAFourToOneReduction) {
  TBitmap src = White(40, 40);
  Ink(src, 13, 0, 13, 39);  // a vertical hairline
  Ink(src, 0, 22, 39, 22);  // a horizontal one
  TBitmap dst = White(10, 10);
  StretchCopy(src, {0, 0, 40, 40}, dst, {0, 0, 10, 10});
  for (int32_t y = 0; y < 10; ++y)
    for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(IsWhite(dst, x, y), x != 3 && y != 5) << x << "," << y;
}

TEST(StretchCopy, EnlargingSamplesTheNearestPosition) {
  // Source columns black, white, black, white, white; two rows alike.
  TBitmap src = White(5, 2);
  Ink(src, 0, 0, 0, 1);
  Ink(src, 2, 0, 2, 1);
  struct {
    int64_t width;
    const char* want;  // b = black, w = white, per destination column
  } cases[] = {
      {15, "bbbwwwbbbwwwwww"},  // 3:1, every column repeated
      {7, "bbwbbww"},           // a(i) = floor(i * 5 / 7): 0 0 1 2 2 3 4
      {12, "bbbwwbbbwwww"},     // floor(i * 5 / 12): 0 0 0 1 1 2 2 2 3 3 4 4
  };
  for (const auto& c : cases) {
    TBitmap dst = White(int32_t(c.width), 6);
    StretchCopy(src, {0, 0, 5, 2}, dst, {0, 0, c.width, 6});
    for (int32_t y = 0; y < 6; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        ASSERT_EQ(IsWhite(dst, x, y), c.want[x] == 'w') << c.width << ": " << x << "," << y;
  }
}

TEST(StretchCopy, TwentyFourBitsAreAndedPerByte) {
  TBitmap src(2, 2, TPixelFormat::pf24bit), dst(1, 1, TPixelFormat::pf24bit);
  src.SetRGB(0, 0, CreateRGB(0xF0, 0x0F, 0xFF));
  src.SetRGB(1, 0, CreateRGB(0x3C, 0xFF, 0x7E));
  src.SetRGB(0, 1, CreateRGB(0xFF, 0x1B, 0xF7));
  src.SetRGB(1, 1, CreateRGB(0xBF, 0xFF, 0xFF));
  StretchCopy(src, {0, 0, 2, 2}, dst, {0, 0, 1, 1});
  EXPECT_EQ(dst.GetRGB(0, 0), CreateRGB(0x30, 0x0B, 0x76));
}

TEST(StretchCopy, DifferentFormatsDrawNothing) {
  TBitmap src(8, 8, TPixelFormat::pf24bit), dst = White(8, 8);
  Ink(src, 0, 0, 7, 7);
  EXPECT_FALSE(StretchCopyPossible(src, dst));
  StretchCopy(src, {0, 0, 8, 8}, dst, {0, 0, 8, 8});
  EXPECT_EQ(BlackCount(dst), 0);
}
