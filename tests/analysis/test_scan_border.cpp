// Scan-border removal: made pages with bands of every kind and content
// touching the edges, the fixture pages, and the analysis of 8071_093
// after the removal.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MadePages.h"
#include "analysis/Analysis.h"
#include "analysis/PageInk.h"
#include "analysis/ScanBorder.h"

namespace {

enum TSide { kLeft = 1, kTop = 2, kRight = 4, kBottom = 8 };

struct TBandSpec {
  int sides;               // which edges carry a band
  int32_t width[4];        // left, top, right, bottom
  int32_t ragged;          // the inner boundary wanders by up to this
  int32_t frame;           // white between the edge and the band
};

// A page: its content alone, and the same with bands (and wedges) added.
struct TMadePage {
  TBitmap content, scanned;
};

// Inner boundary depths along an edge: a wander (a pixel up or down every
// few positions, within `ragged`) and a jitter of up to half that.
std::vector<int32_t> Boundary(int32_t len, int32_t width, int32_t ragged, std::mt19937& rng) {
  std::vector<int32_t> d(size_t(len), 0);
  double slow = 0;
  for (int32_t t = 0; t < len; ++t) {
    if (t % 4 == 0) slow = std::clamp(slow + double(int32_t(rng() % 3) - 1), -double(ragged), double(ragged));
    const int32_t jitter = ragged ? int32_t(rng() % uint32_t(ragged / 2 + 1)) : 0;
    d[size_t(t)] = std::max(1, width + int32_t(slow) + jitter);
  }
  return d;
}

// Adds the bands of `spec` to `b`; white specks are left inside them.
void AddBands(TBitmap& b, const TBandSpec& spec, uint32_t seed) {
  std::mt19937 rng(seed);
  const int32_t w = b.Width(), h = b.Height();
  for (int side = 0; side < 4; ++side) {
    if (!(spec.sides & (1 << side))) continue;
    const bool vertical = side == 0 || side == 2;
    const int32_t len = vertical ? h : w;
    const std::vector<int32_t> depth = Boundary(len, spec.width[side], spec.ragged, rng);
    for (int32_t t = 0; t < len; ++t)
      for (int32_t i = spec.frame; i < spec.frame + depth[size_t(t)]; ++i) {
        const int32_t x = side == 0 ? i : side == 2 ? w - 1 - i : t;
        const int32_t y = side == 1 ? i : side == 3 ? h - 1 - i : t;
        b.SetBit(x, y, rng() % 300 == 0);
      }
  }
}

// A dark wedge in a corner: legs `along` on the top or bottom edge and
// `down` on the side edge.
void AddWedge(TBitmap& b, bool right, bool bottom, int32_t along, int32_t down) {
  for (int32_t j = 0; j < down; ++j)
    for (int32_t i = 0; i < along; ++i)
      if (double(i) / along + double(j) / down < 1.0)
        b.SetBit(right ? b.Width() - 1 - i : i, bottom ? b.Height() - 1 - j : j, false);
}

// Content: text columns, and on request a text line, a rule and a photo
// that touch the edges named.
TMadePage Page(int32_t w, int32_t h, int touching, uint32_t seed) {
  TMadePage p{made::White(w, h), {}};
  TBitmap& c = p.content;
  made::Text(c, 260, 260, w / 2 - 30, h - 260, seed);
  made::Text(c, w / 2 + 30, 260, w - 260, h / 2, seed + 1);
  std::mt19937 rng(seed);
  if (touching & kLeft) {
    made::TextLine(c, 0, 230, h / 2 + 60, 20, rng);  // a line of text running out at the left
    made::Ink(c, 0, h / 2 + 160, 220, h / 2 + 163);  // a rule from the edge
  }
  if (touching & kTop) made::Ink(c, w / 3, 0, w / 3 + 3, 220);  // a rule down from the top
  if (touching & kRight) made::Photo(c, w - 420, h / 2 + 80, w - 1, h / 2 + 560, seed);
  if (touching & kBottom) made::Photo(c, w / 2 + 80, h - 360, w / 2 + 480, h - 1, seed + 2);
  p.scanned = c;
  return p;
}

// Every content pixel as it was, every other pixel white.
void ExpectOnlyContentLeft(const TBitmap& result, const TBitmap& content, const std::string& what) {
  int64_t lostInk = 0, leftDark = 0;
  for (int32_t y = 0; y < content.Height(); ++y)
    for (int32_t x = 0; x < content.Width(); ++x) {
      const bool ink = !content.GetBit(x, y), dark = !result.GetBit(x, y);
      lostInk += ink && !dark;
      leftDark += dark && !ink;
    }
  EXPECT_EQ(lostInk, 0) << what << ": content pixels turned white";
  EXPECT_EQ(leftDark, 0) << what << ": band pixels left dark";
}

}  // namespace

TEST(ScanBorder, MadeBandsGoAndContentStays) {
  const int32_t w = 1700, h = 2200;
  struct TCase {
    const char* what;
    TBandSpec bands;
    int touching;
  } cases[] = {
      {"left band, solid", {kLeft, {60, 0, 0, 0}, 0, 0}, kTop | kRight | kBottom},
      {"bottom band, deep", {kBottom, {0, 0, 0, 240}, 0, 0}, kLeft | kTop | kRight},
      {"top and bottom, ragged", {kTop | kBottom, {0, 90, 0, 45}, 12, 0}, kLeft | kRight},
      {"right band, thin and ragged", {kRight, {0, 0, 18, 0}, 6, 0}, kLeft | kBottom},
      {"three sides behind a white frame", {kLeft | kTop | kRight, {120, 40, 75, 0}, 8, 6}, kBottom},
      {"all four sides", {kLeft | kTop | kRight | kBottom, {150, 30, 100, 200}, 10, 0}, 0},
      {"all four sides, thin lines", {kLeft | kTop | kRight | kBottom, {3, 2, 4, 3}, 0, 9}, 0},
  };
  uint32_t seed = 1;
  for (const TCase& c : cases) {
    TMadePage p = Page(w, h, c.touching, seed++);
    AddBands(p.scanned, c.bands, seed);
    TBitmap result = p.scanned;
    const TScanBorder found = RemoveScanBorder(result);
    EXPECT_TRUE(found.Found()) << c.what;
    ExpectOnlyContentLeft(result, p.content, c.what);
    for (int side = 0; side < 4; ++side)
      EXPECT_EQ(found.depth[size_t(side)] > 0, (c.bands.sides & (1 << side)) != 0) << c.what << " side " << side;
  }
}

TEST(ScanBorder, WedgesInBareCorners) {
  TMadePage p = Page(1600, 2000, kLeft | kRight, 21);
  AddWedge(p.scanned, false, false, 300, 120);  // top left, long and low
  AddWedge(p.scanned, true, true, 180, 220);    // bottom right
  AddWedge(p.scanned, true, false, 40, 500);    // top right, tall and narrow
  TBitmap result = p.scanned;
  EXPECT_TRUE(RemoveScanBorder(result).Found());
  ExpectOnlyContentLeft(result, p.content, "wedges");
}

TEST(ScanBorder, PagesWithoutBandsAreUnchanged) {
  // Content touching every edge, a photo in a corner that is not solid,
  // and a page that is all text.
  TMadePage touching = Page(1500, 1900, kLeft | kTop | kRight | kBottom, 31);
  made::Photo(touching.scanned, 0, 0, 200, 200, 32);
  TBitmap text = made::White(1200, 1500);
  made::Text(text, 0, 0, 1199, 1499, 33);
  for (TBitmap* b : {&touching.scanned, &text}) {
    TBitmap result = *b;
    const TScanBorder found = RemoveScanBorder(result);
    EXPECT_FALSE(found.Found()) << found.depth[0] << " " << found.depth[1] << " " << found.depth[2] << " " << found.depth[3];
    EXPECT_TRUE(std::equal(result.Bits(), result.Bits() + result.BitsSize(), b->Bits()));
  }
}

TEST(ScanBorder, ColourPagesByLuminance) {
  // Bands of a mid grey, dark by its grey level (100 < 128), on off-white
  // paper with dark blue-grey ink.
  TMadePage p = Page(1500, 1900, kLeft | kRight, 41);
  AddBands(p.scanned, {kTop | kBottom, {0, 70, 0, 130}, 8, 0}, 42);
  const TRGB paper = CreateRGB(246, 244, 238), ink = CreateRGB(40, 36, 60), grey = CreateRGB(100, 100, 100);
  const TRGB white = CreateRGB(255, 255, 255);
  TBitmap colour(p.scanned.Width(), p.scanned.Height(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < colour.Height(); ++y)
    for (int32_t x = 0; x < colour.Width(); ++x)
      colour.SetRGB(x, y, !p.content.GetBit(x, y) ? ink : !p.scanned.GetBit(x, y) ? grey : paper);
  const TScanBorder found = RemoveScanBorder(colour);
  EXPECT_GT(found.depth[1], 0);
  EXPECT_GT(found.depth[3], 0);
  EXPECT_EQ(found.depth[0] + found.depth[2], 0);
  int64_t lost = 0, left = 0;
  for (int32_t y = 0; y < colour.Height(); ++y)
    for (int32_t x = 0; x < colour.Width(); ++x) {
      const TRGB got = colour.GetRGB(x, y);
      if (!p.content.GetBit(x, y)) lost += !(got == ink);
      else left += !(got == white || got == paper);
    }
  EXPECT_EQ(lost, 0) << "content pixels changed";
  EXPECT_EQ(left, 0) << "band pixels left grey";
}

TEST(ScanBorder, OtherFormatsAndEmptyPagesAreLeftAlone) {
  TBitmap other;
  other.SetSizeOther(100, 80, 8);
  TBitmap empty;
  EXPECT_FALSE(RemoveScanBorder(other).Found());
  EXPECT_FALSE(RemoveScanBorder(empty).Found());
}

TEST(ScanBorder, FixturePageWithoutBorderIsUnchanged) {
  const TBitmap page = made::Fixture("8087_054.3B.tif");
  SKIP_WITHOUT_FIXTURE(testsupport::FixturePage("8087_054.3B.tif"));
  TBitmap result = page;
  EXPECT_FALSE(RemoveScanBorder(result).Found());
  EXPECT_TRUE(std::equal(result.Bits(), result.Bits() + result.BitsSize(), page.Bits()));
}

TEST(ScanBorder, FixturePageWithBandsAnalysesIntoColumns) {
  const std::string path = testsupport::FixturePage("8071_093.3B.tif");
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page = made::Fixture("8071_093.3B.tif");
  {
    // As scanned, the bottom band joins all the ink.
    TBitmap raw = page;
    TAnalysis an;
    an.Run(raw);
    EXPECT_EQ(an.AreaList.Count(), 1);
  }
  const TScanBorder found = RemoveScanBorder(page);
  // The bottom band is some 300 rows deep; the right one some 70 columns;
  // the top one thin. The left edge has none: the photo runs off it.
  EXPECT_GT(found.depth[3], 250);
  EXPECT_GT(found.depth[2], 40);
  EXPECT_GT(found.depth[1], 0);
  EXPECT_EQ(found.depth[0], 0);
  // The photo resting on the bottom band keeps its pixels above the band.
  int64_t photoInk = 0;
  for (int32_t y = 1900; y < 2200; ++y)
    for (int32_t x = 100; x < 800; ++x) photoInk += !page.GetBit(x, y);
  EXPECT_GT(photoInk, 300 * 700 / 3);
  TAnalysis an;
  an.Run(page);
  EXPECT_GT(an.RegionList.Count(), 1500);
  EXPECT_GE(an.AreaList.Count(), 10);
  std::printf("8071_093 after border removal: %d regions, %d areas\n", an.RegionList.Count(), an.AreaList.Count());
}

TEST(ScanBorder, TinyAndOddPagesAreSafe) {
  const int32_t sizes[][2] = {{1, 1}, {1, 60}, {70, 1}, {3, 3}, {31, 7}, {33, 2}, {64, 400}};
  std::mt19937 rng(19);
  for (const auto& sz : sizes)
    for (int fill = 0; fill < 3; ++fill) {
      TBitmap b = made::White(sz[0], sz[1]);
      for (int32_t y = 0; y < sz[1]; ++y)
        for (int32_t x = 0; x < sz[0]; ++x) b.SetBit(x, y, fill == 0 || (fill == 2 && rng() % 2));
      TBitmap colour = made::To24(b);
      const TScanBorder one = RemoveScanBorder(b), two = RemoveScanBorder(colour);
      EXPECT_EQ(one.depth, two.depth) << sz[0] << "x" << sz[1] << " fill " << fill;
      // The 24-bit page keeps dark exactly where the 1-bit one does.
      for (int32_t y = 0; y < sz[1]; ++y)
        for (int32_t x = 0; x < sz[0]; ++x) ASSERT_EQ(!b.GetBit(x, y), IsDark(colour.GetRGB(x, y))) << x << "," << y;
    }
  // A page that is all dark is all border.
  TBitmap dark = made::White(300, 200);
  made::Ink(dark, 0, 0, 299, 199);
  EXPECT_EQ(RemoveScanBorder(dark).pixels, 300 * 200);
}
