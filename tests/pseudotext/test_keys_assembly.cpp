// The assembly of marked regions (line and word rules, bridged unmarked
// regions, the line advance, the growing picture), the BMP it is written
// as, and the keys file's name.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "PseudoTextSupport.h"
#include "TestSupport.h"
#include "pseudotext/KeysAssembly.h"

using namespace pttest;

namespace {

std::vector<uint8_t> FileBytes(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | b.at(at + size_t(i));
  return v;
}

// Every pixel of the picture: that of the page at the region it shows, or
// white. `placed` gives for each region shown its top-left in the picture.
struct TPlaced {
  TRegionRec r;
  int32_t x, y;
};
void ExpectPicture(const TBitmap& pic, const TBitmap& page, const std::vector<TPlaced>& placed) {
  for (int32_t y = 0; y < pic.Height(); ++y)
    for (int32_t x = 0; x < pic.Width(); ++x) {
      TRGB want = CreateRGB(255, 255, 255);
      for (const TPlaced& p : placed) {
        const int32_t sx = p.r.Left + x - p.x, sy = p.r.Top + y - p.y;
        if (sx >= p.r.Left && sx <= p.r.Right && sy >= p.r.Top && sy <= p.r.Bottom) want = page.Pixel(sx, sy);
      }
      ASSERT_EQ(pic.Pixel(x, y), want) << x << "," << y;
    }
}

std::vector<std::vector<int32_t>> GroupRegions(const TAssembly& a) {
  std::vector<std::vector<int32_t>> g;
  for (const TAssemblyGroup& x : a.Groups) g.push_back(x.Regions);
  return g;
}

}  // namespace

TEST(KeysAssembly, AWideSecondGapMakesTwoKeyGroupsAndOneFileGroup) {
  TBitmap page(100, 50, TPixelFormat::pf24bit);
  Scramble(page, 21);
  TRegionList regions;
  regions.Add(Region(10, 10, 19, 29, true, 10, 20));
  regions.Add(Region(22, 10, 31, 29, true, 10, 20));  // gap 3: at most half a cell
  regions.Add(Region(60, 12, 69, 27, true, 10, 20));  // gap 29: wider

  const TAssembly keys = AssemblyGroups(regions, TAssemblyRule::arWords, 2.1, page);
  ASSERT_EQ(GroupRegions(keys), (std::vector<std::vector<int32_t>>{{0, 1}, {2}}));
  EXPECT_EQ(keys.Groups[1].Y, 42);  // trunc(20 x 2.1)
  EXPECT_EQ(keys.Width, 22);
  EXPECT_EQ(keys.Height, 42 + 16);
  const TBitmap keyPic = AssembleMarkedRegions(page, regions, TAssemblyRule::arWords, 2.1);
  ASSERT_EQ(keyPic.Width(), 22);
  ASSERT_EQ(keyPic.Height(), 58);
  EXPECT_EQ(keyPic.PixelFormat(), TPixelFormat::pf24bit);
  ExpectPicture(keyPic, page, {{regions[0], 0, 0}, {regions[1], 12, 0}, {regions[2], 0, 42}});

  const TAssembly file = AssemblyGroups(regions, TAssemblyRule::arLines, 2.1, page);
  ASSERT_EQ(GroupRegions(file), (std::vector<std::vector<int32_t>>{{0, 1, 2}}));
  const TBitmap filePic = AssembleMarkedRegions(page, regions, TAssemblyRule::arLines, 2.1);
  ASSERT_EQ(filePic.Width(), 60);
  ASSERT_EQ(filePic.Height(), 20);
  ExpectPicture(filePic, page, {{regions[0], 0, 0}, {regions[1], 12, 0}, {regions[2], 50, 2}});
}

TEST(KeysAssembly, GroupsFollowTheListOrder) {
  TBitmap page(200, 120, TPixelFormat::pf1bit);
  const auto R = [](int32_t l, int32_t t, int32_t r, int32_t b, bool m, int32_t cellH = 20) {
    return Region(l, t, r, b, m, 10, cellH);
  };
  struct {
    const char* name;
    std::vector<TRegionRec> list;
    TAssemblyRule rule;
    std::vector<std::vector<int32_t>> groups;
    std::vector<int64_t> ys;
  } cases[] = {
      {"unmarked regions before, between and after are skipped",
       {R(0, 0, 5, 19, false), R(10, 0, 19, 19, true), R(22, 0, 31, 19, false), R(34, 0, 43, 19, false),
        R(46, 0, 55, 19, true), R(58, 0, 60, 19, false)},
       TAssemblyRule::arLines,
       {{1}, {4}},
       {0, 42}},
      {"an unmarked region followed by a marked one starting no further right is bridged",
       {R(10, 10, 19, 29, true), R(30, 12, 35, 15, false), R(28, 10, 39, 29, true), R(50, 10, 59, 29, true)},
       TAssemblyRule::arLines,
       {{0, 1, 2, 3}},
       {0}},
      {"a marked one starting further right ends the group before the unmarked one",
       {R(10, 10, 19, 29, true), R(30, 12, 35, 15, false), R(40, 10, 49, 29, true)},
       TAssemblyRule::arLines,
       {{0}, {2}},
       {0, 42}},
      {"an unmarked last region ends the group",
       {R(10, 10, 19, 29, true), R(30, 12, 35, 15, false)},
       TAssemblyRule::arLines,
       {{0}},
       {0}},
      {"a region at or left of the group's start begins a new line",
       {R(10, 10, 19, 29, true), R(30, 10, 39, 29, true), R(10, 50, 19, 69, true, 30), R(25, 50, 34, 69, true)},
       TAssemblyRule::arLines,
       {{0, 1}, {2, 3}},
       {0, 42}},
      {"the advance uses the group's largest cell height",
       {R(10, 10, 19, 29, true, 10), R(25, 10, 34, 29, true, 30), R(5, 50, 14, 69, true)},
       TAssemblyRule::arWords,
       {{0}, {1}, {2}},
       {0, 21, 84}},
      {"a gap of exactly half a cell stays in the word",
       {R(10, 10, 19, 29, true), R(24, 10, 33, 29, true), R(39, 10, 48, 29, true)},
       TAssemblyRule::arWords,
       {{0, 1}, {2}},
       {0, 42}},
  };
  for (const auto& c : cases) {
    TRegionList list;
    for (const TRegionRec& r : c.list) list.Add(r);
    const TAssembly a = AssemblyGroups(list, c.rule, 2.1, page);
    EXPECT_EQ(GroupRegions(a), c.groups) << c.name;
    std::vector<int64_t> ys;
    for (const TAssemblyGroup& g : a.Groups) ys.push_back(g.Y);
    EXPECT_EQ(ys, c.ys) << c.name;
  }
}

TEST(KeysAssembly, BridgedRegionsAreCopiedAndThePictureGrowsFromTenByTen) {
  TBitmap page(100, 60, TPixelFormat::pf1bit);
  Scramble(page, 8);
  TRegionList regions;
  regions.Add(Region(10, 10, 19, 29, true, 10, 20));
  regions.Add(Region(30, 15, 35, 18, false, 10, 20));  // bridged
  regions.Add(Region(28, 20, 39, 29, true, 10, 20));
  const TBitmap pic = AssembleMarkedRegions(page, regions, TAssemblyRule::arLines, 2.1);
  ASSERT_EQ(pic.Width(), 30);
  ASSERT_EQ(pic.Height(), 20);
  ExpectPicture(pic, page, {{regions[0], 0, 0}, {regions[1], 20, 5}, {regions[2], 18, 10}});

  TRegionList tiny;
  tiny.Add(Region(50, 40, 52, 42, true));
  const TBitmap small = AssembleMarkedRegions(page, tiny, TAssemblyRule::arWords, 2.1);
  ASSERT_EQ(small.Width(), 10);
  ASSERT_EQ(small.Height(), 10);
  ExpectPicture(small, page, {{tiny[0], 0, 0}});

  TRegionList none;
  none.Add(Region(50, 40, 52, 42, false));
  const TBitmap blank = AssembleMarkedRegions(page, none, TAssemblyRule::arWords, 2.1);
  ASSERT_EQ(blank.Width(), 10);
  ASSERT_EQ(blank.Height(), 10);
  EXPECT_EQ(BlackCount(blank), 0);
}

TEST(KeysAssembly, RegionsOutsideThePageAreClippedOrLeftOut) {
  TBitmap page(80, 60, TPixelFormat::pf1bit);
  Ink(page, 0, 0, 79, 59);
  TRegionList regions;
  regions.Add(Region(INT32_MIN, INT32_MIN, 9, 9, true, INT32_MAX, INT32_MAX));
  regions.Add(Region(5000, 0, 6000, 10, true));       // wholly off the page: left out
  regions.Add(Region(70, 50, INT32_MAX, INT32_MAX, true, INT32_MIN, INT32_MIN));
  regions.Add(Region(30, 30, 20, 20, true));          // crossed edges: left out
  regions.Add(Region(20, 5, 29, 14, true, 10, -40));
  for (const TAssemblyRule rule : {TAssemblyRule::arLines, TAssemblyRule::arWords}) {
    const TAssembly a = AssemblyGroups(regions, rule, 2.1, page);
    for (const TAssemblyGroup& g : a.Groups)
      for (const int32_t i : g.Regions) EXPECT_TRUE(i == 0 || i == 2 || i == 4) << i;
    EXPECT_LE(a.Width, 80);
    // The largest cell height counts as the page's height.
    EXPECT_LE(a.Height, 3 * int64_t(60 * 2.1) + 60);
    const TBitmap pic = AssembleMarkedRegions(page, regions, rule, 2.1);
    EXPECT_EQ(pic.Width(), a.Width);
    EXPECT_EQ(pic.Height(), a.Height);
    // The clipped first region: its 10 x 10 on-page part, black, at the top left.
    EXPECT_EQ(BlackIn(pic, 0, 0, 10, 10), 100);
  }
}

TEST(KeysAssembly, BitmapsAreWrittenAsUncompressedBmpInTheirOwnFormat) {
  const auto dir = testsupport::TempDir("keysbmp");
  for (const TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    TBitmap bmp(13, 7, fmt);
    Scramble(bmp, 4);
    const std::string name = (dir / (fmt == TPixelFormat::pf1bit ? "a_keys.bmp" : "b_keys.bmp")).string();
    {
      std::ofstream old(name);
      old << "an older keys file";
    }
    SaveBitmapBMP(bmp, name);
    const std::vector<uint8_t> f = FileBytes(name);
    ASSERT_GE(f.size(), 54u);
    EXPECT_EQ(f[0], 'B');
    EXPECT_EQ(f[1], 'M');
    EXPECT_EQ(Le(f, 14, 4), 40u);  // the 40-byte information header
    EXPECT_EQ(Le(f, 18, 4), 13u);
    EXPECT_EQ(Le(f, 22, 4), 7u);
    EXPECT_EQ(Le(f, 28, 2), fmt == TPixelFormat::pf1bit ? 1u : 24u);
    EXPECT_EQ(Le(f, 30, 4), 0u);  // uncompressed
    if (fmt == TPixelFormat::pf1bit) {
      // The colour table black, white.
      EXPECT_EQ((std::vector<uint8_t>(f.begin() + 54, f.begin() + 62)),
                (std::vector<uint8_t>{0, 0, 0, 0, 255, 255, 255, 0}));
    }
    TBitmap back;
    ASSERT_TRUE(LoadPage(name, back));
    ASSERT_EQ(back.PixelFormat(), fmt);
    for (int32_t y = 0; y < 7; ++y)
      for (int32_t x = 0; x < 13; ++x) ASSERT_EQ(back.Pixel(x, y), bmp.Pixel(x, y)) << x << "," << y;
  }
  // A format that cannot be written leaves the file there as it was.
  const std::string kept = (dir / "a_keys.bmp").string();
  const std::vector<uint8_t> before = FileBytes(kept);
  TBitmap other;
  other.SetSizeOther(4, 4, 8);
  EXPECT_THROW(SaveBitmapBMP(other, kept), EInvalidGraphic);
  EXPECT_EQ(FileBytes(kept), before);
}

TEST(KeysAssembly, TheKeysFileLiesBesideTheDocument) {
  const struct {
    const char* doc;
    const char* keys;
  } cases[] = {
      {"x.tif", "x_keys.bmp"},
      {"scan/Page1.TIF", "scan/Page1_keys.bmp"},
      {"скан/лист.тиф", "скан/лист_keys.bmp"},
      {"scan.tiff", "scan_keys.bmp"},
      {"dir/page.jpeg", "dir/page_keys.bmp"},
      {"page", "page_keys.bmp"},
      {"/a/b/page", "/a/b/page_keys.bmp"},
      {"a.b/c", "a.b/c_keys.bmp"},
      {"a.b/cd", "a.b/cd_keys.bmp"},
      {"d/x.ab", "d/x_keys.bmp"},
      {"d/.tif", "d/_keys.bmp"},
      {"d/.profile", "d/.profile_keys.bmp"},
      {"d/name.", "d/name_keys.bmp"},
  };
  for (const auto& c : cases) {
    const std::string keys = KeysFileName(c.doc);
    EXPECT_EQ(keys, c.keys) << c.doc;
    EXPECT_EQ(std::filesystem::path(keys).parent_path(), std::filesystem::path(c.doc).parent_path()) << c.doc;
  }
}
