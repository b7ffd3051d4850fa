// Four-channel JPEG files (CMYK, and YCCK that libjpeg turns into CMYK), as
// print workflows and some scanners write them, decode to RGB: each channel
// is (1 - ink) * (1 - black). Files with an Adobe marker hold inverted samples.
#include <gtest/gtest.h>

#include <jpeglib.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/Imageboxio.h"
#include "imageio/Jpegfilt.h"

namespace {

using TInk = std::array<uint8_t, 4>;  // c, m, y, k: 0 no ink, 255 full ink

// Patches of 16 x 16 pixels, one ink mix each, so the 8 x 8 blocks are flat
// and quality 100 keeps the samples within a step or two.
const std::vector<TInk> kInks = {
    {0, 0, 0, 0},       {255, 0, 0, 0},    {0, 255, 0, 0},   {0, 0, 255, 0},  {0, 0, 0, 255},
    {40, 120, 200, 30}, {200, 10, 90, 100}, {128, 128, 128, 0}, {0, 0, 0, 128}, {250, 250, 250, 250},
};
constexpr int kPatch = 16;

struct TMemDest {
  jpeg_destination_mgr pub;
  std::vector<uint8_t>* out;
  uint8_t buf[4096];
};

std::vector<uint8_t> WriteWithLibjpeg(J_COLOR_SPACE space, bool adobeMarker) {
  std::vector<uint8_t> out;
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  TMemDest d;
  d.out = &out;
  d.pub.init_destination = [](j_compress_ptr ci) {
    auto* m = reinterpret_cast<TMemDest*>(ci->dest);
    m->pub.next_output_byte = m->buf;
    m->pub.free_in_buffer = sizeof m->buf;
  };
  d.pub.empty_output_buffer = [](j_compress_ptr ci) -> boolean {
    auto* m = reinterpret_cast<TMemDest*>(ci->dest);
    m->out->insert(m->out->end(), m->buf, m->buf + sizeof m->buf);
    m->pub.next_output_byte = m->buf;
    m->pub.free_in_buffer = sizeof m->buf;
    return TRUE;
  };
  d.pub.term_destination = [](j_compress_ptr ci) {
    auto* m = reinterpret_cast<TMemDest*>(ci->dest);
    m->out->insert(m->out->end(), m->buf, m->buf + (sizeof m->buf - m->pub.free_in_buffer));
  };
  c.dest = &d.pub;
  c.image_width = JDIMENSION(kPatch * kInks.size());
  c.image_height = kPatch;
  c.input_components = 4;
  c.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&c);
  jpeg_set_colorspace(&c, space);
  c.write_Adobe_marker = adobeMarker ? TRUE : FALSE;
  jpeg_set_quality(&c, 100, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(size_t(c.image_width) * 4);
  for (size_t i = 0; i < kInks.size(); ++i)
    for (int x = 0; x < kPatch; ++x)
      for (int ch = 0; ch < 4; ++ch)
        row[(i * kPatch + size_t(x)) * 4 + size_t(ch)] = adobeMarker ? uint8_t(255 - kInks[i][size_t(ch)]) : kInks[i][size_t(ch)];
  for (int y = 0; y < kPatch; ++y) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  return out;
}

TBitmap Read(const std::vector<uint8_t>& bytes, TIOParamsVals& p) {
  TMemoryStream s(bytes);
  TBitmap bmp;
  TProgressRec prog;
  p.JPEG_ColorSpace = ioJPEG_GRAYLEV;  // a leftover of an earlier file must not stay
  ReadJPegStream(s, bmp, p, prog);
  return bmp;
}

}  // namespace

TEST(JpegCmyk, LibjpegFilesDecodeToTheInkColours) {
  const struct {
    const char* name;
    J_COLOR_SPACE space;
    bool adobe;
  } cases[] = {
      {"CMYK, Adobe marker (inverted samples)", JCS_CMYK, true},
      {"CMYK, no marker (plain samples)", JCS_CMYK, false},
      {"YCCK, Adobe marker", JCS_YCCK, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TIOParamsVals p;
    TBitmap bmp;
    try {
      bmp = Read(WriteWithLibjpeg(c.space, c.adobe), p);
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    ASSERT_EQ(bmp.Width(), int(kPatch * kInks.size()));
    ASSERT_EQ(bmp.Height(), kPatch);
    EXPECT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(p.JPEG_ColorSpace, ioJPEG_RGB);
    EXPECT_EQ(p.SamplesPerPixel, 3);
    for (size_t i = 0; i < kInks.size(); ++i) {
      const TInk& ink = kInks[i];
      const auto expect = [&](int ch) { return (255 - ink[size_t(ch)]) * (255 - ink[3]) / 255.0; };
      const TRGB got = bmp.Pixel(int(i) * kPatch + kPatch / 2, kPatch / 2);
      EXPECT_NEAR(got.r, expect(0), 3) << "patch " << i;
      EXPECT_NEAR(got.g, expect(1), 3) << "patch " << i;
      EXPECT_NEAR(got.b, expect(2), 3) << "patch " << i;
    }
  }
}

TEST(JpegCmyk, ImageMagickFilesDecodeAsImageMagickDecodesThem) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("jpeg-cmyk");
  const auto src = dir / "src.ppm";
  magick::WritePpm(src.string(), 61, 37);
  // ImageMagick writes its CMYK files as Adobe-marked YCCK (inverted).
  const struct {
    const char* name;
    const char* args;
  } cases[] = {
      {"ycck.jpg", "-colorspace CMYK -quality 90"},
      {"ycck-progressive.jpg", "-colorspace CMYK -interlace JPEG"},
      {"ycck-420.jpg", "-colorspace CMYK -sampling-factor 2x2,1x1,1x1,2x2"},
      {"ycck-grey-page.jpg", "-colorspace Gray -colorspace CMYK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / c.name;
    magick::Convert("'" + src.string() + "' " + c.args + " '" + file.string() + "'");
    TBitmap bmp;
    TImageBoxIO io;
    io.SetAttachedBitmap(&bmp);
    try {
      io.LoadFromFile(file.string());
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    ASSERT_EQ(bmp.Width(), 61);
    ASSERT_EQ(bmp.Height(), 37);
    const std::vector<uint8_t> ours = magick::Rgb(bmp), theirs = magick::Rgb(file.string());
    ASSERT_EQ(ours.size(), theirs.size());
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(theirs[i])));
    EXPECT_LE(worst, 1);
  }
}
