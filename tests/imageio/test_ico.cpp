#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/Imageboxio.h"

namespace {

struct Loaded {
  TPlainImageHost host;
  TImageBoxIO io;
  Loaded() { io.SetAttachedImageBox(&host); }
  TBitmap& bm() { return *host.GetFBitmap(); }
};

std::string Quote(const std::string& s) { return "'" + s + "'"; }

}  // namespace

TEST(IcoRead, EntriesAgreeWithImageMagick) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("ico");
  const std::string src = (dir / "src.ppm").string();
  magick::WritePpm(src, 32, 32);
  const std::string pal = (dir / "pal.ico").string(), sizes = (dir / "sizes.ico").string(),
                    cur = (dir / "arrow.cur").string();
  magick::Convert(Quote(src) + " -resize 16x16 -colors 16 -type palette " + Quote(pal));
  magick::Convert(Quote(src) + " -alpha off -define icon:auto-resize=32,16 " + Quote(sizes));
  magick::Convert(Quote(src) + " -resize 16x16 -alpha off " + Quote(cur));
  const std::string mono = (dir / "mono.ico").string();
  magick::Convert("-size 16x16 xc:white -fill red -draw 'rectangle 3,3 9,12' -type palette -colors 2 -alpha off " +
                  Quote(mono));
  const struct {
    const char* what;
    std::string file, oracle;
    int side;
    bool cursor;
  } cases[] = {
      {"16 colours", pal, pal, 16, false},
      {"1 bit", mono, mono, 16, false},
      {"the 32 entry of two", sizes, sizes + "[0]", 32, false},
      {"the 16 entry of two", sizes, sizes + "[1]", 16, false},
      {"a cursor", cur, cur, 16, true},
  };
  for (const auto& c : cases) {
    Loaded l;
    l.io.Params().ICO_Width = l.io.Params().ICO_Height = c.side;
    l.io.Params().CUR_Width = l.io.Params().CUR_Height = c.side;
    if (c.cursor) l.io.LoadFromFileCUR(c.file);
    else l.io.LoadFromFileICO(c.file);
    ASSERT_EQ(l.bm().Width(), c.side) << c.what;
    EXPECT_EQ(l.bm().PixelFormat(), TPixelFormat::pf24bit);
    EXPECT_EQ(l.io.Params().Width, c.side);
    EXPECT_EQ(l.io.Params().BitsPerSample, 8);
    EXPECT_EQ(l.io.Params().SamplesPerPixel, 3);
    EXPECT_EQ(l.io.Params().DpiX, gSystemDPIX);
    EXPECT_EQ(l.io.Params().FileName, c.file);
    EXPECT_EQ(magick::Rgb(l.bm()), magick::Rgb(c.oracle)) << c.what;
  }
}

TEST(IcoRead, TransparentPixelsKeepTheFreshBackground) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("ico");
  const std::string file = (dir / "hole.ico").string();
  // Red square with a fully transparent centre.
  magick::Convert("-size 16x16 xc:red -alpha set -region 8x8+4+4 -alpha transparent " + Quote(file));
  Loaded l;
  l.io.LoadFromFileICO(file);
  ASSERT_EQ(l.bm().Width(), 16);
  EXPECT_EQ(l.bm().GetRGB(0, 0), CreateRGB(255, 0, 0));
  EXPECT_EQ(l.bm().GetRGB(8, 8), CreateRGB(255, 255, 255));
}

TEST(IcoRead, OtherEntriesAndDamageAreUnrecognized) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("ico");
  const std::string png = (dir / "big.ico").string(), cut = (dir / "cut.ico").string();
  magick::Convert("-size 256x256 xc:blue " + Quote(png));  // 256 entries are stored as PNG
  magick::Convert("-size 16x16 xc:blue " + Quote(cut));
  std::vector<uint8_t> bytes = ReadWholeFile(cut);
  bytes.resize(bytes.size() / 2);
  TFileStream(cut, TFileMode::fmCreate).Write(bytes.data(), bytes.size());
  for (const std::string& f : {png, cut}) {
    Loaded l;
    l.io.Params().ICO_Width = l.io.Params().ICO_Height = 256;
    try {
      l.io.LoadFromFileICO(f);
      ADD_FAILURE() << f << ": nothing raised";
    } catch (const EInvalidGraphic& e) {
      EXPECT_STREQ(e.what(), "unrecognized ICO");
    }
  }
}
