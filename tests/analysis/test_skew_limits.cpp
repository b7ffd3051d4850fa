// Turning by a skew that is no angle: NaN (from a caller's arithmetic or a
// command line) leaves the page as it was, like a skew past 45 degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "analysis/Skew.h"

TEST(SkewLimits, NoAngleLeavesThePageAlone) {
  const double skews[] = {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 45.5};
  for (const TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    TBitmap page(37, 23, fmt);
    for (size_t i = 0; i < page.BitsSize(); ++i) page.Bits()[i] = uint8_t(i * 37 + 11);
    const std::vector<uint8_t> before(page.Bits(), page.Bits() + page.BitsSize());
    for (const double skew : skews) {
      SCOPED_TRACE(skew);
      ASSERT_NO_THROW(RemoveSkew(page, skew));
      ASSERT_EQ(page.Width(), 37);
      ASSERT_EQ(page.Height(), 23);
      ASSERT_EQ(page.PixelFormat(), fmt);
      ASSERT_EQ(std::vector<uint8_t>(page.Bits(), page.Bits() + page.BitsSize()), before);
    }
  }
}

// The 1-bit turn truncates its size, so a page a pixel across turned by a
// tiny angle would come out with no column or row at all; it stays as it was.
TEST(SkewLimits, ATinyTurnNeverEmptiesAPage) {
  const struct {
    int32_t w, h;
    double skew;
  } cases[] = {{1, 21, 0.005}, {21, 1, -0.005}, {1, 1, 0.001}, {1, 3, 0.004}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " by " << c.skew);
    TBitmap page(c.w, c.h, TPixelFormat::pf1bit);
    page.SetBit(0, 0, false);
    RemoveSkew(page, c.skew);
    EXPECT_EQ(page.Width(), c.w);
    EXPECT_EQ(page.Height(), c.h);
    EXPECT_FALSE(page.GetBit(0, 0));
  }
  // A page that the turn leaves pixels of is turned as before.
  TBitmap wide(40, 30, TPixelFormat::pf1bit);
  RemoveSkew(wide, 2.0);
  EXPECT_GT(wide.Width(), 40);
  EXPECT_GT(wide.Height(), 30);
}
