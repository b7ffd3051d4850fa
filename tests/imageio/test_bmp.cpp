#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/Bmpfilt.h"
#include "imageio/Imageboxio.h"

namespace {

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + i] = uint8_t(x >> (8 * i));
}
uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t(v[at + 3]) << 24);
}

// A BMP with a 40-byte header, built field by field.
struct BmpSpec {
  int32_t width = 4, height = 2;
  int bits = 8;
  uint32_t compression = 0;
  std::vector<TRGB> palette;
  std::vector<uint8_t> pixels;
  int32_t ppm = 0;
  uint32_t colorsUsed = 0;
};

std::vector<uint8_t> MakeBmp(const BmpSpec& s) {
  const size_t offset = 14 + 40 + s.palette.size() * 4;
  std::vector<uint8_t> v(offset, 0);
  v[0] = 'B';
  v[1] = 'M';
  Put32(v, 10, uint32_t(offset));
  Put32(v, 14, 40);
  Put32(v, 18, uint32_t(s.width));
  Put32(v, 22, uint32_t(s.height));
  Put16(v, 26, 1);
  Put16(v, 28, uint32_t(s.bits));
  Put32(v, 30, s.compression);
  Put32(v, 34, uint32_t(s.pixels.size()));
  Put32(v, 38, uint32_t(s.ppm));
  Put32(v, 42, uint32_t(s.ppm));
  Put32(v, 46, s.colorsUsed ? s.colorsUsed : uint32_t(s.palette.size()));
  for (size_t i = 0; i < s.palette.size(); ++i) {
    v[54 + 4 * i] = s.palette[i].b;
    v[55 + 4 * i] = s.palette[i].g;
    v[56 + 4 * i] = s.palette[i].r;
  }
  v.insert(v.end(), s.pixels.begin(), s.pixels.end());
  Put32(v, 2, uint32_t(v.size()));
  return v;
}

struct Decoded {
  TBitmap bm;
  TIOParamsVals params;
};

Decoded Read(const std::vector<uint8_t>& bytes, int64_t size = 0) {
  Decoded d;
  TMemoryStream s(bytes);
  TProgressRec p;
  BMPReadStream(s, d.bm, size, d.params, p);
  return d;
}

Decoded ReadFile(const std::string& file) {
  Decoded d;
  TFileStream f(file, TFileMode::fmOpenRead);
  TProgressRec p;
  BMPReadStream(f, d.bm, f.Size(), d.params, p);
  return d;
}

std::vector<uint8_t> Write(TBitmap& bm, TIOParamsVals& params) {
  TMemoryStream s;
  TProgressRec p;
  BMPWriteStream(s, bm, params, p);
  return s.Data();
}

void SaveBytes(const std::string& file, const std::vector<uint8_t>& v) {
  TFileStream f(file, TFileMode::fmCreate);
  f.Write(v.data(), v.size());
}

const TRGB kRed = CreateRGB(255, 0, 0), kGreen = CreateRGB(0, 255, 0), kBlue = CreateRGB(0, 0, 255);
const TRGB kWhite = CreateRGB(255, 255, 255), kBlack = CreateRGB(0, 0, 0);

}  // namespace

TEST(BmpRead, DecodesWhatImageMagickWrites) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("bmp");
  const std::string src = (dir / "src.ppm").string();
  magick::WritePpm(src, 37, 23);  // odd width: every row is padded
  const struct {
    const char* name;
    const char* args;
    int bitsPerSample;
    TIOBMPVersion version;
    TIOBMPCompression compression;
  } cases[] = {
      {"1bit", "-monochrome BMP3:", 1, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"4bit", "-colors 16 -type palette BMP3:", 4, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"8bit", "-type palette -compress none BMP3:", 8, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"rle8", "-type palette -compress RLE BMP3:", 8, ioBMP_BM3, ioBMP_RLE},
      {"24bit", "-type truecolor BMP3:", 8, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"os2core", "-type truecolor BMP2:", 8, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
      {"os2core8", "-type palette BMP2:", 8, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
      {"v4", "-type truecolor -define bmp:format=bmp4 BMP:", 8, ioBMP_BM, ioBMP_UNCOMPRESSED},
      {"v5", "-type truecolor BMP:", 8, ioBMP_BM, ioBMP_UNCOMPRESSED},
      {"v5_8bit", "-type palette -compress none BMP:", 8, ioBMP_BM, ioBMP_UNCOMPRESSED},
      {"32bit", "-type truecoloralpha BMP:", 8, ioBMP_BM, ioBMP_UNCOMPRESSED},
  };
  for (const auto& c : cases) {
    const std::string file = (dir / (std::string(c.name) + ".bmp")).string();
    magick::Convert("'" + src + "' " + c.args + "'" + file + "'");
    const Decoded d = ReadFile(file);
    EXPECT_EQ(d.params.BitsPerSample, c.bitsPerSample) << c.name;
    EXPECT_EQ(d.params.BMP_Version, c.version) << c.name;
    EXPECT_EQ(d.params.BMP_Compression, c.compression) << c.name;
    EXPECT_EQ(d.bm.PixelFormat(), c.bitsPerSample == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit) << c.name;
    const auto ours = magick::Rgb(d.bm), theirs = magick::Rgb(file);
    EXPECT_TRUE(ours == theirs) << c.name << ": first difference at " << magick::FirstDifference(ours, theirs, 37);
  }
}

TEST(BmpRead, SixteenBitsAreFiveFiveFiveShiftedLeftByThree) {
  SKIP_WITHOUT_MAGICK();
  // ImageMagick scales 5-bit channels to the full 8-bit range; this reader
  // shifts them left by three, so only the top five bits agree.
  const auto dir = testsupport::TempDir("bmp");
  const std::string src = (dir / "src.ppm").string(), file = (dir / "b16.bmp").string();
  magick::WritePpm(src, 21, 5);
  magick::Convert("'" + src + "' -define bmp:subtype=RGB555 BMP:'" + file + "'");
  const Decoded d = ReadFile(file);
  EXPECT_EQ(d.params.BitsPerSample, 5);
  EXPECT_EQ(d.params.SamplesPerPixel, 3);
  auto theirs = magick::Rgb(file);
  for (auto& b : theirs) b &= 0xF8;
  EXPECT_EQ(magick::Rgb(d.bm), theirs);
}

TEST(BmpRead, RunLengthCodesWithImageMagickAsOracle) {
  SKIP_WITHOUT_MAGICK();
  // ImageMagick writes no RLE4; these hand-made files hold runs, literals
  // with padding, and a short row ended early by end-of-line.
  const auto dir = testsupport::TempDir("bmp");
  const std::vector<TRGB> pal16 = {kBlack, kRed, kGreen, kBlue, kWhite, CreateRGB(9, 99, 199),
                                   CreateRGB(1, 2, 3), CreateRGB(4, 5, 6), CreateRGB(7, 8, 9), CreateRGB(10, 11, 12),
                                   CreateRGB(13, 14, 15), CreateRGB(16, 17, 18), CreateRGB(19, 20, 21),
                                   CreateRGB(22, 23, 24), CreateRGB(25, 26, 27), CreateRGB(28, 29, 30)};
  BmpSpec rle4;
  rle4.width = 7;
  rle4.height = 3;
  rle4.bits = 4;
  rle4.compression = 2;
  rle4.palette = pal16;
  rle4.pixels = {7, 0x12, 0, 0,                      // row 0: alternating 1,2,1,2,...
                 0, 5, 0x34, 0x56, 0x70, 0, 2, 0x99, 0, 0,  // row 1: literal 3 4 5 6 7, then 9 9
                 7, 0xFF, 0, 0, 0, 1};              // row 2: a run, then end of bitmap
  BmpSpec rle8;
  rle8.width = 5;
  rle8.height = 2;
  rle8.bits = 8;
  rle8.compression = 1;
  rle8.palette = {kBlack, kRed, kGreen, kBlue, kWhite};
  rle8.pixels = {5, 2, 0, 0, 0, 3, 1, 3, 4, 0, 2, 0, 0, 1};
  for (const auto& [name, spec] : {std::pair{"rle4", rle4}, std::pair{"rle8", rle8}}) {
    const std::string file = (dir / (std::string(name) + ".bmp")).string();
    SaveBytes(file, MakeBmp(spec));
    const Decoded d = ReadFile(file);
    EXPECT_EQ(d.params.BMP_Compression, ioBMP_RLE) << name;
    EXPECT_EQ(magick::Rgb(d.bm), magick::Rgb(file)) << name;
  }
}

TEST(BmpRead, Rle8DeltaAndRunsThatLeaveTheRowOrTheBitmap) {
  BmpSpec s;
  s.width = 4;
  s.height = 3;
  s.bits = 8;
  s.compression = 1;
  s.palette = {kBlack, kRed, kGreen};
  s.pixels = {1, 1,        // bottom row: red at x 0
              0, 2, 2, 1,  // delta: 2 right of x 1, 1 up -> (3, middle row)
              9, 2,        // a run of 9 green cut at the row's end
              0, 0,        // next row up (the top)
              0, 2, 0, 5,  // a delta out of the bitmap ends decoding
              1, 1};
  const Decoded d = Read(MakeBmp(s));
  EXPECT_EQ(d.bm.GetRGB(0, 2), kRed);
  EXPECT_EQ(d.bm.GetRGB(1, 2), kWhite);  // never decoded
  EXPECT_EQ(d.bm.GetRGB(2, 1), kWhite);
  EXPECT_EQ(d.bm.GetRGB(3, 1), kGreen);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(d.bm.GetRGB(x, 0), kWhite);
}

TEST(BmpRead, LighterColourAtIndexZeroStaysWhite) {
  // Rows 0x0F: four pixels of index 0, four of index 1.
  BmpSpec s;
  s.width = 8;
  s.height = 1;
  s.bits = 1;
  s.pixels = {0x0F, 0, 0, 0};
  for (const bool whiteFirst : {false, true}) {
    s.palette = whiteFirst ? std::vector<TRGB>{kWhite, kBlack} : std::vector<TRGB>{kBlack, kWhite};
    const Decoded d = Read(MakeBmp(s));
    ASSERT_EQ(d.bm.PixelFormat(), TPixelFormat::pf1bit);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(d.bm.Pixel(x, 0), s.palette[x < 4 ? 0 : 1]) << whiteFirst << " x " << x;
  }
  // Rows the file does not hold stay white, inverted table or not.
  s.height = 2;
  const std::vector<uint8_t> cut = MakeBmp(s);
  const Decoded d = Read(cut, int64_t(cut.size()));
  for (int x = 0; x < 8; ++x) EXPECT_EQ(d.bm.Pixel(x, 0), kWhite) << x;
  EXPECT_EQ(d.bm.Pixel(0, 1), kWhite);
  EXPECT_EQ(d.bm.Pixel(7, 1), kBlack);
}

TEST(BmpRead, HeaderFieldsAndResolution) {
  BmpSpec s;
  s.bits = 24;
  s.pixels.assign(24, 0x40);
  s.ppm = 3780;
  Decoded d = Read(MakeBmp(s));
  EXPECT_EQ(d.params.DpiX, 96);
  EXPECT_EQ(d.params.Width, 4);
  EXPECT_EQ(d.params.Height, 2);
  EXPECT_EQ(d.params.ColorMapCount, 0);
  s.ppm = 0;
  const int32_t keep = gSystemDPIX;
  gSystemDPIX = 72;
  d = Read(MakeBmp(s));
  gSystemDPIX = keep;
  EXPECT_EQ(d.params.DpiX, 72);

  // OS/2 core header, 1 bit: two 3-byte entries, the system resolution.
  std::vector<uint8_t> os2 = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0, 12, 0, 0, 0, 3, 0, 1, 0, 1, 0, 1, 0,
                              0, 0, 0, 255, 255, 255, 0xA0, 0, 0, 0};
  d = Read(os2);
  EXPECT_EQ(d.params.BMP_Version, ioBMP_BMOS2V1);
  EXPECT_EQ(d.params.ColorMapCount, 2);
  EXPECT_EQ(d.params.DpiX, gSystemDPIX);
  ASSERT_EQ(d.bm.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_TRUE(d.bm.GetBit(0, 0));
  EXPECT_FALSE(d.bm.GetBit(1, 0));
  EXPECT_TRUE(d.bm.GetBit(2, 0));
}

TEST(BmpRead, TopDownRowsAreReadTopFirst) {
  BmpSpec s;
  s.width = 1;
  s.height = -2;
  s.bits = 24;
  s.pixels = {255, 0, 0, 0, 0, 0, 255, 0};  // blue first, then red
  const Decoded d = Read(MakeBmp(s));
  EXPECT_EQ(d.params.Height, 2);
  EXPECT_EQ(d.bm.GetRGB(0, 0), kBlue);
  EXPECT_EQ(d.bm.GetRGB(0, 1), kRed);
}

TEST(BmpRead, MalformedFilesEndInTheMessageOrInAWhiteRemainder) {
  BmpSpec good;
  good.width = 3;
  good.height = 2;
  good.bits = 24;
  good.pixels = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 9, 9, 9, 9, 9, 9, 9, 9, 0, 0, 0};
  const std::vector<uint8_t> base = MakeBmp(good);
  const auto with = [&](auto change) {
    std::vector<uint8_t> v = base;
    change(v);
    return v;
  };
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } rejected[] = {
      {"not BM", with([](auto& v) { v[1] = 'X'; })},
      {"cut inside the header", std::vector<uint8_t>(base.begin(), base.begin() + 30)},
      {"header shorter than 16 bytes (and not the 12 of OS/2 1.x)", with([](auto& v) { Put32(v, 14, 15); })},
      {"zero width", with([](auto& v) { Put32(v, 18, 0); })},
      {"negative width", with([](auto& v) { Put32(v, 18, uint32_t(-3)); })},
      {"more than a gibibyte of pixels", with([](auto& v) { Put32(v, 18, 40000); Put32(v, 22, 40000); })},
      {"colour table of 257 entries", with([](auto& v) { Put32(v, 46, 257); })},
      {"top-down run-length data", with([](auto& v) { Put16(v, 28, 8); Put32(v, 30, 1); Put32(v, 22, uint32_t(-2)); })},
  };
  for (const auto& c : rejected) {
    TBitmap bm;
    TIOParamsVals params;
    TMemoryStream s(c.bytes);
    TProgressRec p;
    EXPECT_THROW(BMPReadStream(s, bm, 0, params, p), EInvalidGraphic) << c.what;
  }

  // Data cut short: the rows read are kept, the rest is white.
  Decoded d = Read(std::vector<uint8_t>(base.begin(), base.end() - 12), 0);
  EXPECT_EQ(d.bm.GetRGB(0, 1), kBlack);
  EXPECT_EQ(d.bm.GetRGB(0, 0), kWhite);
  // A pixel offset past the end: a white image.
  d = Read(with([](auto& v) { Put32(v, 10, 100000); }));
  EXPECT_EQ(d.bm.GetRGB(2, 1), kWhite);
  // A depth the reader does not know: no error, a white image of the size.
  d = Read(with([](auto& v) { Put16(v, 28, 7); }));
  EXPECT_EQ(d.bm.Width(), 3);
  EXPECT_EQ(d.bm.GetRGB(0, 1), kWhite);
  // Indices past a short colour table give black, not memory past it.
  BmpSpec shortTable;
  shortTable.width = 2;
  shortTable.height = 1;
  shortTable.palette = {kRed};
  shortTable.pixels = {0, 200, 0, 0};
  d = Read(MakeBmp(shortTable));
  EXPECT_EQ(d.bm.GetRGB(0, 0), kRed);
  EXPECT_EQ(d.bm.GetRGB(1, 0), kBlack);
}

TEST(BmpRle, EncoderRulesByteForByte) {
  const auto encode = [](std::vector<uint8_t> row, bool rle4) {
    std::vector<uint8_t> out;
    BMPEncodeRleRow(row.data(), int32_t(row.size()), rle4, out);
    return out;
  };
  using V = std::vector<uint8_t>;
  EXPECT_EQ(encode({5}, false), (V{1, 5, 0, 0}));
  EXPECT_EQ(encode({5, 6}, false), (V{1, 5, 1, 6, 0, 0}));
  EXPECT_EQ(encode({5, 6}, true), (V{2, 0x56, 0, 0}));
  EXPECT_EQ(encode({1, 2, 3}, false), (V{0, 3, 1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(encode({1, 2, 3}, true), (V{0, 3, 0x12, 0x30, 0, 0}));
  EXPECT_EQ(encode({1, 2, 3, 4, 5}, true), (V{0, 5, 0x12, 0x34, 0x50, 0, 0, 0}));
  EXPECT_EQ(encode({1, 2, 7, 7, 7, 3}, false), (V{1, 1, 1, 2, 3, 7, 1, 3, 0, 0}));
  EXPECT_EQ(encode({4, 4, 4}, true), (V{3, 0x44, 0, 0}));

  // 300 pixels without repeated neighbours: literal stretches of 255 and 45.
  V row(300);
  for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i % 2 ? i % 200 : 250 - i % 50);
  V out = encode(row, false);
  ASSERT_EQ(out.size(), 2 + 255 + 1 + 2 + 45 + 1 + 2);
  EXPECT_EQ(V(out.begin(), out.begin() + 2), (V{0, 255}));
  EXPECT_TRUE(std::equal(row.begin(), row.begin() + 255, out.begin() + 2));
  EXPECT_EQ(out[257], 0);  // pad after an odd literal
  EXPECT_EQ(V(out.begin() + 258, out.begin() + 260), (V{0, 45}));
  // A run of 300 equal pixels: 255, then 45.
  out = encode(V(300, 9), false);
  EXPECT_EQ(out, (V{255, 9, 45, 9, 0, 0}));
}

TEST(BmpWrite, HeaderFieldsOfA24BitFile) {
  TBitmap bm(5, 3, TPixelFormat::pf24bit);
  bm.SetRGB(4, 0, kRed);
  TIOParamsVals params;
  params.DpiX = 96;
  params.DpiY = 300;
  const auto v = Write(bm, params);
  EXPECT_EQ(Get32(v, 2), v.size());
  EXPECT_EQ(Get32(v, 10), 54u);
  EXPECT_EQ(Get32(v, 14), 40u);
  EXPECT_EQ(v[28], 24);
  EXPECT_EQ(Get32(v, 34), v.size() - 54);
  EXPECT_EQ(Get32(v, 38), 3780u);
  EXPECT_EQ(Get32(v, 42), 11811u);
  EXPECT_EQ(Get32(v, 46), 0u);
  EXPECT_EQ(Get32(v, 50), 16777216u);
  const Decoded d = Read(v);
  EXPECT_EQ(d.bm.GetRGB(4, 0), kRed);
  EXPECT_EQ(d.params.DpiY, 300);
}

TEST(BmpWrite, ImageMagickReadsWhatWeWrite) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("bmp");
  TBitmap colour(37, 11, TPixelFormat::pf24bit);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) colour.SetRGB(x, y, CreateRGB(uint8_t(x * 7), uint8_t(y * 23), uint8_t(x * y)));
  TBitmap mono(37, 11, TPixelFormat::pf1bit);
  for (int y = 0; y < 11; ++y)
    for (int x = 0; x < 37; ++x) mono.SetBit(x, y, (x * 3 + y) % 5 < 2);
  const struct {
    const char* name;
    TBitmap* bm;
    int bits, samples;
    TIOBMPVersion version;
    TIOBMPCompression compression;
  } cases[] = {
      {"24bit", &colour, 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"24bit_core", &colour, 8, 3, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
      {"24bit_64", &colour, 8, 3, ioBMP_BMOS2V2, ioBMP_UNCOMPRESSED},
      {"1bit", &mono, 1, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"1bit_core", &mono, 1, 1, ioBMP_BMOS2V1, ioBMP_UNCOMPRESSED},
      {"1bit_as_24", &mono, 8, 3, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"8bit", &colour, 8, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"8bit_rle", &colour, 8, 1, ioBMP_BM3, ioBMP_RLE},
      {"4bit", &colour, 4, 1, ioBMP_BM3, ioBMP_UNCOMPRESSED},
      {"4bit_rle", &colour, 4, 1, ioBMP_BM3, ioBMP_RLE},
      {"4bit_core", &colour, 4, 1, ioBMP_BMOS2V1, ioBMP_RLE},
  };
  for (const auto& c : cases) {
    TIOParamsVals params;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    params.BMP_Version = c.version;
    params.BMP_Compression = c.compression;
    std::vector<uint8_t> v;
    SKIP_IF_NOT_BUILT(v = Write(*c.bm, params));
    const std::string file = (dir / (std::string(c.name) + ".bmp")).string();
    SaveBytes(file, v);
    const Decoded back = Read(v);
    // Palette depths hold the quantized colours; the others the pixels as they were.
    if (c.bits * c.samples >= 24 || c.bits == 1) {
      EXPECT_EQ(magick::Rgb(back.bm), magick::Rgb(*c.bm)) << c.name;
    }
    EXPECT_EQ(magick::Rgb(file), magick::Rgb(back.bm)) << c.name;
  }
}

TEST(BmpWrite, PaletteDepthsKeepTheirLastPixelAndFallBackTo24) {
  // A 4-bit RLE row of odd width keeps its last pixel.
  TBitmap bm(7, 2, TPixelFormat::pf24bit);
  bm.Fill(kBlue);
  bm.SetRGB(6, 0, kRed);
  bm.SetRGB(6, 1, kGreen);
  TIOParamsVals params;
  params.BitsPerSample = 4;
  params.SamplesPerPixel = 1;
  params.BMP_Compression = ioBMP_RLE;
  std::vector<uint8_t> v;
  SKIP_IF_NOT_BUILT(v = Write(bm, params));
  Decoded d = Read(v);
  EXPECT_EQ(d.params.BMP_Compression, ioBMP_RLE);
  // The quantizer approximates the colours; the RLE file must decode as the
  // uncompressed one of the same palette does, last pixel included.
  params.BMP_Compression = ioBMP_UNCOMPRESSED;
  const Decoded plain = Read(Write(bm, params));
  EXPECT_EQ(magick::Rgb(d.bm), magick::Rgb(plain.bm));
  EXPECT_NE(d.bm.GetRGB(6, 0), d.bm.GetRGB(5, 0));
  EXPECT_NE(d.bm.GetRGB(6, 1), d.bm.GetRGB(6, 0));

  // One bit asked of three colours: a 24-bit file with a consistent header.
  params.BitsPerSample = 1;
  params.BMP_Compression = ioBMP_UNCOMPRESSED;
  SKIP_IF_NOT_BUILT(v = Write(bm, params));
  EXPECT_EQ(v[28], 24);
  EXPECT_EQ(Get32(v, 46), 0u);
  EXPECT_EQ(Get32(v, 10), 54u);
  d = Read(v);
  EXPECT_EQ(magick::Rgb(d.bm), magick::Rgb(bm));
}
