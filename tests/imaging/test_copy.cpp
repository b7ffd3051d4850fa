#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "ImagingTestUtil.h"
#include "imaging/CopyRoutines.h"

using imgtest::SamePixels;

namespace {
int Bit(const std::vector<uint8_t>& v, int64_t i) { return (v[size_t(i >> 3)] >> (7 - (i & 7))) & 1; }

void PutU32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// A 40-byte header, then `extra` (colour table or masks), then `bits`.
std::vector<uint8_t> Dib(int32_t w, int32_t h, int bpp, uint32_t compression, const std::vector<uint8_t>& extra,
                         const std::vector<uint8_t>& bits, uint32_t clrUsed = 0) {
  std::vector<uint8_t> d(40, 0);
  PutU32(d, 0, 40);
  PutU32(d, 4, uint32_t(w));
  PutU32(d, 8, uint32_t(h));
  d[12] = 1;
  d[14] = uint8_t(bpp);
  PutU32(d, 16, compression);
  PutU32(d, 32, clrUsed);
  d.insert(d.end(), extra.begin(), extra.end());
  d.insert(d.end(), bits.begin(), bits.end());
  return d;
}
}  // namespace

TEST(CopyBits, EveryOffsetAndLengthKeepsTheBitsAround) {
  std::mt19937 rng(5);
  for (int dstOff = 0; dstOff < 16; ++dstOff)
    for (int srcOff = 0; srcOff < 16; ++srcOff)
      for (int count = 0; count <= 40; ++count) {
        // The source holds exactly the bytes the run covers.
        std::vector<uint8_t> src(size_t((srcOff + count + 7) / 8 + (count == 0)));
        std::vector<uint8_t> dst(8);
        for (auto& b : src) b = uint8_t(rng());
        for (auto& b : dst) b = uint8_t(rng());
        const std::vector<uint8_t> before = dst;
        _CopyBits(dst.data(), src.data(), dstOff, count, srcOff);
        for (int i = 0; i < 64; ++i) {
          const bool inRun = i >= dstOff && i < dstOff + count;
          ASSERT_EQ(Bit(dst, i), inRun ? Bit(src, srcOff + i - dstOff) : Bit(before, i))
              << "dst " << dstOff << " src " << srcOff << " count " << count << " bit " << i;
        }
      }
}

TEST(CopyBitmapRect, CopiesInclusiveRectanglesOfBothFormats) {
  for (bool mono : {true, false}) {
    const TBitmap src = mono ? imgtest::Random1Bit(37, 11, 2) : imgtest::Random24(37, 11, 2);
    struct Case { int32_t x1, y1, x2, y2, w, h, ox, oy; };
    const Case cases[] = {
        {3, 2, 20, 6, 18, 5, 3, 2},    {0, 0, 0, 0, 37, 11, 0, 0},  // 0 means the last column / row
        {9, 1, 0, 4, 28, 4, 9, 1},     {30, 5, 99, 99, 7, 6, 30, 5},  // clipped
    };
    for (const auto& c : cases) {
      TBitmap dst;
      _CopyBitmapRect(src, dst, c.x1, c.y1, c.x2, c.y2);
      ASSERT_EQ(dst.Width(), c.w);
      ASSERT_EQ(dst.Height(), c.h);
      EXPECT_EQ(dst.PixelFormat(), src.PixelFormat());
      for (int32_t y = 0; y < c.h; ++y)
        for (int32_t x = 0; x < c.w; ++x) ASSERT_EQ(dst.Pixel(x, y), src.Pixel(c.ox + x, c.oy + y));
    }
  }
}

TEST(CopyBitmap, CopiesFormatSizeAndBlockAndNegativeInvertsAll) {
  const TBitmap src = imgtest::Random1Bit(19, 4, 8);
  TBitmap dst(3, 3, TPixelFormat::pf24bit);
  _CopyBitmap(src, dst);
  EXPECT_EQ(dst.PixelFormat(), TPixelFormat::pf1bit);
  EXPECT_EQ(0, std::memcmp(dst.Bits(), src.Bits(), src.BitsSize()));
  _Negative1Bit(dst);
  for (size_t i = 0; i < dst.BitsSize(); ++i) ASSERT_EQ(dst.Bits()[i], uint8_t(~src.Bits()[i]));
}

TEST(DIB, BitmapToDibHasHeaderTableAndBottomUpRows) {
  const TBitmap mono = imgtest::Random1Bit(21, 6, 4);
  const auto dib = _CopyBitmaptoDIB(mono, 2, 1, 18, 4);
  ASSERT_EQ(dib.size(), 40u + 8u + 4u * 4u);
  EXPECT_EQ(dib[0], 40);
  EXPECT_EQ(dib[4], 17);  // width
  EXPECT_EQ(dib[8], 4);   // height, positive: bottom-up
  EXPECT_EQ(dib[12], 1);
  EXPECT_EQ(dib[14], 1);
  EXPECT_EQ(std::vector<uint8_t>(dib.begin() + 40, dib.begin() + 48),
            (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  for (bool m : {true, false}) {
    const TBitmap src = m ? mono : imgtest::Random24(21, 6, 4);
    TBitmap part, back;
    _CopyBitmapRect(src, part, 2, 1, 18, 4);
    const auto d = _CopyBitmaptoDIB(src, 2, 1, 18, 4);
    _CopyDIB2Bitmap(d.data(), d.size(), back);
    EXPECT_TRUE(SamePixels(back, part)) << m;
  }
}

TEST(DIB, ReadsEveryDepth) {
  const std::vector<uint8_t> pal = {0, 0, 255, 0, /* red */ 0, 255, 0, 0, /* green */ 255, 0, 0, 0 /* blue */};
  const TRGB red = CreateRGB(255, 0, 0), green = CreateRGB(0, 255, 0), blue = CreateRGB(0, 0, 255);
  const TRGB black{};
  // five bits moved to the top of the byte
  const TRGB r5 = CreateRGB(248, 0, 0), g5 = CreateRGB(0, 248, 0), b5 = CreateRGB(0, 0, 248);
  struct Case {
    const char* name;
    std::vector<uint8_t> dib;
    std::vector<TRGB> top, bottom;  // three pixels of each row
  };
  const Case cases[] = {
      {"4-bit", Dib(3, 2, 4, 0, pal, {0x01, 0x20, 0, 0, /* top */ 0x21, 0x00, 0, 0}, 3), {blue, green, red},
       {red, green, blue}},
      {"8-bit, index past the table", Dib(3, 2, 8, 0, pal, {1, 0, 2, 0, /* top */ 2, 9, 1, 0}, 3),
       {blue, black, green}, {green, red, blue}},
      {"16-bit 5-5-5", Dib(3, 2, 16, 0, {}, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0, 0, 0x1F, 0x00, 0x00, 0x7C, 0xE0, 0x03, 0, 0}),
       {b5, r5, g5}, {r5, g5, b5}},
      {"16-bit 5-6-5 masks", Dib(3, 2, 16, 3, {0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0},
                                 {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00, 0, 0, 0x1F, 0x00, 0x00, 0xF8, 0xE0, 0x07, 0, 0}),
       {CreateRGB(0, 0, 248), CreateRGB(248, 0, 0), CreateRGB(0, 252, 0)},
       {CreateRGB(248, 0, 0), CreateRGB(0, 252, 0), CreateRGB(0, 0, 248)}},
      {"24-bit", Dib(3, 2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, /* top */ 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0}),
       {blue, red, green}, {red, green, blue}},
      {"32-bit", Dib(3, 2, 32, 0, {}, {0, 0, 255, 9, 0, 255, 0, 9, 255, 0, 0, 9, /* top */ 255, 0, 0, 9, 0, 0, 255, 9, 0, 255, 0, 9}),
       {blue, red, green}, {red, green, blue}},
      {"24-bit top-down", Dib(3, -2, 24, 0, {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0, 0}),
       {red, green, blue}, {blue, red, green}},
  };
  for (const auto& c : cases) {
    TBitmap b;
    _CopyDIB2Bitmap(c.dib.data(), c.dib.size(), b);
    ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf24bit) << c.name;
    ASSERT_EQ(b.Width(), 3);
    ASSERT_EQ(b.Height(), 2);
    for (int32_t x = 0; x < 3; ++x) {
      EXPECT_EQ(b.GetRGB(x, 0), c.top[size_t(x)]) << c.name << " top " << x;
      EXPECT_EQ(b.GetRGB(x, 1), c.bottom[size_t(x)]) << c.name << " bottom " << x;
    }
  }
}

TEST(DIB, OneBitRowsKeepWhiteAsTheSetBit) {
  const std::vector<uint8_t> bits = {0xA5, 0x80, 0, 0};  // one row of 9 pixels
  const std::vector<uint8_t> blackWhite = {0, 0, 0, 0, 255, 255, 255, 0};
  const std::vector<uint8_t> whiteBlack = {255, 255, 255, 0, 0, 0, 0, 0};
  for (bool inverted : {false, true}) {
    const auto d = Dib(9, 1, 1, 0, inverted ? whiteBlack : blackWhite, bits);
    TBitmap b;
    _CopyDIB2Bitmap(d.data(), d.size(), b);
    ASSERT_EQ(b.PixelFormat(), TPixelFormat::pf1bit);
    for (int32_t x = 0; x < 9; ++x) {
      const bool set = (x < 8 ? (0xA5 >> (7 - x)) & 1 : 1) != 0;
      EXPECT_EQ(b.GetBit(x, 0), inverted ? !set : set) << x;
    }
  }
}

TEST(DIB, MalformedInputIsRefused) {
  const std::vector<uint8_t> row24(8, 0);
  auto truncated = Dib(2, 2, 24, 0, {}, row24);  // one row of two
  auto badDepth = Dib(2, 1, 7, 0, {}, row24);
  auto rle = Dib(2, 1, 8, 1, std::vector<uint8_t>(1024, 0), row24);
  auto noTable = Dib(2, 1, 8, 0, {}, {});
  auto huge = Dib(0x7FFFFFFF, 1, 24, 0, {}, row24);
  auto zero = Dib(0, 1, 24, 0, {}, row24);
  std::vector<uint8_t> shortHeader(20, 0);
  for (const auto* d : {&truncated, &badDepth, &rle, &noTable, &huge, &zero, &shortHeader}) {
    TBitmap b(1, 1, TPixelFormat::pf24bit);
    EXPECT_THROW(_CopyDIB2Bitmap(d->data(), d->size(), b), EInvalidGraphic);
    EXPECT_EQ(b.Width(), 1);  // untouched
  }
}
