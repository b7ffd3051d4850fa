// The whole analysis against the plain recursive readings of the rules, on
// generated pages and on the fixture page tiled: the same counters and the
// same bytes in both list files.
//
// PAGORIN_DIFF_PAGES sets how many generated pages run (default 500),
// PAGORIN_DIFF_SEED the first seed (default 1); a failure names its seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "Differential.h"
#include "PageGenerator.h"
#include "Pages.h"
#include "TestSupport.h"

namespace {

uint32_t EnvNumber(const char* name, uint32_t fallback) {
  const char* v = std::getenv(name);
  return v && *v ? uint32_t(std::strtoul(v, nullptr, 10)) : fallback;
}

}  // namespace

TEST(AnalysisDifferential, GeneratedPagesGiveTheFiguresOfThePlainReading) {
  const uint32_t pages = EnvNumber("PAGORIN_DIFF_PAGES", 500);
  const uint32_t first = EnvNumber("PAGORIN_DIFF_SEED", 1);
  int64_t areas = 0, regions = 0, ownGround = 0, manyAreas = 0, eightBit = 0;
  for (uint32_t i = 0; i < pages; ++i) {
    const uint32_t seed = first + i;
    const generator::TGenerated g = generator::TPageGenerator(seed).Make();
    const differential::TFigures got = differential::Program(g.page, g.options);
    const differential::TFigures want = differential::Literal(g.page, g.options);
    const std::string diff = differential::Difference(got, want);
    ASSERT_EQ(diff, "") << "page of seed " << seed << " (" << g.kind << "); PAGORIN_DIFF_SEED=" << seed
                        << " PAGORIN_DIFF_PAGES=1 runs it alone";
    areas += got.areaFound;
    regions += got.regFound;
    manyAreas += got.areaFound >= 5;
    eightBit += g.page.BitsPerPixel() == 8;
    // Regions found on a box's own ground (inverted blocks, frames).
    for (size_t off = 28; off + 4 <= got.regionFile.size(); off += 32) {
      const uint8_t* p = got.regionFile.data() + off;
      ownGround += (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24) != got.pageBG;
    }
  }
  std::printf("%u pages from seed %u: %lld regions, %lld areas\n", pages, first, (long long)regions, (long long)areas);
  if (pages >= 100) {
    // The pages hold what they are meant to exercise.
    EXPECT_GT(manyAreas, int64_t(pages) / 10);
    EXPECT_GT(eightBit, int64_t(pages) / 5);
    EXPECT_GT(ownGround, 0);
  }
}

TEST(AnalysisDifferential, TiledFixturePageGivesTheFiguresOfThePlainReading) {
  const std::string path = testsupport::FixturePage("8087_054.3B.tif");
  SKIP_WITHOUT_FIXTURE(path);
  TBitmap page;
  ASSERT_TRUE(pages::LoadWithLibtiff(path, page));
  for (int n : {2, 4}) {
    const TBitmap tiled = pages::Tile(page, n);
    const differential::TFigures got = differential::Program(tiled, TAnalysisOptions());
    const differential::TFigures want = differential::Literal(tiled, TAnalysisOptions());
    EXPECT_EQ(differential::Difference(got, want), "") << n << " x " << n;
  }
}
