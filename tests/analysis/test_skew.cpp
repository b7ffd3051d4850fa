// Skew measurement and deskewing: made pages of known skew, the fixture
// pages turned by known angles, pages with no text lines.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "MadePages.h"
#include "analysis/Skew.h"
#include "imaging/Imageboxproc.h"

namespace {

// A page of level text: three columns of lines and a heading.
TBitmap LevelPage(int32_t w, int32_t h, uint32_t seed) {
  TBitmap b = made::White(w, h);
  made::Text(b, w / 12, h / 14, w - w / 12, h / 14 + 60, seed, 34, 60);
  const int32_t col = (w - w / 6) / 3;
  for (int i = 0; i < 3; ++i)
    made::Text(b, w / 12 + i * col, h / 6, w / 12 + (i + 1) * col - 30, h - h / 12, seed + 1 + uint32_t(i));
  return b;
}

// Turns a page with the processing part, as the program's rotation command
// does: counter-clockwise degrees, the 1-bit mapping or the 24-bit shears.
void Turn(TBitmap& b, int32_t degrees, bool antialias) {
  TPlainImageHost host;
  TImageBoxProc proc;
  proc.SetAttachedImageBox(&host);
  proc.AutoUndo = false;
  proc.Background = 0xFFFFFF;
  host.GetFBitmap()->Swap(b);
  proc.Rotate(degrees, antialias);
  host.GetFBitmap()->Swap(b);
}

}  // namespace

TEST(Skew, SignFollowsTheRotation) {
  // Counter-clockwise turns raise the lines to the right: positive skew.
  struct TCase {
    int32_t degrees;
    bool colour;
  } cases[] = {{2, false}, {-3, false}, {4, true}, {-1, true}};
  for (const TCase& c : cases) {
    TBitmap page = LevelPage(1400, 1000, 5);
    if (c.colour) page = made::To24(page);
    Turn(page, c.degrees, true);
    const TSkew s = MeasureSkew(page);
    EXPECT_TRUE(s.reliable) << c.degrees;
    EXPECT_NEAR(s.angle, c.degrees, 0.05) << (c.colour ? "24-bit " : "1-bit ") << c.degrees;
    // Deskewing turns it back level with the same rotation.
    const TSkew done = Deskew(page);
    EXPECT_NEAR(done.angle, s.angle, 1e-9);
    const TSkew after = MeasureSkew(page);
    EXPECT_TRUE(after.reliable);
    EXPECT_NEAR(after.angle, 0.0, 0.05) << (c.colour ? "24-bit " : "1-bit ") << c.degrees;
  }
}

TEST(Skew, MadePagesOfKnownSkew) {
  // Lines drawn slanted, not turned: each letter is raised by its distance
  // from the centre times the slope, so the page's own skew is exact.
  for (double angle : {-6.5, -2.2, -0.4, 0.0, 0.15, 1.3, 3.7, 6.9}) {
    TBitmap page = made::White(1600, 1200);
    std::mt19937 rng(11);
    const double slope = std::tan(angle * M_PI / 180);
    TBitmap line = made::White(1300, 60);
    for (int32_t base = 150; base < 1100; base += 48) {
      line.Fill1(true);
      made::TextLine(line, 0, 1300, 40, 22, rng);
      for (int32_t x = 0; x < 1300; ++x) {
        const int32_t lift = int32_t(std::lround((x + 150 - 800) * slope));
        for (int32_t y = 0; y < 60; ++y)
          if (!line.GetBit(x, y)) page.SetBit(x + 150, base - 40 + y - lift, false);
      }
    }
    const TSkew s = MeasureSkew(page);
    ASSERT_TRUE(s.reliable) << angle;
    EXPECT_NEAR(s.angle, angle, 0.05) << angle;
  }
}

TEST(Skew, FixturePagesTurnedByKnownAngles) {
  // Crops of the fixture pages keep the turning quick; each crop is measured
  // as it is, then turned, and must move by the angle turned.
  struct TPage {
    const char* name;
    int32_t l, t, w, h;
  } pages[] = {{"8087_054.3B.tif", 100, 500, 1300, 1500},
               {"8071_093.3B.tif", 1700, 100, 1500, 1500},
               {"eurotext.tif", 0, 0, 0, 0},
               {"phototest.tif", 0, 0, 0, 0}};
  int measured = 0;
  for (const TPage& p : pages) {
    const TBitmap whole = made::Fixture(p.name);
    if (whole.Empty()) continue;
    const TBitmap page = p.w ? made::Crop(whole, p.l, p.t, p.w, p.h) : whole;
    const TSkew own = MeasureSkew(page);
    ASSERT_TRUE(own.reliable) << p.name;
    EXPECT_LT(std::fabs(own.angle), 1.0) << p.name;
    for (double turn : {0.3, -0.3, 1.0, -1.0, 2.5, -2.5, 5.0, -5.0}) {
      TBitmap copy = page;
      TProgressRec progress;
      _rotate1bit(copy, turn, 1, progress);
      const TSkew s = MeasureSkew(copy);
      ASSERT_TRUE(s.reliable) << p.name << " " << turn;
      EXPECT_NEAR(s.angle, own.angle + turn, 0.1) << p.name << " turned " << turn;
    }
    ++measured;
  }
  if (measured == 0) GTEST_SKIP() << "fixtures folder absent";
}

TEST(Skew, NoTextGivesNoReliableAngle) {
  TBitmap blank = made::White(1200, 1600);
  TBitmap photo = made::White(1200, 1600);
  made::Photo(photo, 0, 0, 1199, 1599, 3);
  TBitmap noise = made::White(1000, 1000);
  std::mt19937 rng(9);
  for (int32_t y = 0; y < 1000; ++y)
    for (int32_t x = 0; x < 1000; ++x)
      if (rng() % 2) noise.SetBit(x, y, false);
  TBitmap black = made::White(800, 800);
  made::Ink(black, 0, 0, 799, 799);
  const TBitmap colourPhoto = made::To24(photo);
  struct TCase {
    const char* what;
    const TBitmap* page;
  } cases[] = {{"blank", &blank}, {"photo", &photo}, {"noise", &noise}, {"black", &black}, {"24-bit photo", &colourPhoto}};
  for (const TCase& c : cases) {
    const TSkew s = MeasureSkew(*c.page);
    EXPECT_FALSE(s.reliable) << c.what << " confidence " << s.confidence;
    EXPECT_EQ(s.angle, 0.0) << c.what;
    EXPECT_LT(s.confidence, kSkewMinConfidence) << c.what;
  }
  // The photo of a fixture page, cut out.
  const TBitmap page = made::Fixture("8087_054.3B.tif");
  if (!page.Empty()) {
    EXPECT_FALSE(MeasureSkew(made::Crop(page, 880, 1040, 760, 1200)).reliable);
  }
}

TEST(Skew, ABorderBandDoesNotPullTheAngle) {
  // A solid band along the bottom and one down the left, not turned with
  // the text: the text's angle is still found.
  TBitmap page = LevelPage(1400, 1100, 8);
  Turn(page, 2, false);
  made::Ink(page, 0, page.Height() - 180, page.Width() - 1, page.Height() - 1);
  made::Ink(page, 0, 0, 90, page.Height() - 1);
  const TSkew s = MeasureSkew(page);
  ASSERT_TRUE(s.reliable);
  EXPECT_NEAR(s.angle, 2.0, 0.1);
}

TEST(Skew, DeskewLeavesUnmeasuredAndLevelPagesAlone) {
  TBitmap photo = made::White(900, 900);
  made::Photo(photo, 0, 0, 899, 899, 4);
  TBitmap level = LevelPage(1200, 900, 2);
  TBitmap other;
  other.SetSizeOther(300, 200, 8);
  TBitmap empty;
  for (TBitmap* b : {&photo, &level, &other, &empty}) {
    const TBitmap before = *b;
    const TSkew s = Deskew(*b);
    EXPECT_TRUE(!s.reliable || std::fabs(s.angle) < kDeskewMinAngle);
    EXPECT_EQ(b->Width(), before.Width());
    EXPECT_EQ(b->Height(), before.Height());
    EXPECT_TRUE(std::equal(b->Bits(), b->Bits() + b->BitsSize(), before.Bits()));
  }
}

TEST(Skew, RemoveSkewTurnsTheWayTheRotationDoes) {
  // RemoveSkew(page, a) is the program's rotation by -a, pixel for pixel.
  for (bool colour : {false, true}) {
    TBitmap page = LevelPage(600, 500, 3);
    if (colour) page = made::To24(page);
    TBitmap mine = page, theirs = page;
    RemoveSkew(mine, -4.0);
    Turn(theirs, 4, true);
    ASSERT_EQ(mine.Width(), theirs.Width());
    ASSERT_EQ(mine.Height(), theirs.Height());
    EXPECT_TRUE(std::equal(mine.Bits(), mine.Bits() + mine.BitsSize(), theirs.Bits())) << colour;
  }
}

TEST(Skew, TinyAndOddPagesAreSafe) {
  // Sizes around the strip width and the row padding, dark and random.
  const int32_t sizes[][2] = {{1, 1}, {1, 60}, {70, 1}, {3, 3}, {31, 7}, {33, 2}, {64, 400}, {65, 401}};
  std::mt19937 rng(17);
  for (const auto& sz : sizes)
    for (bool colour : {false, true})
      for (int fill = 0; fill < 3; ++fill) {
        TBitmap b = made::White(sz[0], sz[1]);
        for (int32_t y = 0; y < sz[1]; ++y)
          for (int32_t x = 0; x < sz[0]; ++x) b.SetBit(x, y, fill == 0 || (fill == 2 && rng() % 2));
        if (colour) b = made::To24(b);
        const TSkew s = MeasureSkew(b);
        EXPECT_TRUE(s.reliable ? std::fabs(s.angle) <= kSkewRange : s.angle == 0.0);
        Deskew(b);
        EXPECT_FALSE(b.Empty());
      }
}
