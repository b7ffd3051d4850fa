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
