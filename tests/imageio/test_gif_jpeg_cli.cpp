// pagorin-cli on GIF and JPEG files: info, dump against the peers' decoding,
// convert with the JPEG options and GIF pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "GifPeer.h"
#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/Giflzw.h"
#include "imageio/Stream.h"

namespace {

std::string Cli(const std::string& args) { return testsupport::RunCli(args).out; }

std::vector<uint8_t> CliBytes(const std::string& args) {
  const std::string out = Cli(args);
  return {out.begin(), out.end()};
}

void Save(const std::string& file, const std::vector<uint8_t>& bytes) {
  TFileStream f(file, TFileMode::fmCreate);
  f.WriteBuffer(bytes.data(), bytes.size());
}

TEST(GifCli, PagesOfAMultiImageFileAsImageMagickShowsThem) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("gifcli");
  const std::string file = (dir / "two.gif").string();
  gifpeer::File f;
  f.screenWidth = 50;
  f.screenHeight = 40;
  f.globalTable = {CreateRGB(255, 255, 255), CreateRGB(0, 0, 0)};  // white at index 0
  gifpeer::Image first;
  first.width = 50;
  first.height = 40;
  first.indices = gifpeer::MakeIndices(50, 40, 2, gifpeer::Pattern::Runs, 1);
  gifpeer::Image second;
  second.width = 50;
  second.height = 40;
  second.interlaced = true;
  second.localTable = gifpeer::MakeTable(16, 2);
  second.indices = gifpeer::MakeIndices(50, 40, 16, gifpeer::Pattern::Bands, 3);
  f.images = {first, second};
  Save(file, gifpeer::Write(f));

  const std::string info = Cli("info " + file + " --page 1");
  EXPECT_NE(info.find("\"format\": \"GIF\""), std::string::npos) << info;
  EXPECT_NE(info.find("\"bitsPerSample\": 4"), std::string::npos) << info;
  EXPECT_NE(info.find("\"gifImages\": 2"), std::string::npos) << info;
  EXPECT_NE(info.find("\"gifInterlaced\": true"), std::string::npos) << info;
  EXPECT_NE(Cli("info " + file).find("\"pixelFormat\": \"1bit\""), std::string::npos);
  for (int page : {0, 1}) {
    SCOPED_TRACE(page);
    const std::vector<uint8_t> ours = CliBytes("dump " + file + " --page " + std::to_string(page));
    const std::vector<uint8_t> theirs = magick::Rgb(file + "[" + std::to_string(page) + "]");
    EXPECT_EQ(ours, theirs) << magick::FirstDifference(ours, theirs, 50);
  }
}

TEST(GifCli, ConvertWritesGifsGiflibReads) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("gifcli2");
  const std::string ppm = (dir / "in.ppm").string(), bmp = (dir / "page.bmp").string();
  magick::WritePpm(ppm, 120, 90);
  magick::Convert(ppm + " -threshold 50% -type bilevel " + bmp);
  // The image data is what the chosen coder makes of the indices: LZW
  // unless the run-length coder is asked for.
  const struct {
    std::string extra;
    TGIFLZWCompFunc coder;
  } cases[] = {{"", GIFLZWCompress},
               {" --bpp 1", GIFLZWCompress},
               {" --gif-coder lzw", GIFLZWCompress},
               {" --gif-coder rle", GIFNONLZWCompress},
               {" --bpp 8 --gif-coder rle", GIFNONLZWCompress}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extra);
    const std::string gif = (dir / "out.gif").string();
    std::filesystem::remove(gif);
    Cli("convert " + bmp + " " + gif + c.extra);
    const std::vector<uint8_t> bytes = ReadWholeFile(gif);
    const gifpeer::Decoded d = gifpeer::Read(bytes);
    ASSERT_TRUE(d.ok) << d.error;
    EXPECT_EQ(magick::Rgb(gif), magick::Rgb(bmp));
    const gifpeer::Decoded::Frame& fr = d.frames[0];
    TMemoryStream coded;
    c.coder(coded, fr.width, fr.height, fr.interlaced, fr.indices.data(), gifpeer::TableBits(fr.table.size()));
    const std::vector<uint8_t>& data = coded.Data();
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), data.begin(), data.end()), bytes.end());
  }
}

TEST(JpegCli, ConvertOptionsAndDump) {
  SKIP_WITHOUT_MAGICK();
  const auto dir = testsupport::TempDir("jpegcli");
  const std::string ppm = (dir / "in.ppm").string(), bmp = (dir / "in.bmp").string();
  magick::WritePpm(ppm, 90, 70);
  magick::Convert(ppm + " " + bmp);
  // The document's save rules write JPEG progressive in any case.
  struct Case {
    std::string options;
    std::string components;
    bool progressive;
  };
  const Case cases[] = {{"--quality 90", "3 color components", true},
                        {"--quality 30 --progressive", "3 color components", true},
                        {"--grey --progressive", "1 color components", true}};
  std::vector<size_t> sizes;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    const std::string jpg = (dir / "out.jpg").string();
    Cli("convert " + bmp + " " + jpg + " " + c.options);
    const std::vector<uint8_t> v = magick::Run("rdjpgcom -verbose " + jpg);
    const std::string verbose(v.begin(), v.end());
    EXPECT_NE(verbose.find("90w * 70h, " + c.components), std::string::npos) << verbose;
    EXPECT_EQ(verbose.find("Progressive") != std::string::npos, c.progressive) << verbose;
    const std::string info = Cli("info " + jpg);
    EXPECT_NE(info.find(std::string("\"jpegProgressive\": ") + (c.progressive ? "true" : "false")), std::string::npos)
        << info;
    EXPECT_EQ(CliBytes("dump " + jpg), magick::Rgb(jpg));
    sizes.push_back(ReadWholeFile(jpg).size());
  }
  EXPECT_LT(sizes[1], sizes[0]) << "--quality reaches the writer";
}

}  // namespace
