// The JPEG glue: files written here as libjpeg-turbo's tools and ImageMagick
// see them, files they write as we decode them, and the failures.
#include <gtest/gtest.h>

#include <jpeglib.h>
#include <jerror.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "imageio/Imageboxio.h"
#include "imageio/Jpegfilt.h"

namespace {

std::string Run(const std::string& cmd) { return testsupport::RunShell(cmd); }

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TBitmap Photo(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetRGB(x, y, CreateRGB(uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x ^ y) * 4)));
  return b;
}

std::vector<uint8_t> Encode(TBitmap& bmp, TIOParamsVals& p) {
  TMemoryStream s;
  TProgressRec prog;
  WriteJPegStream(s, bmp, p, prog);
  return s.Data();
}

// djpeg's pixels of a file as RGB triples (a greyscale file gives its
// level three times).
std::vector<uint8_t> DjpegPixels(const std::string& file, int& w, int& h) {
  const std::string ppm = Run("djpeg -pnm " + file);
  std::istringstream in(ppm);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  const size_t n = size_t(w) * size_t(h);
  std::vector<uint8_t> raw(n * (magic == "P6" ? 3 : 1));
  in.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
  if (magic == "P6") return raw;
  std::vector<uint8_t> rgb;
  for (uint8_t g : raw) rgb.insert(rgb.end(), {g, g, g});
  return rgb;
}

std::vector<uint8_t> BitmapRGB(const TBitmap& b) {
  std::vector<uint8_t> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) {
      const TRGB c = b.Pixel(x, y);
      v.insert(v.end(), {c.r, c.g, c.b});
    }
  return v;
}

TEST(JpegRead, DecodesAsDjpegDoes) {
  const auto dir = testsupport::TempDir("jpeg");
  struct Case {
    const char* name;
    const char* options;
    TIOJPEGColorspace space;
    bool progressive;
  };
  const Case cases[] = {
      {"colour 4:2:0", "-sampling-factor 2x2 -quality 80", ioJPEG_RGB, false},
      {"colour 4:4:4, progressive", "-sampling-factor 1x1 -interlace JPEG", ioJPEG_RGB, true},
      {"greyscale", "-colorspace gray", ioJPEG_GRAYLEV, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = (dir / "in.jpg").string();
    ASSERT_EQ(std::system(("convert -size 83x61 plasma:fractal -seed 3 " + std::string(c.options) +
                           " -density 72 -units PixelsPerInch " + file).c_str()),
              0);
    TBitmap bmp;
    TIOParamsVals p;
    p.JPEG_ColorSpace = c.space == ioJPEG_RGB ? ioJPEG_GRAYLEV : ioJPEG_RGB;  // must be overwritten
    p.SetColorMap(std::vector<TRGB>(4).data(), 4);
    TProgressRec prog;
    std::vector<int> seen;
    prog.fOnProgress = [&](void*, int per) { seen.push_back(per); };
    TFileStream f(file, TFileMode::fmOpenRead);
    ReadJPegStream(f, bmp, p, prog);
    int w = 0, h = 0;
    const std::vector<uint8_t> want = DjpegPixels(file, w, h);
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(p.Width, w);
    EXPECT_EQ(p.Height, h);
    EXPECT_EQ(BitmapRGB(bmp), want);
    EXPECT_EQ(p.JPEG_ColorSpace, c.space);
    EXPECT_EQ(p.JPEG_Progressive, c.progressive);
    EXPECT_EQ(p.BitsPerSample, 8);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    EXPECT_EQ(p.ColorMapCount, 0);
    EXPECT_EQ(p.DpiX, 72);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  }
}

TEST(JpegRead, DensityUnits) {
  TBitmap src = Photo(16, 16);
  TIOParamsVals w;
  const std::vector<uint8_t> base = Encode(src, w);
  ASSERT_EQ(std::string(base.begin() + 6, base.begin() + 10), "JFIF");
  struct Case {
    uint8_t unit;
    uint16_t x, y;
    int dpiX, dpiY;
  };
  // Aspect only and dots per inch as they stand; dots per centimetre
  // times 2.54, truncated; any other unit leaves the old values.
  const Case cases[] = {{0, 1, 2, 1, 2}, {1, 300, 150, 300, 150}, {2, 118, 40, 299, 101}, {3, 50, 50, 7, 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.unit));
    std::vector<uint8_t> b = base;
    b[13] = c.unit;
    b[14] = uint8_t(c.x >> 8);
    b[15] = uint8_t(c.x);
    b[16] = uint8_t(c.y >> 8);
    b[17] = uint8_t(c.y);
    TMemoryStream s(b);
    TBitmap bmp;
    TIOParamsVals p;
    p.DpiX = 7;
    p.DpiY = 8;
    TProgressRec prog;
    ReadJPegStream(s, bmp, p, prog);
    EXPECT_EQ(p.DpiX, c.dpiX);
    EXPECT_EQ(p.DpiY, c.dpiY);
  }
}

std::string ExpectedError(int code) { return "Unrecognized JPeg - JPEG error #" + std::to_string(code); }

TEST(JpegRead, FailuresAndCutFiles) {
  TBitmap src = Photo(400, 300);
  TIOParamsVals w;
  const std::vector<uint8_t> good = Encode(src, w);
  w.JPEG_Progressive = true;
  const std::vector<uint8_t> progressive = Encode(src, w);
  // Into the Huffman tables of the second scan of the progressive file.
  auto find = [&](size_t from, uint8_t marker) {
    for (size_t i = from; i + 1 < progressive.size(); ++i)
      if (progressive[i] == 0xFF && progressive[i + 1] == marker) return i;
    return progressive.size();
  };
  const size_t laterTables = find(find(0, 0xDA), 0xC4) + 6;
  ASSERT_LT(laterTables, progressive.size());
  // A frame header claiming 60000 x 60000 pixels.
  std::vector<uint8_t> huge = good;
  for (size_t i = 0; i + 9 < huge.size(); ++i)
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = huge[i + 7] = 0xEA;
      huge[i + 6] = huge[i + 8] = 0x60;
      break;
    }
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string error;  // empty: decodes
  };
  const std::vector<Case> cases = {
      {"empty stream", {}, ExpectedError(JERR_INPUT_EMPTY)},
      {"not a JPEG", {'G', 'I', 'F', '8', '9', 'a', 0, 0}, ExpectedError(JERR_NO_SOI)},
      {"cut inside the header", std::vector<uint8_t>(good.begin(), good.begin() + 30), ExpectedError(JERR_NO_IMAGE)},
      {"cut inside the scan", std::vector<uint8_t>(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)), ""},
      {"cut before the end marker", std::vector<uint8_t>(progressive.begin(), progressive.end() - 2), ""},
      {"absurd size", huge, "Image too large (60000 x 60000)"},
      {"cut inside a later scan's tables", std::vector<uint8_t>(progressive.begin(), progressive.begin() + std::ptrdiff_t(laterTables)),
       ExpectedError(JERR_BAD_HUFF_TABLE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s(c.bytes);
    TBitmap bmp;
    TIOParamsVals p;
    TProgressRec prog;
    if (c.error.empty()) {
      try {
        ReadJPegStream(s, bmp, p, prog);
      } catch (const std::exception& e) {
        FAIL() << e.what();
      }
      EXPECT_EQ(bmp.Width(), 400);
      EXPECT_EQ(bmp.Height(), 300);
    } else {
      try {
        ReadJPegStream(s, bmp, p, prog);
        ADD_FAILURE() << "no error";
      } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.what(), c.error);
      }
    }
  }
}

// A stream whose reads fail after a while.
class TFailingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  size_t Read(void* buffer, size_t count) override {
    if (Position() > 100) throw EStreamError("Stream read error");
    return TMemoryStream::Read(buffer, std::min<size_t>(count, 64));
  }
};

TEST(JpegRead, MemoryStreamStopsJustPastTheImage) {
  TIOParamsVals w;
  TBitmap big = Photo(64, 48), small = Photo(32, 16);
  const std::vector<uint8_t> a = Encode(big, w);
  const std::vector<uint8_t> b = Encode(small, w);
  std::vector<uint8_t> both = a;
  both.insert(both.end(), b.begin(), b.end());
  TMemoryStream s(both);
  TBitmap bmp;
  TIOParamsVals p;
  TProgressRec prog;
  ReadJPegStream(s, bmp, p, prog);
  EXPECT_EQ(bmp.Width(), 64);
  EXPECT_EQ(s.Position(), int64_t(a.size()));
  ReadJPegStream(s, bmp, p, prog);
  EXPECT_EQ(bmp.Width(), 32);
  EXPECT_EQ(bmp.Height(), 16);
}

TEST(JpegRead, AStreamErrorComesOutAsItself) {
  TBitmap src = Photo(64, 48);
  TIOParamsVals w;
  TFailingStream s(Encode(src, w));
  TBitmap bmp;
  TIOParamsVals p;
  TProgressRec prog;
  EXPECT_THROW(ReadJPegStream(s, bmp, p, prog), EStreamError);
}

// What rdjpgcom and identify say of a file.
struct JpegFacts {
  int width = 0, height = 0, components = 0;
  bool progressive = false;
  std::string density;
};

JpegFacts Inspect(const std::string& file) {
  JpegFacts f;
  const std::string v = Run("rdjpgcom -verbose " + file);
  std::sscanf(v.c_str(), "JPEG image is %dw * %dh, %d color components", &f.width, &f.height, &f.components);
  f.progressive = v.find("JPEG process: Progressive") != std::string::npos;
  f.density = Run("identify -format '%x %y %U' " + file);
  return f;
}

TEST(JpegWrite, ToolsSeeSizeComponentsDensityAndProcess) {
  const auto dir = testsupport::TempDir("jpegw");
  struct Case {
    const char* name;
    bool oneBit;
    TIOJPEGColorspace space;
    bool progressive;
    int components;
  };
  const Case cases[] = {
      {"colour", false, ioJPEG_RGB, false, 3},
      {"colour, progressive", false, ioJPEG_RGB, true, 3},
      {"greyscale", false, ioJPEG_GRAYLEV, false, 1},
      {"1-bit source", true, ioJPEG_RGB, true, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bmp = Photo(101, 57);
    if (c.oneBit) {
      bmp.SetSize(101, 57, TPixelFormat::pf1bit);
      for (int y = 0; y < 57; ++y)
        for (int x = 0; x < 101; ++x) bmp.SetBit(x, y, ((x / 8) + (y / 8)) % 2 == 0);
    }
    TIOParamsVals p;
    p.DpiX = 300;
    p.DpiY = 200;
    p.JPEG_ColorSpace = c.space;
    p.JPEG_Progressive = c.progressive;
    p.JPEG_Quality = 100;
    const std::string file = (dir / "out.jpg").string();
    WriteFile(file, Encode(bmp, p));
    const JpegFacts f = Inspect(file);
    EXPECT_EQ(f.width, 101);
    EXPECT_EQ(f.height, 57);
    EXPECT_EQ(f.components, c.components);
    EXPECT_EQ(f.progressive, c.progressive);
    EXPECT_EQ(f.density, "300 200 PixelsPerInch");
    if (c.oneBit) {
      // Whole 8 x 8 blocks of black and white come back as they were.
      int w, h;
      const std::vector<uint8_t> px = DjpegPixels(file, w, h);
      for (int y = 0; y < 56; ++y)
        for (int x = 0; x < 96; ++x) {
          const uint8_t want = bmp.GetBit(x, y) ? 255 : 0;
          const size_t i = (size_t(y) * size_t(w) + size_t(x)) * 3;
          ASSERT_NEAR(px[i], want, 1);
          ASSERT_NEAR(px[i + 1], want, 1);
          ASSERT_NEAR(px[i + 2], want, 1);
        }
    }
  }
}

TEST(JpegWrite, GreyLevelsByTheThirtyFiftyNineElevenRule) {
  const auto dir = testsupport::TempDir("jpegg");
  const std::array<TRGB, 3> colours = {CreateRGB(255, 0, 0), CreateRGB(0, 255, 0), CreateRGB(10, 20, 250)};
  const std::array<int, 3> levels = {76, 150, 42};  // (30 r + 59 g + 11 b) div 100
  for (size_t i = 0; i < colours.size(); ++i) {
    TBitmap bmp(16, 16, TPixelFormat::pf24bit);
    bmp.Fill(colours[i]);
    TIOParamsVals p;
    p.JPEG_ColorSpace = ioJPEG_GRAYLEV;
    p.JPEG_Quality = 100;
    const std::string file = (dir / "g.jpg").string();
    WriteFile(file, Encode(bmp, p));
    int w, h;
    const std::vector<uint8_t> px = DjpegPixels(file, w, h);
    ASSERT_EQ(px.size(), 16u * 16u * 3u);
    EXPECT_EQ(px[0], levels[i]);
    EXPECT_EQ(px[px.size() - 1], levels[i]);
  }
}

TEST(JpegWrite, OptionsReachTheLibrary) {
  // Optimal Huffman tables give a smaller file; lower quality too.
  TBitmap bmp = Photo(200, 120);
  TIOParamsVals p;
  p.JPEG_Quality = 90;
  const size_t plain = Encode(bmp, p).size();
  p.JPEG_OptimalHuffman = true;
  const size_t optimal = Encode(bmp, p).size();
  EXPECT_LT(optimal, plain);
  p.JPEG_Quality = 20;
  EXPECT_LT(Encode(bmp, p).size(), optimal);
  p.JPEG_Smooth = 50;
  p.JPEG_DCTMethod = ioJPEG_FLOAT;
  TMemoryStream s(Encode(bmp, p));
  TBitmap back;
  TIOParamsVals r;
  r.JPEG_DCTMethod = ioJPEG_IFAST;
  TProgressRec prog;
  ReadJPegStream(s, back, r, prog);
  EXPECT_EQ(back.Width(), 200);
}

TEST(JpegWrite, AnEmptyImageIsTheLibrarysError) {
  TBitmap bmp(0, 0, TPixelFormat::pf24bit);
  TIOParamsVals p;
  TMemoryStream s;
  TProgressRec prog;
  try {
    WriteJPegStream(s, bmp, p, prog);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_EQ(e.what(), ExpectedError(JERR_EMPTY_IMAGE));
  }
}

TEST(JpegStream, SavedAndLoadedThroughTheImageComponentWithItsHeader) {
  TBitmap bmp = Photo(40, 30);
  TImageBoxIO io;
  io.SetAttachedBitmap(&bmp);
  io.Params().JPEG_Quality = 95;
  TMemoryStream s;
  io.SaveToStreamJpeg(s);
  io.SaveToStreamJpeg(s);
  ASSERT_EQ(std::string(s.Data().begin(), s.Data().begin() + 4), "JFIF");
  TBitmap back;
  io.SetAttachedBitmap(&back);
  s.Seek(0);
  io.LoadFromStreamJpeg(s);
  EXPECT_EQ(back.Width(), 40);
  const int64_t first = s.Position();
  io.LoadFromStreamJpeg(s);
  EXPECT_EQ(s.Position(), 2 * first) << "two blocks one after the other";
}

}  // namespace
