#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "analysis/Analysis.h"

namespace {

TRegionRec Region(int32_t l, int32_t t, int32_t r, int32_t b) {
  TRegionRec rec;
  rec.Left = l;
  rec.Top = t;
  rec.Right = r;
  rec.Bottom = b;
  rec.CharWidth = r - l + 1;
  rec.CharHeight = b - t + 1;
  rec.BackColor = 0x00FFFFFF;
  return rec;
}

TAreaRec Area(int32_t l, int32_t t, int32_t r, int32_t b) {
  TAreaRec a;
  a.Left = l;
  a.Top = t;
  a.Right = r;
  a.Bottom = b;
  a.CharWidth = 7;
  a.CharHeight = 9;
  a.RegionCount = 3;
  return a;
}

std::vector<uint8_t> Bytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ListFiles, NamesReplaceTheLastThreeCharacters) {
  EXPECT_EQ(AreaFileName("dir/scan.tif"), "dir/scan.ar1");
  EXPECT_EQ(RegionFileName("dir/scan.tif"), "dir/scan.re1");
  EXPECT_EQ(AreaFileName("page.jpeg"), "page.jar1");
  EXPECT_EQ(RegionFileName("страница.тиф"), "страница.re1");
  EXPECT_EQ(AreaFileName("ab"), "ar1");
}

TEST(ListFiles, SaveWritesRecordsUnmarkedAndLoadReadsThemBack) {
  const auto dir = testsupport::TempDir("lists");
  const std::string doc = (dir / "scan.tif").string();
  TRegionList regions;
  regions.Add(Region(1, 2, 3, 4));
  TRegionRec marked = Region(-5, 10, 20, 30);
  marked.Marked = 1;
  regions.Add(marked);
  TAreaList areas;
  areas.Add(Area(0, 0, 100, 50));

  ASSERT_TRUE(SaveListsToFile(doc, areas, regions));
  EXPECT_EQ(regions[1].Marked, 1) << "the list in memory keeps its marks";

  const auto re1 = Bytes(dir / "scan.re1");
  const auto ar1 = Bytes(dir / "scan.ar1");
  ASSERT_EQ(re1.size(), 64u);
  ASSERT_EQ(ar1.size(), 28u);
  EXPECT_EQ(re1[32 + 16], 0) << "Marked is written as 0";
  // Little-endian -5 as the second record's Left.
  EXPECT_EQ(std::vector<uint8_t>(re1.begin() + 32, re1.begin() + 36), (std::vector<uint8_t>{0xFB, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(ar1[8], 100);

  TRegionList r2;
  TAreaList a2;
  r2.Add(Region(9, 9, 9, 9));
  EXPECT_TRUE(LoadListsFromFile(doc, a2, r2));
  ASSERT_EQ(r2.Count(), 2);
  ASSERT_EQ(a2.Count(), 1);
  EXPECT_EQ(r2[1].Left, -5);
  EXPECT_EQ(r2[1].Bottom, 30);
  EXPECT_EQ(r2[1].Marked, 0);
  EXPECT_EQ(r2[1].BackColor, 0x00FFFFFFu);
  EXPECT_EQ(a2[0].Right, 100);
  EXPECT_EQ(a2[0].RegionCount, 3);

  // Empty lists give empty files.
  ASSERT_TRUE(SaveListsToFile(doc, TAreaList(), TRegionList()));
  EXPECT_EQ(std::filesystem::file_size(dir / "scan.ar1"), 0u);
  EXPECT_FALSE(LoadListsFromFile(doc, a2, r2));
  EXPECT_EQ(a2.Count() + r2.Count(), 0);
}

TEST(ListFiles, MissingOrPartialFiles) {
  const auto dir = testsupport::TempDir("lists");
  const std::string doc = (dir / "page.bmp").string();
  TAreaList areas;
  TRegionList regions;
  EXPECT_FALSE(LoadListsFromFile(doc, areas, regions)) << "no list files";

  // An area file without a region file fills the areas only.
  {
    std::ofstream out(dir / "page.ar1", std::ios::binary);
    uint8_t rec[28];
    EncodeAreaRecord(Area(1, 2, 3, 4), rec);
    out.write(reinterpret_cast<const char*>(rec), 28);
    out.write(reinterpret_cast<const char*>(rec), 27);  // a torn last record
  }
  EXPECT_FALSE(LoadListsFromFile(doc, areas, regions));
  EXPECT_EQ(areas.Count(), 1) << "the partial record is dropped";
  EXPECT_EQ(regions.Count(), 0);

  {
    std::ofstream out(dir / "page.re1", std::ios::binary);
    uint8_t rec[32];
    EncodeRegionRecord(Region(1, 2, 3, 4), rec);
    rec[16] = 7;  // a mark byte in the file is not taken over
    out.write(reinterpret_cast<const char*>(rec), 32);
    out.write(reinterpret_cast<const char*>(rec), 5);
  }
  EXPECT_TRUE(LoadListsFromFile(doc, areas, regions));
  ASSERT_EQ(regions.Count(), 1);
  EXPECT_EQ(regions[0].Marked, 0);
}

TEST(ListFiles, UnwritableFolderIsSkippedSilently) {
  const auto dir = testsupport::TempDir("lists");
  TAreaList areas;
  areas.Add(Area(0, 0, 1, 1));
  EXPECT_FALSE(SaveListsToFile((dir / "missing" / "page.tif").string(), areas, TRegionList()));
}

TEST(AreaLists, GetAreaNumber) {
  TAreaList areas;
  areas.Add(Area(0, 0, 100, 100));      // 0
  areas.Add(Area(50, 50, 150, 150));    // 1, overlaps 0
  areas.Add(Area(300, 0, 400, 40));     // 2
  areas.Add(Area(500, 200, 600, 300));  // 3
  struct Case {
    int32_t x, y;
    bool found;
    int32_t index;
  } cases[] = {
      {60, 60, true, 0},     // inside two areas: the earlier
      {120, 120, true, 1},   // inside one
      {550, 195, true, 3},   // 5 rows above area 3, within its columns: distance 6
      {620, 250, true, 3},   // right of area 3, within its rows
      {450, 20, true, 2},    // 50 right of area 2 (51) beats 350 right of area 0
      {450, 170, false, 0},  // diagonal to every area
      {550, 4000, false, 0}, // below area 3 by 3000 or more
  };
  for (const Case& c : cases) {
    const TAreaHit hit = GetAreaNumber(areas, c.x, c.y);
    EXPECT_EQ(hit.found, c.found) << c.x << "," << c.y;
    EXPECT_EQ(hit.index, c.index) << c.x << "," << c.y;
  }
}

TEST(AreaLists, MediansTakeTheUpperMiddleAndOverlapCountsOneSharedRow) {
  TRegionList regions;
  regions.Add(Region(0, 0, 4, 9));    // height 10, width 5
  regions.Add(Region(10, 0, 16, 11)); // height 12, width 7
  TSmallIntArray m1, m2;
  TAreaParams p = GetAreaParameters(regions, 0, 0, 100, 100, m1, m2);
  EXPECT_EQ(p.count, 2);
  EXPECT_EQ(p.medianHeight, 12);
  EXPECT_EQ(p.medianWidth, 7);
  regions.Add(Region(20, 0, 22, 29));  // height 30
  p = GetAreaParameters(regions, 0, 0, 100, 100, m1, m2);
  EXPECT_EQ(p.medianHeight, 12);
  EXPECT_EQ(m1.Count() + m2.Count(), 0) << "median lists are left empty";

  // A rectangle sharing only row 29 and column 22 with the third region.
  p = GetAreaParameters(regions, 22, 29, 40, 40, m1, m2);
  EXPECT_EQ(p.count, 1);
  p = GetAreaParameters(regions, 23, 30, 40, 40, m1, m2);
  EXPECT_EQ(p.count, 0);
  EXPECT_EQ(p.medianHeight, 0);

  SetAreaParameters(regions, 0, 0, 12, 5, 33, 44);
  EXPECT_EQ(regions[0].CharWidth, 33);
  EXPECT_EQ(regions[1].CharHeight, 44);
  EXPECT_EQ(regions[2].CharWidth, 3) << "outside the rectangle";

  TRegionList out;
  out.Add(Region(0, 0, 0, 0));
  MakeAreaRegions(regions, 15, 0, 21, 0, out);
  ASSERT_EQ(out.Count(), 2);
  EXPECT_EQ(out[0].Left, 10);
  EXPECT_EQ(out[1].Left, 20);
}

TEST(AreaLists, PutAreaStoresOnlyOverRegions) {
  TAnalysis an;
  an.RegionList.Add(Region(10, 10, 19, 19));
  an.RegionList.Add(Region(30, 10, 35, 21));
  an.PutArea(100, 100, 200, 200);
  EXPECT_EQ(an.AreaList.Count(), 0);
  EXPECT_EQ(an.AreaFoundCount, 0);
  an.PutArea(10, 10, 35, 21);
  ASSERT_EQ(an.AreaList.Count(), 1);
  EXPECT_EQ(an.AreaFoundCount, 1);
  const TAreaRec a = an.AreaList[0];
  EXPECT_EQ(a.RegionCount, 2);
  EXPECT_EQ(a.CharHeight, 12);
  EXPECT_EQ(a.CharWidth, 10);
  EXPECT_EQ(an.RegionList[0].CharWidth, 10);
  EXPECT_EQ(an.RegionList[0].CharHeight, 12);
}
