// OS/2 2.x bitmaps whose information header stops early: the header may end
// after any of its fields from the depth on (16 to 64 bytes), and the fields
// it leaves out read as 0 (no compression, every table entry, no resolution).
#include <gtest/gtest.h>

#include <vector>

#include "imageio/Bmpfilt.h"
#include "imageio/Imageboxio.h"

namespace {

uint32_t Get32(const std::vector<uint8_t>& v, size_t at) {
  return v[at] | (v[at + 1] << 8) | (v[at + 2] << 16) | (uint32_t(v[at + 3]) << 24);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

// Our writer's 64-byte OS/2 2.x file with its header cut to `length` bytes.
std::vector<uint8_t> Shortened(const std::vector<uint8_t>& full, uint32_t length) {
  std::vector<uint8_t> v(full.begin(), full.begin() + 14 + length);
  v.insert(v.end(), full.begin() + 14 + 64, full.end());
  Put32(v, 2, uint32_t(v.size()));
  Put32(v, 10, Get32(full, 10) - (64 - length));
  Put32(v, 14, length);
  return v;
}

// A picture of `colours` colours.
TBitmap Picture(int w, int h, TPixelFormat f, int colours) {
  TBitmap b(w, h, f);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int c = (x * 5 + y * 3) % colours;
      if (f == TPixelFormat::pf1bit) b.SetBit(x, y, c == 0);
      else b.SetRGB(x, y, CreateRGB(uint8_t(c * 7), uint8_t(255 - c * 5), uint8_t(c * 97)));
    }
  return b;
}

}  // namespace

TEST(BmpOs2, ShortenedHeadersAreRead) {
  const struct {
    const char* name;
    TPixelFormat format;
    int bits, colours;
  } kinds[] = {{"1 bit", TPixelFormat::pf1bit, 1, 2}, {"4 bits", TPixelFormat::pf24bit, 4, 16},
               {"8 bits", TPixelFormat::pf24bit, 8, 35}, {"24 bits", TPixelFormat::pf24bit, 24, 35}};
  // Every length at which one of the header's fields ends.
  const uint32_t lengths[] = {16, 20, 24, 28, 32, 36, 40, 42, 44, 46, 48, 52, 56, 60, 64};
  for (const auto& k : kinds) {
    TBitmap src = Picture(7, 5, k.format, k.colours);
    TIOParamsVals wp;
    wp.BMP_Version = ioBMP_BMOS2V2;
    wp.BitsPerSample = k.bits == 24 ? 8 : k.bits;
    wp.SamplesPerPixel = k.bits == 24 ? 3 : 1;
    wp.DpiX = wp.DpiY = 200;
    TMemoryStream out;
    TProgressRec wprog;
    BMPWriteStream(out, src, wp, wprog);
    ASSERT_EQ(Get32(out.Data(), 14), 64u);
    // The whole header read as it was written: the pixels every shortened form must give.
    TBitmap whole;
    {
      TMemoryStream s(out.Data());
      TIOParamsVals p;
      TProgressRec prog;
      BMPReadStream(s, whole, 0, p, prog);
    }
    if (k.bits == 1 || k.bits == 24) {
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(whole.Pixel(x, y), src.Pixel(x, y)) << k.name;
    }
    for (const uint32_t length : lengths) {
      SCOPED_TRACE(std::string(k.name) + ", header of " + std::to_string(length) + " bytes");
      const std::vector<uint8_t> file = Shortened(out.Data(), length);
      TMemoryStream s(file);
      TBitmap bm;
      TIOParamsVals p;
      TProgressRec prog;
      try {
        BMPReadStream(s, bm, int64_t(file.size()), p, prog);
      } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        continue;
      }
      ASSERT_EQ(bm.Width(), 7);
      ASSERT_EQ(bm.Height(), 5);
      EXPECT_EQ(bm.PixelFormat(), k.format);
      for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) ASSERT_EQ(bm.Pixel(x, y), whole.Pixel(x, y)) << x << "," << y;
      // The resolution fields end at 28 and 32 bytes; without them the system's resolution stands.
      EXPECT_EQ(p.DpiX, length >= 28 ? 200 : gSystemDPIX);
      EXPECT_EQ(p.DpiY, length >= 32 ? 200 : gSystemDPIY);
      if (length < 40 || length == 64) {
        EXPECT_EQ(p.BMP_Version, ioBMP_BMOS2V2);
      }
    }
  }
}

TEST(BmpOs2, ShortHeaderFieldsReadAsZero) {
  // A 16-byte header whose palette and pixels follow at once: 2 x 1, 8 bits,
  // with a full 256-entry table (no colours-used field says otherwise).
  std::vector<uint8_t> v = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0};
  for (int i = 0; i < 256; ++i) v.insert(v.end(), {uint8_t(i), uint8_t(255 - i), 7, 0});
  Put32(v, 10, uint32_t(v.size()));
  v.insert(v.end(), {3, 250, 0, 0});
  Put32(v, 2, uint32_t(v.size()));
  TMemoryStream s(v);
  TBitmap bm;
  TIOParamsVals p;
  TProgressRec prog;
  BMPReadStream(s, bm, 0, p, prog);
  EXPECT_EQ(p.ColorMapCount, 256);
  EXPECT_EQ(p.BMP_Compression, ioBMP_UNCOMPRESSED);
  EXPECT_EQ(bm.GetRGB(0, 0), CreateRGB(7, 252, 3));
  EXPECT_EQ(bm.GetRGB(1, 0), CreateRGB(7, 5, 250));
  // A header of 15 bytes or fewer (other than OS/2 1.x's 12) describes no image.
  for (const uint32_t bad : {0u, 4u, 11u, 13u, 15u}) {
    std::vector<uint8_t> w = v;
    Put32(w, 14, bad);
    TMemoryStream ws(w);
    EXPECT_THROW(BMPReadStream(ws, bm, 0, p, prog), EInvalidGraphic) << bad;
  }
}
