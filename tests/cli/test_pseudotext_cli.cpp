// `pagorin-cli pseudotext` and `pagorin-cli keys` on a page of known words,
// their exit codes and messages, and `pagorin-cli VERB --help` for every verb.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>

#include "TestSupport.h"
#include "imageio/Imageboxio.h"
#include "imaging/ImageHost.h"
#include "support/WordPage.h"

namespace fs = std::filesystem;
using wordpage::TLetter;

namespace {

void WriteBmp(const fs::path& path, const TBitmap& bmp) {
  TPlainImageHost host;
  *host.GetFBitmap() = bmp;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  const bool mono = bmp.PixelFormat() == TPixelFormat::pf1bit;
  io.Params().BitsPerSample = mono ? 1 : 8;
  io.Params().SamplesPerPixel = mono ? 1 : 3;
  io.SaveToFileBMP(path.string());
}

TBitmap ReadBmp(const fs::path& path) {
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.LoadFromFile(path.string());
  return *host.GetFBitmap();
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The word page as a file in a fresh folder.
struct TWordFile {
  explicit TWordFile(TPixelFormat fmt = TPixelFormat::pf1bit) : page(wordpage::MakeWordPage(fmt)) {
    dir = testsupport::TempDir("pseudocli");
    file = dir / "page.bmp";
    WriteBmp(file, page.bmp);
  }
  testsupport::TCliRun Run(const std::string& verb, const std::string& args) const {
    return testsupport::RunCli(verb + " " + Quoted(file) + " " + args);
  }
  wordpage::TWordPage page;
  fs::path dir, file;
};

// `got` holds at (x, y) what `page` holds at (px, py), over w x h.
bool SameBlock(const TBitmap& got, int x, int y, const TBitmap& page, int px, int py, int w, int h) {
  for (int dy = 0; dy < h; ++dy)
    for (int dx = 0; dx < w; ++dx)
      if (got.Pixel(x + dx, y + dy) != page.Pixel(px + dx, py + dy)) return false;
  return true;
}

bool WhiteRows(const TBitmap& b, int from, int to) {
  for (int y = from; y < to; ++y)
    for (int x = 0; x < b.Width(); ++x)
      if (b.Pixel(x, y) != CreateRGB(255, 255, 255)) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------- --help

TEST(CliHelp, EveryVerbOfTheUsageTextAnswersHelpWithItsOwnUsage) {
  const testsupport::TCliRun all = testsupport::RunCli("--help");
  ASSERT_EQ(all.code, 0);
  std::set<std::string> verbs;
  const std::regex entry("^  ([a-z]+)( |$)");
  std::istringstream lines(all.out);
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_search(line, m, entry)) verbs.insert(m[1]);
  }
  for (const char* v : {"info", "dump", "convert", "analyse", "sample", "pseudotext", "keys"})
    EXPECT_TRUE(verbs.count(v)) << v;
  verbs.insert("analyze");  // the other spelling
  for (const std::string& v : verbs) {
    SCOPED_TRACE(v);
    const testsupport::TCliRun r = testsupport::RunCli(v + " --help");
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string shown = v == "analyze" ? "analyse" : v;
    EXPECT_EQ(r.out.rfind("usage: pagorin-cli " + shown + " ", 0), 0u) << r.out;
    EXPECT_EQ(r.err, "");
  }
  EXPECT_NE(testsupport::RunCli("pseudotext --help").out.find("--width W"), std::string::npos);
  EXPECT_NE(testsupport::RunCli("keys --help").out.find("--lines"), std::string::npos);
  EXPECT_EQ(testsupport::RunCli("nosuchverb --help").code, 2);
}

// ---------------------------------------------------------------- pseudotext

TEST(CliPseudoText, UsageErrorsExitTwoAndWriteNothing) {
  const TWordFile f;
  const fs::path out = f.dir / "out.bmp";
  const std::string o = " -o " + Quoted(out);
  for (const std::string& args : std::vector<std::string>{"--area 0", "--all --area 0" + o, "--at 1,2 --all" + o, o, "--at 1" + o,
                                 "--at a,b" + o, "--at 1,2,3" + o, "--area x" + o, "--all --width 0" + o,
                                 "--all --FontSize 0" + o, "--all --SpV -1" + o, "--all -o " + Quoted(f.dir / "o.tif"),
                                 "--all --bogus" + o, "--all" + o + o}) {
    SCOPED_TRACE(args);
    const testsupport::TCliRun r = f.Run("pseudotext", args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_EQ(r.err.rfind("pagorin-cli: ", 0), 0u) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(f.dir / "o.tif"));
}

// No area: exit 1 with a message; an old OUT stays as it was.
TEST(CliPseudoText, NoAreaExitsOneAndLeavesAnOldOutputAlone) {
  const TWordFile f;
  TBitmap blank(200, 100, TPixelFormat::pf1bit);
  WriteBmp(f.dir / "blank.bmp", blank);
  const fs::path out = f.dir / "out.bmp";
  std::ofstream(out) << "old";
  struct Case {
    std::string args;
    std::string message;
  };
  for (const Case& c : {Case{Quoted(f.dir / "blank.bmp") + " --all", "no area found"},
                        Case{Quoted(f.dir / "blank.bmp") + " --area 0", "no area found"},
                        Case{Quoted(f.file) + " --area 2", "no area 2: the page has areas 0 to 1"},
                        Case{Quoted(f.file) + " --area -1", "no area -1"},
                        Case{Quoted(f.file) + " --at 9000,9000", "no area found at 9000,9000"},
                        Case{Quoted(f.dir / "missing.bmp") + " --all", "missing.bmp"}}) {
    SCOPED_TRACE(c.args);
    const testsupport::TCliRun r = testsupport::RunCli("pseudotext " + c.args + " -o " + Quoted(out));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(out), "old");
  }
}

// --all is every area as --area shows it, one under another with
// trunc(SpV * FontSize) white rows between; --at picks the area --area names.
TEST(CliPseudoText, AllStacksTheAreasAsTheAreaDisplaysShowThem) {
  const TWordFile f;
  struct Case {
    int width;
    const char* kind;
  };
  for (const Case c : {Case{1000, "scaled"}, Case{120, "wrapped"}}) {
    SCOPED_TRACE(c.width);
    const std::string width = " --width " + std::to_string(c.width);
    std::vector<TBitmap> parts;
    for (int i = 0; i < 2; ++i) {
      const fs::path out = f.dir / ("area" + std::to_string(i) + ".bmp");
      const testsupport::TCliRun r = f.Run("pseudotext", "--area " + std::to_string(i) + width + " -o " + Quoted(out));
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_NE(r.out.find(c.kind), std::string::npos) << r.out;
      parts.push_back(ReadBmp(out));
    }
    // The first area (20,20)-(181,90), median letter height 11: 14/11 times
    // its size, or the image width W - 5 when its lines wrap.
    if (c.width == 1000) {
      EXPECT_EQ(parts[0].Width(), 206);
      EXPECT_EQ(parts[0].Height(), 90);
    } else {
      EXPECT_EQ(parts[0].Width(), c.width - 5);
      EXPECT_GT(parts[0].Height(), 90);
    }
    const fs::path all = f.dir / "all.bmp";
    const testsupport::TCliRun r = f.Run("pseudotext", "--all" + width + " -o " + Quoted(all));
    ASSERT_EQ(r.code, 0) << r.err;
    const TBitmap a = ReadBmp(all);
    const int gap = 29;  // trunc(2.1 * 14)
    ASSERT_EQ(a.Width(), std::max(parts[0].Width(), parts[1].Width()));
    ASSERT_EQ(a.Height(), parts[0].Height() + gap + parts[1].Height());
    EXPECT_TRUE(SameBlock(a, 0, 0, parts[0], 0, 0, parts[0].Width(), parts[0].Height()));
    EXPECT_TRUE(WhiteRows(a, parts[0].Height(), parts[0].Height() + gap));
    EXPECT_TRUE(SameBlock(a, 0, parts[0].Height() + gap, parts[1], 0, 0, parts[1].Width(), parts[1].Height()));

    const fs::path at = f.dir / "at.bmp";
    ASSERT_EQ(f.Run("pseudotext", "--at 60,185" + width + " -o " + Quoted(at)).code, 0);
    const TBitmap picked = ReadBmp(at);
    ASSERT_EQ(picked.Width(), parts[1].Width());
    ASSERT_EQ(picked.Height(), parts[1].Height());
    EXPECT_TRUE(SameBlock(picked, 0, 0, parts[1], 0, 0, picked.Width(), picked.Height()));
  }
}

TEST(CliPseudoText, LetterSizeAndPixelFormatFollowTheOptionsAndThePage) {
  const TWordFile colour(TPixelFormat::pf24bit);
  const fs::path out = colour.dir / "big.bmp";
  const testsupport::TCliRun r = colour.Run("pseudotext", "--area 1 --FontSize 22 -o " + Quoted(out));
  ASSERT_EQ(r.code, 0) << r.err;
  const TBitmap big = ReadBmp(out);
  EXPECT_EQ(big.PixelFormat(), TPixelFormat::pf24bit);
  // The second area (20,160)-(137,210) at 22/11 = twice its size.
  EXPECT_EQ(big.Width(), 236);
  EXPECT_EQ(big.Height(), 102);
  EXPECT_NE(r.out.find("area 1 (20,160)-(137,210): scaled, image 236 x 102"), std::string::npos) << r.out;
}

// ---------------------------------------------------------------- keys

// Three letters in a rectangle, the gap before the third wider than half
// the letter width: two words for the keys image, one line with --lines.
TEST(CliKeys, WordsByDefaultLinesWithTheOption) {
  const TWordFile f;
  const TLetter a = f.page.lines[0][0], b = f.page.lines[0][1], c = f.page.lines[0][2];
  const fs::path words = f.dir / "words.bmp", line = f.dir / "line.bmp";
  const std::string mark = " --mark " + std::to_string(a.l) + ",20," + std::to_string(c.r) + ",30";
  testsupport::TCliRun r = f.Run("keys", mark + " -o " + Quoted(words));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("regions marked: 3, groups: 2, image 19 x 34"), std::string::npos) << r.out;
  const TBitmap w = ReadBmp(words);
  EXPECT_EQ(w.PixelFormat(), TPixelFormat::pf1bit);
  ASSERT_EQ(w.Width(), 19);
  ASSERT_EQ(w.Height(), 34);
  EXPECT_TRUE(SameBlock(w, 0, 0, f.page.bmp, a.l, a.t, b.r - a.l + 1, 11));
  EXPECT_TRUE(SameBlock(w, 0, 23, f.page.bmp, c.l, c.t, 8, 11));

  r = f.Run("keys", mark + " --lines -o " + Quoted(line));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("groups: 1"), std::string::npos) << r.out;
  const TBitmap l = ReadBmp(line);
  ASSERT_EQ(l.Width(), c.r - a.l + 1);
  ASSERT_EQ(l.Height(), 11);
  EXPECT_TRUE(SameBlock(l, 0, 0, f.page.bmp, a.l, a.t, l.Width(), 11));

  // Two rectangles, a letter each; a larger SpV puts the second further down.
  r = f.Run("keys", "--mark 20,20,27,30 --mark 53,20,60,30 --SpV 3 -o " + Quoted(words));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("regions marked: 2, groups: 2, image 10 x 44"), std::string::npos) << r.out;
}

TEST(CliKeys, NoRegionWhollyInsideExitsOneAndWritesNothing) {
  const TWordFile f;
  const fs::path out = f.dir / "keys.bmp";
  for (const char* mark : {"0,0,5,5", "20,20,25,30", "27,20,20,30"}) {
    SCOPED_TRACE(mark);
    const testsupport::TCliRun r = f.Run("keys", std::string("--mark ") + mark + " -o " + Quoted(out));
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("no region lies wholly inside"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(out));
  for (const std::string& args : {std::string("-o ") + Quoted(out), std::string("--mark 1,2,3 -o ") + Quoted(out),
                                 std::string("--mark 0,0,50,50"), std::string("--mark 0,0,50,50 --mark -o x.bmp")}) {
    SCOPED_TRACE(args);
    EXPECT_EQ(f.Run("keys", args).code, 2);
  }
  EXPECT_FALSE(fs::exists(out));
}
