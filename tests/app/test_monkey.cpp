// The main window under a seeded random user (see MonkeySupport.h): a few
// seeds here (CI); PAGORIN_MONKEY_SEEDS, PAGORIN_MONKEY_STEPS and
// PAGORIN_MONKEY_PAGE (a page file opened among the others) make longer
// runs. Below, the faults it found, each as the short sequence that
// showed it.
#include "MonkeySupport.h"

namespace fs = std::filesystem;

namespace {

void RunSeed(uint32_t seed, int steps, const fs::path& page, const std::string& start = "pages.tif") {
  SCOPED_TRACE("seed " + std::to_string(seed) + ", starting on " + start);
  const fs::path dir = testsupport::TempDir("monkey_" + std::to_string(seed));
  fs::remove_all(dir);
  monkey::TMonkey m(seed, dir, page, start);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(m.Check(), "");
  for (int i = 0; i < steps; ++i) {
    std::string why;
    try {
      m.Step();
      why = m.Check();
    } catch (const std::exception& e) {
      why = std::string("an exception escaped: ") + e.what();
    }
    if (std::getenv("PAGORIN_MONKEY_TRACE") && i % 500 == 0)
      std::fprintf(stderr, "step %d: %s\n", i, m.State().c_str());
    if (!why.empty()) {
      std::string log;
      for (const std::string& s : m.Log()) log += "  " + s + "\n";
      FAIL() << "step " << i << ": " << why << "\nlast steps:\n" << log;
    }
  }
}

}  // namespace

// CI: three seeds of 10 000 steps, each a test of its own so that they run
// side by side, with a scanned page of the fixtures among the files; the
// last seed starts on it (about ten seconds a seed; a minute or so under
// the sanitizers). PAGORIN_MONKEY_STEPS and PAGORIN_MONKEY_PAGE change them.
struct TMonkeyRun {
  int Seed;
  const char* Start;
};

class Monkey : public ::testing::TestWithParam<TMonkeyRun> {};

TEST_P(Monkey, RandomUserKeepsTheWindowSound) {
  const int steps = monkey::EnvInt("PAGORIN_MONKEY_STEPS", 10000);
  const char* page = std::getenv("PAGORIN_MONKEY_PAGE");
  RunSeed(uint32_t(GetParam().Seed), steps,
          page ? fs::path(page) : fs::path(testsupport::FixturePage("8087_054.3B.tif")), GetParam().Start);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Monkey,
                         ::testing::Values(TMonkeyRun{1, "pages.tif"}, TMonkeyRun{2, "pages.tif"},
                                           TMonkeyRun{3, "page.tif"}),
                         [](const ::testing::TestParamInfo<TMonkeyRun>& info) {
                           return "seed" + std::to_string(info.param.Seed);
                         });

// Longer local runs: PAGORIN_MONKEY_SEEDS seeds from PAGORIN_MONKEY_FIRST_SEED
// (default 1), with the steps and page as above, starting on
// PAGORIN_MONKEY_START (a file of the folder; pages.tif when unset).
TEST(MonkeyLocal, ManySeeds) {
  const int seeds = monkey::EnvInt("PAGORIN_MONKEY_SEEDS", 0);
  if (seeds <= 0) GTEST_SKIP() << "set PAGORIN_MONKEY_SEEDS for a longer run";
  const int steps = monkey::EnvInt("PAGORIN_MONKEY_STEPS", 10000);
  const int first = monkey::EnvInt("PAGORIN_MONKEY_FIRST_SEED", 1);
  const char* page = std::getenv("PAGORIN_MONKEY_PAGE");
  const char* start = std::getenv("PAGORIN_MONKEY_START");
  for (int s = first; s < first + seeds; ++s) {
    RunSeed(uint32_t(s), steps, page ? fs::path(page) : fs::path(testsupport::FixturePage("8087_054.3B.tif")),
            start ? start : "pages.tif");
    if (HasFatalFailure()) return;
  }
}

// ---- faults the monkey found, each as the short sequence that showed it

// Save As into a folder that is not there (or under a name without a known
// extension) wrote nothing but left the document named after the failed
// file, so every later Save failed again and the caption named a file that
// did not exist.
TEST(MonkeyFaults, ASaveAsThatWritesNothingKeepsTheDocumentsName) {
  for (const char* target : {"nodir/out.bmp", "noext"}) {
    SCOPED_TRACE(target);
    doctest::TDocWindow w;
    const fs::path dir = testsupport::TempDir("monkey_saveas");
    const TBitmap page = doctest::Page(40, 30, TPixelFormat::pf1bit);
    doctest::WriteBmp(dir / "page.bmp", page, 1);
    w.ShowWithViewWidth(300);
    w.Open(dir / "page.bmp");
    const QString caption = w.f.windowTitle();
    w.Click("Rotate180Menu");
    ASSERT_TRUE(w.f.Document().HasUnsavedChanges());
    w.TakeMessages();

    w.SaveAs(dir / target);
    const auto failed = w.TakeMessages();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_FALSE(fs::exists(dir / target));
    EXPECT_EQ(w.f.Document().FileName(), (dir / "page.bmp").string());
    EXPECT_EQ(w.f.windowTitle(), caption);
    EXPECT_TRUE(w.f.Document().HasUnsavedChanges());

    // Save writes the page under the name it had.
    w.Click("SaveFileMenu");
    EXPECT_TRUE(w.TakeMessages().empty());
    EXPECT_FALSE(w.f.Document().HasUnsavedChanges());
    TBitmap saved;
    doctest::ReadParams(dir / "page.bmp", &saved);
    EXPECT_EQ(doctest::Pixels(saved), doctest::Pixels(w.f.PageWithoutOverlay()));
    EXPECT_NE(doctest::Pixels(saved), doctest::Pixels(page));
  }
}

// A copy of marked regions written over a document left that document's list
// files beside a smaller image; opening it took in regions lying off the
// page. Records with no pixel on the page are dropped as the lists are
// read; one reaching over an edge stays (drawing clips it).
TEST(MonkeyFaults, ListRecordsOffThePageAreNotTakenIn) {
  doctest::TDocWindow w;
  const fs::path dir = testsupport::TempDir("monkey_lists");
  doctest::WriteBmp(dir / "page.bmp", doctest::Page(46, 60, TPixelFormat::pf1bit), 1);
  TRegionList regions;
  TAreaList areas;
  const auto region = [](int32_t l, int32_t t, int32_t r, int32_t b) {
    TRegionRec x;
    x.Left = l, x.Top = t, x.Right = r, x.Bottom = b, x.CharWidth = r - l + 1, x.CharHeight = b - t + 1;
    return x;
  };
  const auto area = [](int32_t l, int32_t t, int32_t r, int32_t b) {
    TAreaRec x;
    x.Left = l, x.Top = t, x.Right = r, x.Bottom = b, x.RegionCount = 1;
    return x;
  };
  regions.Add(region(2, 2, 10, 12));
  regions.Add(region(46, 7, 52, 16));  // right of the page
  regions.Add(region(-9, 20, 5, 30));  // across the left edge: kept
  regions.Add(region(8, 50, 4, 55));   // reversed
  regions.Add(region(3, 60, 9, 70));   // below the page
  areas.Add(area(1, 1, 11, 13));
  areas.Add(area(30, 70, 45, 80));  // below the page
  ASSERT_TRUE(SaveListsToFile((dir / "page.bmp").string(), areas, regions));

  w.ShowWithViewWidth(300);
  w.Open(dir / "page.bmp");
  ASSERT_TRUE(w.f.Document().TextMode());
  ASSERT_EQ(w.f.Document().Regions().Count(), 2);
  ASSERT_EQ(w.f.Document().Areas().Count(), 1);
  EXPECT_EQ(w.f.Document().Regions()[0].Right, 10);
  EXPECT_EQ(w.f.Document().Regions()[1].Left, -9);
  EXPECT_EQ(w.f.Document().Areas()[0].Bottom, 13);

  // With nothing left on the page there is no pseudo-text mode.
  regions.Clear();
  regions.Add(region(46, 7, 52, 16));
  ASSERT_TRUE(SaveListsToFile((dir / "page.bmp").string(), areas, regions));
  w.Click("ReloadFileMenu");
  w.Open(dir / "page.bmp");
  EXPECT_FALSE(w.f.Document().TextMode());
  EXPECT_EQ(w.f.Document().Regions().Count(), 0);
}

// A document of several pages whose file came to hold fewer (a picture
// copied over it, a single page saved over it, another program) kept its
// old count: the page band stayed and the next page failed on a page the
// file no longer had. Writing the file counts its pages again, and so does
// going to a page.
TEST(MonkeyFaults, APageCountFollowsWhatTheFileNowHolds) {
  const fs::path dir = testsupport::TempDir("monkey_pages");
  const TBitmap p0 = doctest::Page(40, 30, TPixelFormat::pf1bit, 1);
  const TBitmap p1 = doctest::Page(30, 20, TPixelFormat::pf1bit, 2);
  for (const bool saveOverIt : {true, false}) {
    SCOPED_TRACE(saveOverIt ? "saved over" : "changed outside");
    monkey::WriteTiffPages(dir / "pages.tif", {p0, p1, p0});
    doctest::TDocWindow w;
    w.ShowWithViewWidth(300);
    w.Open(dir / "pages.tif");
    ASSERT_EQ(w.f.Document().PageTotal(), 3);
    ASSERT_TRUE(w.f.BandShown(bnPages));
    // The file now holds one page.
    monkey::WriteTiffPages(dir / "pages.tif", {p1});
    if (saveOverIt) {
      w.Click("Rotate180Menu");
      w.Click("SaveFileMenu");
      EXPECT_TRUE(w.TakeMessages().empty());
    } else {
      w.Click("NextPageMenu");
      const auto refused = w.TakeMessages();
      ASSERT_EQ(refused.size(), 1u);
      EXPECT_NE(refused[0].Text.indexOf("has no page 1"), -1) << refused[0].Text.toStdString();
    }
    EXPECT_EQ(w.f.Document().PageTotal(), 1);
    EXPECT_EQ(w.f.Document().PageIndex(), 0);
    EXPECT_FALSE(w.f.BandShown(bnPages));
    EXPECT_FALSE(w.f.Action(TActionId::NextPageMenu)->isEnabled());
  }
}
