// Writing GIF files, and editing multi-image files: giflib reads every file
// written here and gives back our indices.
#include <gtest/gtest.h>

#include <random>

#include "GifPeer.h"
#include "TestSupport.h"
#include "imageio/GifImageData.h"
#include "imageio/Giffilter.h"
#include "imageio/Giflzw.h"
#include "imageio/Imageboxio.h"

namespace {

TIOParamsVals GifParams(int bitsPerSample) {
  TIOParamsVals p;
  p.GIF_LZWDecompress = GIFLZWDecompress;
  p.GIF_LZWCompress = GIFNONLZWCompress;
  p.BitsPerSample = bitsPerSample;
  return p;
}

// A scanned-page stand-in: runs of black and white of random lengths.
TBitmap Page1bit(int w, int h, uint32_t seed) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  std::mt19937 rng(seed);
  bool white = true;
  int left = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (left-- <= 0) {
        white = !white;
        left = int(rng() % (white ? 200 : 12));
      }
      b.SetBit(x, y, white);
    }
  return b;
}

// Colours from a few smooth ramps and some noise.
TBitmap Photo24(int w, int h, uint32_t seed) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.SetRGB(x, y, CreateRGB(uint8_t(x * 255 / std::max(w - 1, 1)), uint8_t(y * 255 / std::max(h - 1, 1)),
                               uint8_t((x + y) * 2 + rng() % 16)));
  return b;
}

TBitmap Colours24(int w, int h, std::vector<TRGB> colours) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetRGB(x, y, colours[size_t((x / 3 + y / 2) % colours.size())]);
  return b;
}

std::vector<uint8_t> WriteToMemory(TBitmap& bmp, TIOParamsVals& p) {
  TMemoryStream s;
  TProgressRec prog;
  WriteGifStream(s, bmp, p, prog);
  return s.Data();
}

struct WriteCase {
  std::string name;
  TBitmap bitmap;
  int bitsPerSample;
  bool interlaced;
  int depth;  // expected table depth
};

TEST(GifWrite, GiflibReadsEveryFileWithOurIndices) {
  const TRGB red = CreateRGB(200, 0, 0), blue = CreateRGB(0, 0, 180), green = CreateRGB(0, 160, 0);
  std::vector<WriteCase> cases;
  cases.push_back({"1-bit page", Page1bit(613, 211, 1), 1, false, 1});
  cases.push_back({"1-bit page, interlaced", Page1bit(300, 157, 2), 1, true, 1});
  cases.push_back({"1 x 1, 1-bit", Page1bit(1, 1, 3), 1, false, 1});
  cases.push_back({"4096 x 1, 1-bit", Page1bit(4096, 1, 4), 1, false, 1});
  cases.push_back({"24-bit of two colours asked for 1 bit", Colours24(90, 40, {red, blue}), 1, false, 1});
  cases.push_back({"24-bit of three colours asked for 1 bit", Colours24(90, 40, {red, blue, green}), 1, false, 8});
  cases.push_back({"24-bit photo, 8 bits", Photo24(257, 131, 5), 8, false, 8});
  cases.push_back({"24-bit photo, 8 bits, interlaced", Photo24(120, 77, 6), 8, true, 8});
  cases.push_back({"24-bit photo, 4 bits", Photo24(100, 60, 7), 4, false, 4});
  cases.push_back({"4096 x 1, 24-bit", Photo24(4096, 1, 8), 8, false, 8});
  cases.push_back({"1 x 1, 24-bit", Photo24(1, 1, 9), 8, false, 8});
  cases.push_back({"1-bit written with 8 bits", Page1bit(64, 64, 10), 8, false, 8});
  cases.push_back({"depth above 8 clamped", Photo24(50, 50, 11), 16, false, 8});
  for (WriteCase& c : cases) {
    SCOPED_TRACE(c.name);
    TIOParamsVals p = GifParams(c.bitsPerSample);
    p.GIF_Interlaced = c.interlaced;
    const std::vector<uint8_t> bytes = WriteToMemory(c.bitmap, p);
    const gifpeer::Decoded peer = gifpeer::Read(bytes);
    ASSERT_TRUE(peer.ok) << peer.error;
    ASSERT_EQ(peer.imageCount, 1);
    const auto& fr = peer.frames[0];
    EXPECT_EQ(fr.width, c.bitmap.Width());
    EXPECT_EQ(fr.height, c.bitmap.Height());
    EXPECT_EQ(fr.interlaced, c.interlaced);
    ASSERT_EQ(fr.table.size(), size_t(1) << c.depth);
    EXPECT_EQ(bytes[10], uint8_t(0x80 | (c.depth - 1) << 4 | (c.depth - 1)));
    EXPECT_EQ(fr.indices, PrepareGifImage(c.bitmap, p, TProgressRec()).indices);
    ASSERT_TRUE(fr.hasControl);
    EXPECT_EQ(fr.control.DisposalMode, DISPOSE_BACKGROUND);
    EXPECT_EQ(fr.control.TransparentColor, NO_TRANSPARENT_COLOR);

    // Read back here: a 1-bit source comes back bit for bit; a colour one
    // as the table colours giflib sees.
    TBitmap back;
    TProgressRec prog;
    TMemoryStream s(bytes);
    TIOParamsVals r = GifParams(8);
    EXPECT_EQ(ReadGifStream(s, back, r, prog), 1);
    for (int y = 0; y < fr.height; ++y)
      for (int x = 0; x < fr.width; ++x) {
        const TRGB want = c.depth == 1 ? c.bitmap.Pixel(x, y) : fr.table[fr.indices[size_t(y) * fr.width + x]];
        if (c.depth == 1 && c.bitmap.PixelFormat() == TPixelFormat::pf24bit)
          ASSERT_EQ(back.Pixel(x, y), (c.bitmap.GetRGB(x, y) == red ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0)));
        else
          ASSERT_EQ(back.Pixel(x, y), want) << x << "," << y;
      }
  }
}

TEST(GifWrite, OneBitHeaderTableAndControlExtension) {
  TBitmap bmp = Page1bit(16, 4, 12);
  TIOParamsVals p = GifParams(1);
  p.GIF_FlagTranspColor = true;
  p.GIF_TranspColor = CreateRGB(250, 250, 250);
  p.GIF_Background = CreateRGB(10, 10, 10);
  p.GIF_DelayTime = 300;
  p.GIF_XPos = 5;
  p.GIF_YPos = 7;
  const std::vector<uint8_t> b = WriteToMemory(bmp, p);
  const std::vector<uint8_t> head(b.begin(), b.begin() + 38);
  const std::vector<uint8_t> expected = {
      'G', 'I', 'F', '8', '9', 'a', 16, 0, 4, 0, 0x80, 0, 0,  // screen, background black
      0, 0, 0, 255, 255, 255,                                   // black, white
      0x21, 0xF9, 4, 9, 44, 1, 1, 0,                            // transparent white, disposal 2, 3 s
      0x2C, 5, 0, 7, 0, 16, 0, 4, 0, 0,                         // descriptor, no local table
      2};                                                       // code size
  EXPECT_EQ(head, expected);
  EXPECT_EQ(b.back(), 0x3B);
}

TEST(GifWrite, MissingCoderWritesNothing) {
  TBitmap bmp = Page1bit(8, 8, 13);
  TIOParamsVals p = GifParams(1);
  p.GIF_LZWCompress = nullptr;
  TMemoryStream s;
  TProgressRec prog;
  try {
    WriteGifStream(s, bmp, p, prog);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "LZW compressor not found");
  }
  EXPECT_EQ(s.Size(), 0);
}

TEST(GifWrite, ReportsProgressInFourSteps) {
  TBitmap bmp = Page1bit(8, 8, 14);
  TIOParamsVals p = GifParams(1);
  std::vector<int> seen;
  TProgressRec prog;
  prog.fOnProgress = [&](void*, int per) { seen.push_back(per); };
  TMemoryStream s;
  WriteGifStream(s, bmp, p, prog);
  EXPECT_EQ(seen, (std::vector<int>{0, 30, 70, 100}));
}

// ---- editing multi-image files ----

std::vector<uint8_t> Indices1bit(const TBitmap& b) {
  std::vector<uint8_t> v;
  for (int y = 0; y < b.Height(); ++y)
    for (int x = 0; x < b.Width(); ++x) v.push_back(b.GetBit(x, y) ? 1 : 0);
  return v;
}

class GifEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = testsupport::TempDir("gifedit");
    file_ = (dir_ / "anim.gif").string();
    for (int i = 0; i < 3; ++i) pages_.push_back(Page1bit(20 + i, 10 + i, 20 + uint32_t(i)));
    TIOParamsVals p = GifParams(1);
    TProgressRec prog;
    WriteGif(file_, pages_[0], p, prog);
    for (int i = 1; i < 3; ++i) {
      p.GIF_ImageIndex = i;
      EXPECT_EQ(_InsertGifIm(file_, pages_[size_t(i)], p, prog), i + 1);
    }
  }
  // The frames giflib sees, as indices.
  std::vector<std::vector<uint8_t>> Frames() {
    const gifpeer::Decoded d = gifpeer::Read(ReadWholeFile(file_));
    EXPECT_TRUE(d.ok) << d.error;
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : d.frames) out.push_back(f.indices);
    return out;
  }
  std::filesystem::path dir_;
  std::string file_;
  std::vector<TBitmap> pages_;
};

TEST_F(GifEdit, InsertPutsTheImageAtItsIndex) {
  EXPECT_EQ(Frames(), (std::vector<std::vector<uint8_t>>{Indices1bit(pages_[0]), Indices1bit(pages_[1]),
                                                         Indices1bit(pages_[2])}));
  TBitmap extra = Page1bit(7, 5, 30);
  TIOParamsVals p = GifParams(1);
  TProgressRec prog;
  for (int at : {0, 2, 5}) {
    p.GIF_ImageIndex = at;
    _InsertGifIm(file_, extra, p, prog);
  }
  // Inserted at 0, then at 2 (of four), then past the end (appended).
  const auto frames = Frames();
  const std::vector<std::vector<uint8_t>> want = {Indices1bit(extra),     Indices1bit(pages_[0]), Indices1bit(extra),
                                                  Indices1bit(pages_[1]), Indices1bit(pages_[2]), Indices1bit(extra)};
  EXPECT_EQ(frames, want);
  const gifpeer::Decoded d = gifpeer::Read(ReadWholeFile(file_));
  for (const auto& f : d.frames) EXPECT_TRUE(f.hasControl);
}

TEST_F(GifEdit, DeleteAndCount) {
  EXPECT_EQ(_DeleteGifIm(file_, -1, false), 3);
  EXPECT_EQ(_DeleteGifIm(file_, 1, false), 2);
  EXPECT_EQ(gifpeer::Read(ReadWholeFile(file_)).imageCount, 3) << "without the save flag the file stays";
  EXPECT_EQ(_DeleteGifIm(file_, 1, true), 2);
  EXPECT_EQ(Frames(), (std::vector<std::vector<uint8_t>>{Indices1bit(pages_[0]), Indices1bit(pages_[2])}));
  const gifpeer::Decoded d = gifpeer::Read(ReadWholeFile(file_));
  for (const auto& f : d.frames) EXPECT_TRUE(f.hasControl) << "the deleted image's control went with it";
  EXPECT_EQ(EnumGifIm(file_), 2);
  EXPECT_EQ(DeleteGifIm(file_, 7), 2);
}

TEST_F(GifEdit, AnimationMarker) {
  EXPECT_FALSE(_CheckGifAnimate(file_));
  _GifMakeAnimate(file_, 0, 40, 30);
  EXPECT_TRUE(_CheckGifAnimate(file_));
  _GifMakeAnimate(file_, 5, 41, 31);  // replaces the marker, does not add one
  const std::vector<uint8_t> bytes = ReadWholeFile(file_);
  const gifpeer::Decoded d = gifpeer::Read(bytes);
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.imageCount, 3);
  EXPECT_EQ(d.screenWidth, 41);
  EXPECT_EQ(d.screenHeight, 31);
  EXPECT_TRUE(d.frames[0].netscapeFirst);
  size_t markers = 0;
  for (size_t i = 0; i + 11 <= bytes.size(); ++i) markers += std::memcmp(&bytes[i], "NETSCAPE2.0", 11) == 0;
  EXPECT_EQ(markers, 1u);
  const size_t loop = 13 + 6 + 16;
  EXPECT_EQ(bytes[loop], 5);
  EXPECT_TRUE(CheckAniGif(file_));
}

TEST(GifAnimate, CommentFirstIsNotAnAnimation) {
  const auto dir = testsupport::TempDir("gifanim");
  const std::string file = (dir / "c.gif").string();
  // Header, 2-entry table, a comment, then the marker, then one image.
  std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
  for (uint8_t c : std::initializer_list<uint8_t>{0x21, 0xFE, 2, 'h', 'i', 0}) b.push_back(c);
  for (uint8_t c : std::initializer_list<uint8_t>{0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0}) b.push_back(c);
  for (uint8_t c : std::initializer_list<uint8_t>{0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B}) b.push_back(c);
  {
    TFileStream f(file, TFileMode::fmCreate);
    f.WriteBuffer(b.data(), b.size());
  }
  EXPECT_FALSE(_CheckGifAnimate(file));
  EXPECT_TRUE(gifpeer::Read(b).ok);
}

TEST(GifInsert, ThroughTheImageComponent) {
  const auto dir = testsupport::TempDir("gifio");
  const std::string file = (dir / "i.gif").string();
  TBitmap bmp = Page1bit(30, 20, 40);
  TImageBoxIO io;
  io.SetAttachedBitmap(&bmp);
  io.Params().GIF_LZWCompress = GIFNONLZWCompress;
  io.Params().GIF_LZWDecompress = GIFLZWDecompress;
  io.Params().BitsPerSample = 1;
  io.SaveToFileGif(file);
  TBitmap wide = Page1bit(50, 10, 41);
  io.SetAttachedBitmap(&wide);
  io.Params().GIF_ImageIndex = 1;
  io.Params().GIF_XPos = 4;
  EXPECT_EQ(io.InsertToFileGif(file), 2);
  const gifpeer::Decoded d = gifpeer::Read(ReadWholeFile(file));
  ASSERT_TRUE(d.ok) << d.error;
  EXPECT_EQ(d.imageCount, 2);
  EXPECT_EQ(d.screenWidth, 54);
  EXPECT_EQ(d.screenHeight, 10) << "grown for the inserted image only";
  EXPECT_TRUE(CheckAniGif(file));
  EXPECT_EQ(d.frames[1].left, 4);
  EXPECT_EQ(d.frames[1].indices, Indices1bit(wide));
}

}  // namespace
