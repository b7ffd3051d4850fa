#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/Stream.h"

namespace {

using Result = testsupport::TCliRun;

std::string Q(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

}  // namespace

TEST(CliDump, EqualsImageMagickRgbOutput) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("cli");
  const auto src = dir / "src.ppm", mono = dir / "mono.gif";
  magick::WritePpm(src.string(), 37, 13);
  magick::Convert(Q(src) + " -monochrome " + Q(mono));
  // Where the format rules differ from ImageMagick's decoding, ImageMagick's
  // pixels are mapped to ours: 16-bit channels keep only their top five bits
  // here; a set bit of a 1-bit PCX is white here and black there.
  enum Map { kSame, kTopFiveBits, kNegative };
  const struct {
    const char* name;
    std::filesystem::path input;
    const char* args;
    Map map = kSame;
  } cases[] = {
      {"b1.bmp", src, "-monochrome BMP3:"},
      {"b4.bmp", src, "-colors 16 -type palette BMP3:"},
      {"b8.bmp", src, "-type palette -compress none BMP3:"},
      {"r8.bmp", src, "-type palette -compress RLE BMP3:"},
      {"b24.bmp", src, "-type truecolor BMP3:"},
      {"b32.bmp", src, "-type truecoloralpha BMP:"},
      {"os2.bmp", src, "-type truecolor BMP2:"},
      {"v4.bmp", src, "-type truecolor -define bmp:format=bmp4 BMP:"},
      {"v5.bmp", src, "-type truecolor BMP:"},
      {"p8.pcx", src, "-type palette PCX:"},
      {"p24.pcx", src, "-type truecolor PCX:"},
      {"b16.bmp", src, "-define bmp:subtype=RGB555 BMP:", kTopFiveBits},
      {"p1.pcx", mono, "PCX:", kNegative},
  };
  for (const auto& c : cases) {
    const auto file = dir / c.name;
    magick::Convert(Q(c.input) + " " + c.args + Q(file));
    const Result r = testsupport::RunCli("dump " + Q(file));
    EXPECT_EQ(r.code, 0) << c.name << ": " << r.err;
    std::vector<uint8_t> theirs = magick::Rgb(file.string());
    for (auto& b : theirs) b = c.map == kTopFiveBits ? uint8_t(b & 0xF8) : c.map == kNegative ? uint8_t(255 - b) : b;
    EXPECT_TRUE(Bytes(r.out) == theirs) << c.name;
  }
}

TEST(CliDump, WidePageGoesOutWholeInBlocksOfRows) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("cli");
  const auto page = dir / "wide.bmp";
  // Long runs of paper and ink, rows wider than a block holds many of.
  magick::Convert("-size 3001x97 xc:white -fill black -draw 'rectangle 100,10 2000,20' "
                  "-draw 'rectangle 2500,0 3000,96' -draw 'circle 1500,50 1530,80' -monochrome BMP3:" + Q(page));
  const Result r = testsupport::RunCli("dump " + Q(page));
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(Bytes(r.out) == magick::Rgb(page.string()));
}

TEST(CliInfo, PrintsTheParametersAsJson) {
  const auto dir = testsupport::TempDir("cli");
  const auto bmp = dir / "page.bmp";
  // A 3 x 2 24-bit BMP at 300 dpi (11811 pixels per metre).
  std::vector<uint8_t> v = {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0,
                            24, 0, 0, 0, 0, 0, 24, 0, 0, 0, 0x23, 0x2E, 0, 0, 0x23, 0x2E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  v.resize(78, 0x80);
  TFileStream(bmp.string(), TFileMode::fmCreate).Write(v.data(), v.size());
  const Result r = testsupport::RunCli("info " + Q(bmp));
  ASSERT_EQ(r.code, 0) << r.err;
  for (const char* kv : {"\"format\": \"BMP\"", "\"width\": 3", "\"height\": 2", "\"pixelFormat\": \"24bit\"",
                         "\"bitsPerSample\": 8", "\"samplesPerPixel\": 3", "\"dpiX\": 300", "\"dpiY\": 300",
                         "\"bmpVersion\": \"ioBMP_BM3\"", "\"bmpCompression\": \"ioBMP_UNCOMPRESSED\""})
    EXPECT_NE(r.out.find(kv), std::string::npos) << kv << " in " << r.out;
  EXPECT_EQ(r.out.front(), '{');
  EXPECT_EQ(r.out.substr(r.out.size() - 2), "}\n");
}

TEST(CliConvert, SaveRulesAndOptions) {
  const auto dir = testsupport::TempDir("cli");
  const auto in = dir / "in.bmp";
  // Black and white in a 24-bit BMP, 9 x 4, built field by field.
  std::vector<uint8_t> bmp = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0, 0, 0, 9, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0};
  bmp.resize(54, 0);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 9; ++x) {
      const uint8_t v = ((y * 9 + x) % 3) ? 255 : 0;
      bmp.insert(bmp.end(), {v, v, v});
    }
    bmp.push_back(0);
  }
  TFileStream(in.string(), TFileMode::fmCreate).Write(bmp.data(), bmp.size());
  const auto header = [&](const std::filesystem::path& f) { return ReadWholeFile(f.string()); };

  // PCX gets run-length coding by default, none with --no-rle.
  ASSERT_EQ(testsupport::RunCli("convert " + Q(in) + " " + Q(dir / "a.pcx")).code, 0);
  EXPECT_EQ(header(dir / "a.pcx")[2], 1);
  EXPECT_EQ(header(dir / "a.pcx")[65], 3);
  ASSERT_EQ(testsupport::RunCli("convert " + Q(in) + " " + Q(dir / "b.PCX") + " --no-rle --bpp 1").code, 0);
  EXPECT_EQ(header(dir / "b.PCX")[2], 0);
  EXPECT_EQ(header(dir / "b.PCX")[3], 1);
  // BMP: --bpp 8 with RLE8 by the save rules; 24 bits stay uncompressed.
  ASSERT_EQ(testsupport::RunCli("convert " + Q(in) + " " + Q(dir / "c.bmp") + " --bpp 8").code, 0);
  EXPECT_EQ(header(dir / "c.bmp")[28], 8);
  EXPECT_EQ(header(dir / "c.bmp")[30], 1);
  ASSERT_EQ(testsupport::RunCli("convert " + Q(in) + " " + Q(dir / "d.bmp")).code, 0);
  EXPECT_EQ(header(dir / "d.bmp")[28], 24);
  EXPECT_EQ(header(dir / "d.bmp")[30], 0);
  // A document command before saving: a quarter turn swaps the sides.
  const Result turned = testsupport::RunCli("convert " + Q(in) + " " + Q(dir / "e.bmp") + " --rotate 90");
  ASSERT_EQ(turned.code, 0) << turned.err;
  EXPECT_EQ(header(dir / "e.bmp")[18], 4);
  EXPECT_EQ(header(dir / "e.bmp")[22], 9);
}

TEST(Cli, ExitCodesAndMessages) {
  const auto dir = testsupport::TempDir("cli");
  const auto junk = dir / "junk.bmp";
  TFileStream(junk.string(), TFileMode::fmCreate).Write("BMxx", 4);
  const struct {
    std::string args;
    int code;
    const char* message;
  } cases[] = {
      {"--help", 0, ""},
      {"--version", 0, ""},
      {"", 2, "usage"},
      {"frobnicate", 2, "usage"},
      {"info", 2, "usage"},
      {"info " + Q(junk) + " --colour", 2, "unknown option --colour"},
      {"info " + Q(junk) + " --page x", 2, "--page needs an integer"},
      {"dump " + Q(dir / "missing.bmp"), 1, "Cannot open file"},
      {"dump " + Q(junk), 1, "unrecognized BMP"},
      {"convert " + Q(junk) + " " + Q(dir / "out.tiff"), 2, "OUT must end in"},
      {"convert " + Q(junk) + " " + Q(dir / "out.bmp") + " --bpp 5", 2, "--bpp must be"},
      {"convert " + Q(junk) + " " + Q(dir / "out.bmp") + " --flip x", 2, "--flip must be"},
      {"convert " + Q(junk) + " " + Q(dir / "out.tif") + " --compression zip", 2, "unknown --compression"},
      {"convert " + Q(junk) + " " + Q(dir / "out.gif") + " --gif-coder huffman", 2, "--gif-coder must be"},
      {"convert " + Q(junk) + " " + Q(dir / "out.bmp"), 1, "unrecognized BMP"},
  };
  for (const auto& c : cases) {
    const Result r = testsupport::RunCli(c.args);
    EXPECT_EQ(r.code, c.code) << c.args << ": " << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
}
