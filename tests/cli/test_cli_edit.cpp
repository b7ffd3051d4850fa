// `pagorin-cli edit` and `pagorin-cli comment`: the operations in order with
// the window's rules (checked against the core the window calls), the lists
// beside OUT, the line height of burned text, and clear refusals that never
// leave OUT written in part.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "TestSupport.h"
#include "analysis/Lists.h"
#include "app/logic/Document.h"
#include "imageio/Imageboxio.h"
#include "pseudotext/AreaEdit.h"
#include "pseudotext/Marking.h"

namespace fs = std::filesystem;
using testsupport::RunCli;

namespace {

std::string Q(const fs::path& p) { return "'" + p.string() + "'"; }

std::vector<uint8_t> Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Pixels(const TBitmap& b) { return {b.Bits(), b.Bits() + b.BitsSize()}; }

// The synthetic two-column page of `pagorin-cli sample`, once per test.
fs::path SamplePage(const fs::path& dir) {
  const fs::path p = dir / "sample.tif";
  const auto r = RunCli("sample " + Q(p));
  EXPECT_EQ(r.code, 0) << r.err;
  return p;
}

// The page opened and analysed as the window does it, the colour phase's
// pixels put back.
struct TAnalysed {
  TDocument doc;
  explicit TAnalysed(const fs::path& file) {
    doc.Open(file.string());
    TBitmap before = doc.Page();
    doc.Analysis().Run(doc.Page());
    doc.Page().Swap(before);
  }
};

// Writes a white 1-bit page of the given size as BMP.
void WriteBlank(const fs::path& p, int32_t w, int32_t h) {
  TPlainImageHost host;
  host.GetFBitmap()->SetSize(w, h, TPixelFormat::pf1bit);
  host.GetFBitmap()->Fill1(true);
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  io.SaveToFileBMP(p.string());
}

}  // namespace

TEST(CliEdit, OperationsApplyInOrderWithTheWindowsRules) {
  const fs::path dir = testsupport::TempDir("cli_edit");
  const fs::path in = SamplePage(dir);
  TAnalysed expected(in);
  TBitmap& page = expected.doc.Page();
  TRegionList& regions = expected.doc.Regions();
  TAreaList& areas = expected.doc.Areas();
  ASSERT_GE(areas.Count(), 3);
  // A point in the first area, then in what is then the last one, then the
  // margins, then the regions of a box around the second area's top.
  const TAreaRec first = areas[0];
  const int32_t cx = (first.Left + first.Right) / 2, cy = (first.Top + first.Bottom) / 2;
  ASSERT_TRUE(DeleteAreaAt(page, regions, areas, cx, cy).found);
  const TAreaRec last = areas[areas.Count() - 1];
  const int32_t lx = last.Left + 1, ly = last.Top + 1;
  ASSERT_TRUE(ClearAreaAt(page, regions, areas, lx, ly).found);
  ASSERT_TRUE(CompressMargins(page, regions, areas).changed);
  const TAreaRec second = areas[0];
  const int32_t bl = second.Left, bt = second.Top, br = second.Right, bb = second.Top + 60;
  int32_t marked = 0;
  for (TRegionRec& r : regions.Items())
    if (r.Left >= bl && r.Right <= br && r.Top >= bt && r.Bottom <= bb) r.Marked = 1, ++marked;
  ASSERT_GT(marked, 0);
  const int32_t left = regions.Count() - marked;
  DeleteMarked(page, regions);
  ASSERT_EQ(regions.Count(), left);

  const fs::path out = dir / "out.bmp";
  const auto r = RunCli("edit " + Q(in) + " --delete-area " + std::to_string(cx) + "," + std::to_string(cy) +
                        " --clear-area " + std::to_string(lx) + "," + std::to_string(ly) + " --compress" +
                        " --delete-marked " + std::to_string(bl) + "," + std::to_string(bt) + "," + std::to_string(br) +
                        "," + std::to_string(bb) + " -o " + Q(out) + " --write-lists");
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(r.err.empty()) << r.err;
  TDocument result;
  result.Open(out.string());
  EXPECT_EQ(result.Page().Width(), page.Width());
  EXPECT_EQ(result.Page().Height(), page.Height());
  EXPECT_EQ(Pixels(result.Page()), Pixels(page));
  // The lists beside OUT are the edited ones, as Save writes them.
  TAreaList outAreas;
  TRegionList outRegions;
  ASSERT_TRUE(LoadListsFromFile(out.string(), outAreas, outRegions));
  ASSERT_EQ(outAreas.Count(), areas.Count());
  ASSERT_EQ(outRegions.Count(), regions.Count());
  for (int32_t i = 0; i < areas.Count(); ++i) {
    const TAreaRec &a = outAreas[i], &b = areas[i];
    EXPECT_EQ(std::tie(a.Left, a.Top, a.Right, a.Bottom, a.CharWidth, a.CharHeight, a.RegionCount),
              std::tie(b.Left, b.Top, b.Right, b.Bottom, b.CharWidth, b.CharHeight, b.RegionCount));
  }
  for (int32_t i = 0; i < regions.Count(); ++i) {
    const TRegionRec &a = outRegions[i], &b = regions[i];
    EXPECT_EQ(std::tie(a.Left, a.Top, a.Right, a.Bottom), std::tie(b.Left, b.Top, b.Right, b.Bottom));
  }
  // Without --write-lists no lists are written.
  const fs::path plain = dir / "plain.tif";
  ASSERT_EQ(RunCli("edit " + Q(in) + " --compress -o " + Q(plain)).code, 0);
  EXPECT_TRUE(fs::exists(plain));
  EXPECT_FALSE(fs::exists(AreaFileName(plain.string())));
}

TEST(CliEdit, AnOperationThatFindsNothingSaysSoAndChangesNothing) {
  const fs::path dir = testsupport::TempDir("cli_edit_none");
  // A blank page: the analysis finds no area.
  WriteBlank(dir / "blank.bmp", 200, 100);
  const fs::path out = dir / "out.bmp";
  const auto r = RunCli("edit " + Q(dir / "blank.bmp") + " --clear-area 5,5 --delete-area 1,1 --compress" +
                        " --delete-marked 0,0,199,99 -o " + Q(out));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* what : {"--clear-area 5,5: no area found", "--delete-area 1,1: no area found",
                           "--compress: no areas left", "--delete-marked 0,0,199,99: no region"})
    EXPECT_NE(r.err.find(what), std::string::npos) << what << "\n" << r.err;
  TDocument a, b;
  a.Open((dir / "blank.bmp").string());
  b.Open(out.string());
  EXPECT_EQ(Pixels(a.Page()), Pixels(b.Page()));
}

TEST(CliComment, LinesAreOneAndAHalfTimesThePointsApart) {
  const fs::path dir = testsupport::TempDir("cli_comment");
  WriteBlank(dir / "blank.bmp", 400, 200);
  const struct {
    const char* font;
    int32_t lineHeight;
  } cases[] = {{"", 12}, {" --font 'DejaVu Sans,10'", 15}, {" --font 'DejaVu Serif,13,italic,bold'", 19}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font);
    const fs::path out = dir / "out.bmp";
    const auto r = RunCli("comment " + Q(dir / "blank.bmp") + " --at 30,40 --line 'ЖЖЖ' --line 'ЖЖЖ'" +
                          std::string(c.font) + " -o " + Q(out));
    ASSERT_EQ(r.code, 0) << r.err;
    TDocument d;
    d.Open(out.string());
    // Rows with ink, and nothing left of or above the point.
    std::vector<int32_t> inkRows;
    for (int32_t y = 0; y < 200; ++y) {
      bool ink = false;
      for (int32_t x = 0; x < 400; ++x)
        if (!d.Page().GetBit(x, y)) {
          ink = true;
          ASSERT_GE(x, 30);
        }
      if (ink) inkRows.push_back(y);
    }
    ASSERT_FALSE(inkRows.empty());
    EXPECT_GE(inkRows.front(), 40);
    // The same glyphs on both lines: the second line's rows are the first's, one line height down.
    std::vector<int32_t> firstLine, secondLine;
    for (int32_t y : inkRows)
      (y < 40 + c.lineHeight ? firstLine : secondLine).push_back(y - (y < 40 + c.lineHeight ? 0 : c.lineHeight));
    EXPECT_EQ(firstLine, secondLine);
    EXPECT_LT(inkRows.back(), 40 + 2 * c.lineHeight);
  }
}

TEST(CliEditComment, RefusalsAreClearAndNeverWriteOut) {
  const fs::path dir = testsupport::TempDir("cli_refuse");
  WriteBlank(dir / "in.bmp", 100, 80);
  const std::string in = Q(dir / "in.bmp");
  const fs::path out = dir / "out.bmp";
  const std::string o = " -o " + Q(out);
  const struct {
    std::string args;
    int code;
    const char* message;
  } cases[] = {
      {"edit " + Q(dir / "missing.bmp") + " --compress" + o, 1, "Cannot open file"},
      {"edit " + in + " --compress --shrink" + o, 2, "unknown option --shrink"},
      {"edit " + in + " --clear-area 3" + o, 2, "--clear-area needs X,Y"},
      {"edit " + in + " --delete-area 3,x" + o, 2, "--delete-area needs X,Y"},
      {"edit " + in + " --delete-area 3,4,5" + o, 2, "--delete-area needs X,Y"},
      {"edit " + in + " --clear-area ' 3,4'" + o, 2, "--clear-area needs X,Y"},
      {"edit " + in + " --delete-marked 9,0,1,5" + o, 2, "L <= R"},
      {"edit " + in + " --delete-marked 0,0,1" + o, 2, "L,T,R,B"},
      {"edit " + in + o, 2, "at least one operation"},
      {"edit " + in + " --compress", 2, "needs -o OUT"},
      {"edit " + in + " --compress -o " + Q(dir / "out.png"), 2, "OUT must end in"},
      {"edit " + in + " --compress --page x" + o, 2, "--page needs a page number"},
      {"edit " + in + " --compress --SpY 0" + o, 2, "--SpY must be greater than 0"},
      {"comment " + Q(dir / "missing.bmp") + " --at 1,1 --line a" + o, 1, "Cannot open file"},
      {"comment " + in + " --line a" + o, 2, "needs --at X,Y"},
      {"comment " + in + " --at 1,1" + o, 2, "at least one --line"},
      {"comment " + in + " --at 100,5 --line a" + o, 2, "lies outside the page (100 x 80)"},
      {"comment " + in + " --at -1,5 --line a" + o, 2, "lies outside the page"},
      {"comment " + in + " --at 1,1 --line a --font 'No Such Face 7q,8'" + o, 1,
       "\"No Such Face 7q\" is not installed"},
      {"comment " + in + " --at 1,1 --line a --font 'DejaVu Sans'" + o, 2, "--font needs FAMILY,POINTS"},
      {"comment " + in + " --at 1,1 --line a --font 'DejaVu Sans,0'" + o, 2, "must be greater than 0"},
      {"comment " + in + " --at 1,1 --line a --font 'DejaVu Sans,8,heavy'" + o, 2, "not 'heavy'"},
      {"comment " + in + " --at 1,1 --line a --color red" + o, 2, "--color needs #RRGGBB"},
      {"comment " + in + " --at 1,1 --line a --colour '#12345G'" + o, 2, "--color needs #RRGGBB"},
      {"comment " + in + " --at 1,1 --line a --size 3" + o, 2, "unknown option --size"},
      {"comment " + in + " --at 1,1 --line a -o " + Q(dir / "no-such-dir" / "o.bmp"), 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // OUT holds an older file: a refusal leaves it as it was.
    { std::ofstream(out, std::ios::binary) << "older"; }
    const auto r = RunCli(c.args);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.rfind("pagorin-cli: ", 0), 0u) << r.err;
    const std::vector<uint8_t> older{'o', 'l', 'd', 'e', 'r'};
    EXPECT_EQ(Bytes(out), older);
  }
  // More than fifty lines do not fit the comment.
  std::string many = "comment " + in + " --at 1,1" + o;
  for (int i = 0; i < 51; ++i) many += " --line " + std::to_string(i);
  const auto r = RunCli(many);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("at most 50 lines"), std::string::npos) << r.err;
}

TEST(CliEditComment, BothVerbsAreInTheHelp) {
  const auto help = RunCli("--help");
  ASSERT_EQ(help.code, 0);
  for (const char* s : {"edit FILE OP... -o OUT", "--clear-area X,Y", "--delete-area X,Y", "--compress",
                        "--delete-marked L,T,R,B", "--write-lists", "comment FILE --at X,Y --line TEXT",
                        "--font FAMILY,POINTS[,bold][,italic]", "--color #RRGGBB"})
    EXPECT_NE(help.out.find(s), std::string::npos) << s;
  for (const char* verb : {"edit", "comment"}) {
    const auto r = RunCli(std::string(verb) + " --help");
    EXPECT_EQ(r.code, 0) << verb;
    EXPECT_NE(r.out.find(std::string("usage: pagorin-cli ") + verb), std::string::npos) << r.out;
  }
}

// Qt Gui is loaded by the comment verb only, from the fonts module beside
// the program: the other verbs start without it, and without the module a
// comment is refused with its name while every other verb still works.
TEST(CliComment, OnlyCommentsLoadTheFontsModule) {
  const fs::path dir = testsupport::TempDir("cli_fonts_module");
  WriteBlank(dir / "in.bmp", 60, 40);
  // The libraries the program starts with, as the dynamic loader lists them.
  const std::string listing = testsupport::RunShell("LD_TRACE_LOADED_OBJECTS=1 '" + testsupport::CliPath() + "'");
  ASSERT_NE(listing.find("libc.so"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Qt6"), std::string::npos) << listing;

  // A copy of the program alone in a folder.
  const fs::path alone = dir / "pagorin-cli";
  fs::copy_file(testsupport::CliPath(), alone);
  const std::string run = "'" + alone.string() + "' ";
  EXPECT_EQ(std::system((run + "info " + Q(dir / "in.bmp") + " >/dev/null").c_str()), 0);
  const std::string comment = run + "comment " + Q(dir / "in.bmp") + " --at 2,2 --line a -o " + Q(dir / "out.bmp") +
                              " 2>" + Q(dir / "err.txt");
  const int status = std::system(comment.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(dir / "err.txt");
  const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(err.find("pagorin-cli-fonts.so"), std::string::npos) << err;
  EXPECT_FALSE(fs::exists(dir / "out.bmp"));

  // Beside the program it is found, and the comment is burned.
  const auto r = RunCli("comment " + Q(dir / "in.bmp") + " --at 2,2 --line a -o " + Q(dir / "out.bmp"));
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir / "out.bmp"));
}
