#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/Pcxfilter.h"

namespace {

using V = std::vector<uint8_t>;

struct Decoded {
  TBitmap bm;
  TIOParamsVals params;
};

Decoded Read(const V& bytes) {
  Decoded d;
  TMemoryStream s(bytes);
  TProgressRec p;
  ReadPcxStream(s, d.bm, d.params, p, int64_t(bytes.size()));
  return d;
}

Decoded ReadFile(const std::string& file) {
  Decoded d;
  TProgressRec p;
  ReadPcx(file, d.bm, d.params, p);
  return d;
}

V Write(TBitmap& bm, TIOParamsVals& params) {
  TMemoryStream s;
  TProgressRec p;
  WritePcxStream(s, bm, params, p);
  return s.Data();
}

// A header for width x height, with `lines` appended as the data.
V MakePcx(int bits, int planes, int w, int h, int bpl, const V& data, int encoding = 1) {
  V v(128 + data.size(), 0);
  std::copy(data.begin(), data.end(), v.begin() + 128);
  v[0] = 10;
  v[1] = 5;
  v[2] = uint8_t(encoding);
  v[3] = uint8_t(bits);
  v[8] = uint8_t(w - 1);
  v[9] = uint8_t((w - 1) >> 8);
  v[10] = uint8_t(h - 1);
  v[11] = uint8_t((h - 1) >> 8);
  v[12] = 72;
  v[14] = 72;
  v[65] = uint8_t(planes);
  v[66] = uint8_t(bpl);
  return v;
}

const TRGB kWhite = CreateRGB(255, 255, 255), kBlack = CreateRGB(0, 0, 0);

// ImageMagick shows a set bit of a 1-bit PCX as black whatever the header
// palette says; this reader follows the palette (set bits white unless the
// lighter colour is entry 0), so for files with the palette black, white
// ImageMagick's pixels are the negative of ours.
V Negative(V rgb) {
  for (auto& b : rgb) b = uint8_t(255 - b);
  return rgb;
}

}  // namespace

TEST(PcxRead, DecodesWhatImageMagickWrites) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("pcx");
  const std::string src = (dir / "src.ppm").string(), mono = (dir / "mono.gif").string();
  magick::WritePpm(src, 37, 9);  // odd width: odd lines are padded
  magick::Convert("'" + src + "' -monochrome '" + mono + "'");
  const struct {
    const char* name;
    std::string input;
    const char* args;
    int bits, planes;
  } cases[] = {
      {"1bit", mono, "", 1, 1},
      {"8bit", src, "-type palette", 8, 1},
      {"8bit_few_colours", src, "-colors 5 -type palette", 8, 1},
      {"24bit", src, "-type truecolor", 8, 3},
      {"24bit_raw", src, "-type truecolor -compress none", 8, 3},
  };
  for (const auto& c : cases) {
    const std::string file = (dir / (std::string(c.name) + ".pcx")).string();
    magick::Convert("'" + c.input + "' " + c.args + " PCX:'" + file + "'");
    const Decoded d = ReadFile(file);
    EXPECT_EQ(d.params.BitsPerSample, c.bits) << c.name;
    EXPECT_EQ(d.params.SamplesPerPixel, c.planes) << c.name;
    EXPECT_EQ(d.params.ColorMapCount, c.planes == 3 ? 0 : (c.bits == 8 ? 256 : 2)) << c.name;
    const auto ours = magick::Rgb(d.bm);
    const auto theirs = c.bits == 1 ? Negative(magick::Rgb(file)) : magick::Rgb(file);
    EXPECT_TRUE(ours == theirs) << c.name << ": first difference at " << magick::FirstDifference(ours, theirs, 37);
  }
}

TEST(PcxRead, HandMadeFilesAgreeWithImageMagick) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("pcx");
  // 4-bit single plane with a header palette; 1-bit whose palette puts
  // white first, where this reader and ImageMagick agree.
  V pcx4 = MakePcx(4, 1, 5, 2, 4, {0xC3, 0x12, 0x34, 0xC3, 0xF0, 0x00});
  for (int k = 0; k < 16; ++k) {
    pcx4[16 + 3 * k] = uint8_t(k * 16);
    pcx4[17 + 3 * k] = uint8_t(255 - k * 16);
    pcx4[18 + 3 * k] = uint8_t(k * 5);
  }
  V pcx1 = MakePcx(1, 1, 10, 2, 2, {0xC1, 0xF0, 0x3F, 0xC2, 0x0F});
  pcx1[16] = pcx1[17] = pcx1[18] = 255;
  for (const auto& [name, bytes] : {std::pair{"4bit", pcx4}, std::pair{"1bit_white_first", pcx1}}) {
    const std::string file = (dir / (std::string(name) + ".pcx")).string();
    TFileStream(file, TFileMode::fmCreate).Write(bytes.data(), bytes.size());
    const Decoded d = ReadFile(file);
    EXPECT_EQ(magick::Rgb(d.bm), magick::Rgb(file)) << name;
  }
}

TEST(PcxRead, HeaderRulesAndRuns) {
  // Resolution 0 x 300: the system resolution in both directions.
  V v = MakePcx(8, 3, 2, 1, 2, {1, 2, 3, 4, 5, 6});
  v[12] = 0;
  v[14] = 0x2C;
  v[15] = 0x01;
  Decoded d = Read(v);
  EXPECT_EQ(d.params.DpiX, gSystemDPIX);
  EXPECT_EQ(d.params.DpiY, gSystemDPIY);
  EXPECT_EQ(d.bm.GetRGB(1, 0), CreateRGB(2, 4, 6));

  // A 256-colour file whose marker byte is not 12 still takes its last 768 bytes.
  V pal(769, 0);
  pal[0] = 99;
  pal[1 + 3 * 7] = 10;
  pal[2 + 3 * 7] = 20;
  pal[3 + 3 * 7] = 30;
  V data = {0xC3, 7};
  data.insert(data.end(), pal.begin(), pal.end());
  d = Read(MakePcx(8, 1, 3, 1, 4, data));
  EXPECT_EQ(d.bm.GetRGB(2, 0), CreateRGB(10, 20, 30));
  EXPECT_EQ(d.bm.GetRGB(0, 0), CreateRGB(10, 20, 30));

  // A run goes on from one plane into the next (encoders break runs only at
  // the end of a scan line); one that passes the scan line's end is cut there,
  // not carried into the next row.
  d = Read(MakePcx(8, 3, 2, 3, 2, {0xC3, 9, 0xC2, 8, 7, 1, 2, 3, 4, 0xC3, 6, 0xC6, 5}));
  EXPECT_EQ(d.bm.GetRGB(0, 0), CreateRGB(9, 9, 8));
  EXPECT_EQ(d.bm.GetRGB(1, 0), CreateRGB(9, 8, 7));
  EXPECT_EQ(d.bm.GetRGB(0, 1), CreateRGB(1, 3, 6));
  EXPECT_EQ(d.bm.GetRGB(1, 1), CreateRGB(2, 4, 6));
  EXPECT_EQ(d.bm.GetRGB(0, 2), CreateRGB(5, 5, 5));
}

TEST(PcxRead, RejectedHeadersAndShortData) {
  const V ok = MakePcx(8, 3, 2, 2, 2, V(12, 1));
  const auto with = [&](int at, uint8_t value) {
    V v = ok;
    v[size_t(at)] = value;
    return v;
  };
  const struct {
    const char* what;
    V bytes;
  } cases[] = {
      {"manufacturer other than 10", with(0, 11)},
      {"encoding 2", with(2, 2)},
      {"16 bits per plane", with(3, 16)},
      {"EGA: 4 planes of 1 bit", [&] { V v = with(3, 1); v[65] = 4; return v; }()},
      {"two planes", with(65, 2)},
      {"xmax below xmin", [&] { V v = with(4, 5); v[8] = 1; return v; }()},
      {"shorter than the header", V(ok.begin(), ok.begin() + 100)},
      {"data ends before the last line", V(ok.begin(), ok.end() - 3)},
      {"256-colour file without room for the palette", MakePcx(8, 1, 2, 1, 2, {1, 2})},
  };
  for (const auto& c : cases) {
    Decoded d;
    TMemoryStream s(c.bytes);
    TProgressRec p;
    try {
      ReadPcxStream(s, d.bm, d.params, p, int64_t(c.bytes.size()));
      ADD_FAILURE() << c.what << ": nothing raised";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "unrecognized PCX") << c.what;
    }
  }
}

TEST(PcxRle, LineCodingByteForByte) {
  const auto code = [](const V& line) {
    V out;
    PCXEncodeLine(line.data(), line.size(), out);
    return out;
  };
  EXPECT_EQ(code(V(100, 7)), (V{0xFF, 7, 0xE5, 7}));
  EXPECT_EQ(code({0xC5, 1}), (V{0xC1, 0xC5, 1}));
  EXPECT_EQ(code({5, 5, 0xC0, 0xBF}), (V{0xC2, 5, 0xC1, 0xC0, 0xBF}));
  EXPECT_EQ(code({1, 2, 3}), (V{1, 2, 3, 0}));  // odd: the pad byte follows
}

TEST(PcxWrite, HeaderAndLinesOfEachDepth) {
  TBitmap mono(10, 2, TPixelFormat::pf1bit);
  mono.SetBit(0, 0, false);
  TIOParamsVals params;
  params.BitsPerSample = 1;
  params.SamplesPerPixel = 1;
  params.DpiX = 300;
  params.DpiY = 200;
  V v = Write(mono, params);
  EXPECT_EQ(v[3], 1);
  EXPECT_EQ(v[65], 1);
  EXPECT_EQ(v[66], 2);  // ceil(10 / 8), even
  EXPECT_EQ(v[68], 1);
  EXPECT_EQ(v[12] | (v[13] << 8), 300);
  EXPECT_EQ(V(v.begin() + 16, v.begin() + 22), (V{0, 0, 0, 255, 255, 255}));
  Decoded d = Read(v);
  EXPECT_EQ(magick::Rgb(d.bm), magick::Rgb(mono));
  EXPECT_EQ(d.params.DpiY, 200);

  TBitmap colour(3, 2, TPixelFormat::pf24bit);
  colour.SetRGB(0, 0, CreateRGB(200, 100, 50));
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  params.PCX_Compression = ioPCX_UNCOMPRESSED;
  v = Write(colour, params);
  EXPECT_EQ(v[2], 0);
  EXPECT_EQ(v[65], 3);
  EXPECT_EQ(v[66], 4);  // width 3, rounded up to even
  EXPECT_EQ(v[68], 0);
  ASSERT_EQ(v.size(), 128u + 2 * 3 * 4);
  EXPECT_EQ(V(v.begin() + 128, v.begin() + 140), (V{200, 255, 255, 0, 100, 255, 255, 0, 50, 255, 255, 0}));
  EXPECT_EQ(magick::Rgb(Read(v).bm), magick::Rgb(colour));

  // 8-bit, width 3: bytes per line 4, each coded line ending in a 0 byte,
  // then the marker 12 and the palette.
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 1;
  params.PCX_Compression = ioPCX_RLE;
  SKIP_IF_NOT_BUILT(v = Write(colour, params));
  EXPECT_EQ(v[66], 4);
  ASSERT_GT(v.size(), 128u + 769);
  EXPECT_EQ(v[v.size() - 769], 12);
  d = Read(v);
  EXPECT_EQ(d.params.ColorMapCount, 256);
  const V lines(v.begin() + 128, v.end() - 769);
  EXPECT_EQ(lines.back(), 0);
}

TEST(PcxWrite, ImageMagickReadsWhatWeWrite) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("pcx");
  TBitmap colour(37, 9, TPixelFormat::pf24bit);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 37; ++x) colour.SetRGB(x, y, CreateRGB(uint8_t(x * 7), uint8_t(y * 29), uint8_t(x < 20 ? 0xC7 : 3)));
  TBitmap mono(37, 9, TPixelFormat::pf1bit);
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 37; ++x) mono.SetBit(x, y, (x + y) % 3 == 0);
  const struct {
    const char* name;
    TBitmap* bm;
    int bits, samples;
    TIOPCXCompression compression;
  } cases[] = {
      {"24bit_rle", &colour, 8, 3, ioPCX_RLE},
      {"24bit_raw", &colour, 8, 3, ioPCX_UNCOMPRESSED},
      {"1bit_rle", &mono, 1, 1, ioPCX_RLE},
      {"1bit_raw", &mono, 1, 1, ioPCX_UNCOMPRESSED},
      {"1bit_as_24", &mono, 8, 3, ioPCX_RLE},
      {"8bit", &colour, 8, 1, ioPCX_RLE},
      {"4bit", &colour, 4, 1, ioPCX_RLE},
  };
  for (const auto& c : cases) {
    TIOParamsVals params;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    params.PCX_Compression = c.compression;
    V v;
    SKIP_IF_NOT_BUILT(v = Write(*c.bm, params));
    const std::string file = (dir / (std::string(c.name) + ".pcx")).string();
    TFileStream(file, TFileMode::fmCreate).Write(v.data(), v.size());
    const Decoded back = Read(v);
    if (c.bits * c.samples >= 24 || c.bits == 1) {
      EXPECT_EQ(magick::Rgb(back.bm), magick::Rgb(*c.bm)) << c.name;
    }
    const auto theirs = magick::Rgb(file);
    EXPECT_EQ(c.bits == 1 ? Negative(theirs) : theirs, magick::Rgb(back.bm)) << c.name;
  }
}
