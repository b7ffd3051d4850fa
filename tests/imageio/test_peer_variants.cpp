// Files as other programs write them: every variant ImageMagick, tiffcp,
// gifsicle, cjpeg and jpegtran write in the five formats, opened through
// LoadFromFile and compared with ImageMagick's decoding of the same file.
// Each row says what Pagorin makes of it: the same pixels (or the same under
// one of the reading rules named in docs/peer-files.md), or the format's
// refusal, by design.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"

namespace {

enum class TRule {
  kSame,         // pixel for pixel
  kWithinOne,    // 16-bit samples and colour maps keep their high byte; ImageMagick rounds
  kGreyTimes16,  // 4-bit grey level g is 16 g here, 17 g there
  kTopFive,      // 16-bit BMP channels are shifted left by three here, scaled there
  kTwoColours,   // a two-colour table becomes black and white, the lighter colour white
  kLoads,        // read by a rule of its own that ImageMagick does not share (see the notes)
  kRefused,      // the format's message
};

struct TVariant {
  const char* name;     // file name, its extension choosing the reader
  const char* command;  // shell command; {src}, {grey}, {mono}, {out} are replaced
  TRule rule;
  int page = 0;
};

std::string Replace(std::string s, const std::string& key, const std::string& value) {
  for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, key.size(), value);
  return s;
}

bool HaveTool(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string Message(const std::string& name) {
  const std::string ext = name.substr(name.rfind('.') + 1);
  if (ext == "bmp") return "unrecognized BMP";
  if (ext == "tif") return "unrecognized TIFF";
  if (ext == "gif") return "unrecognized GIF";
  if (ext == "pcx") return "unrecognized PCX";
  return "unrecognized JPEG";
}

// ImageMagick's RGB bytes as this reader's rule gives them.
std::vector<uint8_t> AsOurs(std::vector<uint8_t> theirs, TRule rule) {
  if (rule == TRule::kGreyTimes16)
    for (auto& b : theirs) b = uint8_t(b / 17 * 16);
  if (rule == TRule::kTopFive)
    for (auto& b : theirs) b = uint8_t(b & 0xF8);
  if (rule == TRule::kTwoColours) {
    std::vector<uint32_t> colours;
    for (size_t i = 0; i + 2 < theirs.size(); i += 3) {
      const uint32_t c = uint32_t(theirs[i]) << 16 | uint32_t(theirs[i + 1]) << 8 | theirs[i + 2];
      if (std::find(colours.begin(), colours.end(), c) == colours.end()) colours.push_back(c);
    }
    const auto grey = [](uint32_t c) { return ((c >> 16) * 30 + ((c >> 8) & 255) * 59 + (c & 255) * 11) / 100; };
    const uint32_t lighter = colours.size() == 2 && grey(colours[1]) > grey(colours[0]) ? colours[1] : colours[0];
    for (size_t i = 0; i + 2 < theirs.size(); i += 3) {
      const uint32_t c = uint32_t(theirs[i]) << 16 | uint32_t(theirs[i + 1]) << 8 | theirs[i + 2];
      theirs[i] = theirs[i + 1] = theirs[i + 2] = c == lighter ? 255 : 0;
    }
  }
  return theirs;
}

void Check(const std::vector<TVariant>& variants, const char* tool) {
  SKIP_WITHOUT_MAGICK();
  if (tool && !HaveTool(tool)) GTEST_SKIP() << tool << " absent";
  const auto dir = testsupport::TempDir("peers");
  const std::string src = (dir / "src.ppm").string(), grey = (dir / "grey.pgm").string(),
                    mono = (dir / "mono.pbm").string();
  magick::WritePpm(src, 37, 23);
  magick::Convert("'" + src + "' -colorspace gray -depth 8 '" + grey + "'");
  magick::Convert("'" + src + "' -monochrome '" + mono + "'");
  for (const TVariant& v : variants) {
    SCOPED_TRACE(v.name);
    const std::string out = (dir / v.name).string();
    std::string cmd = Replace(Replace(Replace(Replace(v.command, "{src}", src), "{grey}", grey), "{mono}", mono), "{out}", out);
    magick::Run("cd '" + dir.string() + "' && " + cmd + " 2>/dev/null");
    TBitmap bmp;
    TImageBoxIO io;
    io.SetAttachedBitmap(&bmp);
    InstallLZWCoders(io.Params());
    io.Params().GIF_ImageIndex = v.page;
    io.Params().TIFF_ImageIndex = v.page;
    std::string error;
    try {
      io.LoadFromFile(out);
    } catch (const EInvalidGraphic& e) {
      error = e.what();
    }
    if (v.rule == TRule::kRefused) {
      EXPECT_TRUE(error.ends_with(Message(v.name))) << "got \"" << error << "\"";
      continue;
    }
    ASSERT_EQ(error, "");
    const std::vector<uint8_t> theirs =
        magick::Rgb(v.page ? out + "[" + std::to_string(v.page) + "]" : out), ours = magick::Rgb(bmp);
    ASSERT_EQ(ours.size(), theirs.size()) << bmp.Width() << " x " << bmp.Height();
    if (v.rule == TRule::kLoads) continue;
    const std::vector<uint8_t> expected = AsOurs(theirs, v.rule);
    int worst = 0;
    for (size_t i = 0; i < ours.size(); ++i) worst = std::max(worst, std::abs(int(ours[i]) - int(expected[i])));
    EXPECT_LE(worst, v.rule == TRule::kWithinOne ? 1 : 0)
        << "first difference at " << magick::FirstDifference(ours, expected, bmp.Width());
  }
}

}  // namespace

TEST(PeerVariants, BmpAsImageMagickWritesIt) {
  Check({
            {"os2-1.bmp", "convert {mono} -monochrome BMP2:{out}", TRule::kSame},
            {"os2-4.bmp", "convert {src} -colors 16 -type palette BMP2:{out}", TRule::kSame},
            {"os2-rle.bmp", "convert {src} -type palette -compress RLE BMP2:{out}", TRule::kSame},
            {"v5-1.bmp", "convert {mono} -monochrome BMP:{out}", TRule::kSame},
            {"v5-4.bmp", "convert {src} -colors 16 -type palette BMP:{out}", TRule::kSame},
            {"v5-rle8.bmp", "convert {src} -type palette -compress RLE BMP:{out}", TRule::kSame},
            {"v4-8.bmp", "convert {src} -type palette -define bmp:format=bmp4 BMP:{out}", TRule::kSame},
            {"v4-1.bmp", "convert {mono} -monochrome -define bmp:format=bmp4 BMP:{out}", TRule::kSame},
            {"v3-32.bmp", "convert {src} -type truecoloralpha -define bmp3:alpha=true BMP3:{out}", TRule::kSame},
            {"v5-32-alpha.bmp", "convert {src} -alpha on -channel A -fx 0.5 BMP:{out}", TRule::kSame},
            {"v3-grey.bmp", "convert {grey} -type grayscale BMP3:{out}", TRule::kSame},
            {"v3-2col.bmp", "convert {src} -colors 2 -type palette BMP3:{out}", TRule::kTwoColours},
            {"rgb555.bmp", "convert {src} -define bmp:subtype=RGB555 BMP:{out}", TRule::kTopFive},
            {"rgb565.bmp", "convert {src} -define bmp:subtype=RGB565 BMP:{out}", TRule::kLoads},
        },
        nullptr);
}

TEST(PeerVariants, TiffAsImageMagickWritesIt) {
  Check({
            {"bi-none.tif", "convert {mono} -type bilevel -compress None {out}", TRule::kSame},
            {"bi-packbits.tif", "convert {mono} -type bilevel -compress RLE -define tiff:rows-per-strip=7 {out}", TRule::kSame},
            {"bi-lzw.tif", "convert {mono} -type bilevel -compress LZW {out}", TRule::kSame},
            {"bi-fax.tif", "convert {mono} -type bilevel -compress Fax {out}", TRule::kSame},
            {"bi-g4.tif", "convert {mono} -type bilevel -compress Group4 {out}", TRule::kSame},
            {"bi-g4-lsb.tif", "convert {mono} -type bilevel -compress Group4 -define tiff:fill-order=lsb {out}", TRule::kSame},
            {"bi-fax-lsb.tif", "convert {mono} -type bilevel -compress Fax -define tiff:fill-order=lsb {out}", TRule::kSame},
            {"bi-g4-msb.tif", "convert {mono} -type bilevel -compress Group4 -endian MSB {out}", TRule::kSame},
            {"bi-white.tif", "convert {mono} -type bilevel -define tiff:photometric=min-is-white {out}", TRule::kSame},
            {"grey-none.tif", "convert {grey} -type grayscale -depth 8 -compress None {out}", TRule::kSame},
            {"grey-packbits.tif", "convert {grey} -type grayscale -depth 8 -compress RLE {out}", TRule::kSame},
            {"grey-lzw-pred.tif", "convert {grey} -type grayscale -depth 8 -compress LZW -define tiff:predictor=2 {out}",
             TRule::kSame},
            {"grey-white.tif", "convert {grey} -type grayscale -depth 8 -define tiff:photometric=min-is-white {out}",
             TRule::kSame},
            {"grey16.tif", "convert {grey} -depth 16 -compress None {out}", TRule::kWithinOne},
            {"grey16-msb.tif", "convert {grey} -depth 16 -compress None -endian MSB {out}", TRule::kWithinOne},
            {"grey4.tif", "convert {grey} -type grayscale -depth 4 -compress LZW {out}", TRule::kGreyTimes16},
            {"pal8.tif", "convert {src} -depth 8 -type palette -compress LZW {out}", TRule::kWithinOne},
            {"pal8-packbits.tif", "convert {src} -depth 8 -type palette -compress RLE {out}", TRule::kWithinOne},
            {"pal4.tif", "convert {src} -colors 16 -type palette -depth 4 -compress None {out}", TRule::kWithinOne},
            {"pal1.tif", "convert {src} -depth 8 -colors 2 -type palette -compress None {out}", TRule::kTwoColours},
            {"rgb-none.tif", "convert {src} -type truecolor -depth 8 -compress None -define tiff:rows-per-strip=1 {out}",
             TRule::kSame},
            {"rgb-packbits-msb.tif", "convert {src} -type truecolor -depth 8 -compress RLE -endian MSB {out}", TRule::kSame},
            {"rgb-lzw-pred.tif", "convert {src} -type truecolor -depth 8 -compress LZW -define tiff:predictor=2 {out}",
             TRule::kSame},
            {"rgb-planar.tif", "convert {src} -type truecolor -depth 8 -interlace plane -compress LZW {out}", TRule::kSame},
            {"rgba.tif", "convert {src} -type truecoloralpha -depth 8 -compress LZW {out}", TRule::kSame},
            {"rgba-associated.tif",
             "convert {src} -type truecoloralpha -depth 8 -define tiff:alpha=associated -compress None {out}",
             TRule::kSame},
            {"pages.tif", "convert {src} {mono} -depth 8 -compress LZW {out}", TRule::kSame, 1},
            // Outside the reader's table.
            {"grey16-lzw.tif", "convert {grey} -depth 16 -compress LZW {out}", TRule::kRefused},
            {"grey2.tif", "convert {grey} -type grayscale -depth 2 -compress None {out}", TRule::kRefused},
            {"grey-alpha.tif", "convert {grey} -type grayscalealpha -depth 8 -compress None {out}", TRule::kRefused},
            {"rgb16.tif", "convert {src} -type truecolor -depth 16 -compress None {out}", TRule::kRefused},
            {"cmyk.tif", "convert {src} -depth 8 -colorspace CMYK -compress None {out}", TRule::kRefused},
            {"lab.tif", "convert {src} -depth 8 -colorspace Lab -compress None {out}", TRule::kRefused},
            {"zip.tif", "convert {src} -depth 8 -compress Zip {out}", TRule::kRefused},
            {"jpeg.tif", "convert {src} -depth 8 -compress JPEG {out}", TRule::kRefused},
            {"lzma.tif", "convert {src} -depth 8 -compress LZMA {out}", TRule::kRefused},
            {"tiles.tif", "convert {src} -depth 8 -define tiff:tile-geometry=16x16 -compress None {out}", TRule::kRefused},
            {"bigtiff.tif", "convert {src} -depth 8 -compress None TIFF64:{out}", TRule::kRefused},
        },
        nullptr);
}

TEST(PeerVariants, TiffAsTiffcpRewritesIt) {
  Check({
            {"rgb-none.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -c none -r 1 b.tif {out}", TRule::kSame},
            {"rgb-lzw.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -c lzw b.tif {out}", TRule::kSame},
            {"rgb-lzw2.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -c lzw:2 b.tif {out}", TRule::kSame},
            {"rgb-packbits-be.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -c packbits -B b.tif {out}",
             TRule::kSame},
            {"rgb-separate.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -p separate -c lzw -s -r 5 b.tif {out}",
             TRule::kSame},
            {"grey-lzw2.tif", "convert {grey} -depth 8 -compress None g.tif && tiffcp -c lzw:2 -L g.tif {out}", TRule::kSame},
            {"bi-g3.tif", "convert {mono} -compress None m.tif && tiffcp -c g3 -r 1 m.tif {out}", TRule::kSame},
            {"bi-g3-2d.tif", "convert {mono} -compress None m.tif && tiffcp -c g3:2d m.tif {out}", TRule::kSame},
            {"bi-g3-2d-fill.tif", "convert {mono} -compress None m.tif && tiffcp -c g3:2d:fill m.tif {out}", TRule::kSame},
            {"bi-g3-1d-fill.tif", "convert {mono} -compress None m.tif && tiffcp -c g3:1d:fill m.tif {out}", TRule::kSame},
            {"bi-g3-2d-lsb.tif", "convert {mono} -compress None m.tif && tiffcp -c g3:2d -f lsb2msb m.tif {out}", TRule::kSame},
            {"bi-g4-lsb.tif", "convert {mono} -compress None m.tif && tiffcp -c g4 -f lsb2msb -r 3 m.tif {out}", TRule::kSame},
            {"bi-g4-be.tif", "convert {mono} -compress None m.tif && tiffcp -c g4 -B m.tif {out}", TRule::kSame},
            {"bi-packbits.tif", "convert {mono} -compress None m.tif && tiffcp -c packbits -M m.tif {out}", TRule::kSame},
            {"zip.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -c zip b.tif {out}", TRule::kRefused},
            {"jpeg.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -c jpeg b.tif {out}", TRule::kRefused},
            {"tiles.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -t -w 16 -l 16 b.tif {out}",
             TRule::kRefused},
            {"bigtiff.tif", "convert {src} -depth 8 -compress None b.tif && tiffcp -8 b.tif {out}", TRule::kRefused},
        },
        "tiffcp");
}

TEST(PeerVariants, GifAsImageMagickAndGifsicleWriteIt) {
  Check({
            {"pal.gif", "convert {src} -depth 8 -type palette {out}", TRule::kSame},
            {"mono.gif", "convert {mono} {out}", TRule::kSame},
            {"interlaced.gif", "convert {src} -depth 8 -interlace GIF {out}", TRule::kSame},
            {"gif87.gif", "convert {src} -depth 8 GIF87:{out}", TRule::kSame},
            {"four.gif", "convert {src} -depth 8 -colors 4 {out}", TRule::kSame},
            {"two.gif", "convert {src} -depth 8 -colors 2 {out}", TRule::kTwoColours},
            {"transparent.gif", "convert {src} -depth 8 -transparent '#000000' {out}", TRule::kSame},
        },
        nullptr);
  Check({
            {"gs-interlace.gif", "convert {src} -depth 8 b.gif && gifsicle --interlace b.gif > {out}", TRule::kSame},
            {"gs-16.gif", "convert {src} -depth 8 b.gif && gifsicle --colors 16 b.gif > {out}", TRule::kSame},
            {"gs-2.gif", "convert {src} -depth 8 b.gif && gifsicle --colors 2 b.gif > {out}", TRule::kTwoColours},
            {"gs-web.gif", "convert {src} -depth 8 b.gif && gifsicle --use-col=web b.gif > {out}", TRule::kSame},
            {"gs-bw.gif", "convert {src} -depth 8 b.gif && gifsicle --use-col=bw b.gif > {out}", TRule::kSame},
            {"gs-screen.gif", "convert {src} -depth 8 b.gif && gifsicle --position 5,7 --logical-screen 100x80 b.gif > {out}",
             TRule::kSame},
            {"gs-crop.gif", "convert {src} -depth 8 b.gif && gifsicle --crop 3,4+20x10 b.gif > {out}", TRule::kSame},
            {"gs-o3.gif", "convert {src} -depth 8 b.gif && gifsicle -O3 --careful --comment hi b.gif > {out}", TRule::kSame},
            {"gs-transparent.gif", "convert {src} -depth 8 b.gif && gifsicle --transparent 0 --no-loopcount b.gif > {out}",
             TRule::kSame},
            {"gs-frame2.gif",
             "convert {src} -depth 8 b.gif && convert {mono} -negate c.gif && gifsicle b.gif c.gif > {out}", TRule::kSame,
             1},
            {"gs-local.gif",
             "convert {src} -depth 8 b.gif && convert {src} -depth 8 -colors 8 c.gif && gifsicle --no-warnings b.gif c.gif > {out}",
             TRule::kSame, 1},
        },
        "gifsicle");
}

TEST(PeerVariants, PcxAsImageMagickWritesIt) {
  Check({
            {"pal.pcx", "convert {src} -depth 8 -type palette PCX:{out}", TRule::kSame},
            {"pal16.pcx", "convert {src} -depth 8 -colors 16 -type palette PCX:{out}", TRule::kSame},
            {"rgb.pcx", "convert {src} -depth 8 -type truecolor PCX:{out}", TRule::kSame},
            {"rgb-none.pcx", "convert {src} -depth 8 -type truecolor -compress None PCX:{out}", TRule::kSame},
            {"pal-none.pcx", "convert {src} -depth 8 -type palette -compress None PCX:{out}", TRule::kSame},
            {"grey.pcx", "convert {grey} -type grayscale PCX:{out}", TRule::kSame},
            {"even-width.pcx", "convert {src} -depth 8 -crop 36x21+0+0 +repage -type truecolor PCX:{out}", TRule::kSame},
        },
        nullptr);
}

TEST(PeerVariants, JpegAsCjpegJpegtranAndImageMagickWriteIt) {
  Check({
            {"baseline.jpg", "cjpeg {src} > {out}", TRule::kSame},
            {"progressive.jpg", "cjpeg -progressive {src} > {out}", TRule::kSame},
            {"arithmetic.jpg", "cjpeg -arithmetic {src} > {out}", TRule::kSame},
            {"progressive-arithmetic.jpg", "cjpeg -progressive -arithmetic {src} > {out}", TRule::kSame},
            {"restart.jpg", "cjpeg -restart 1 {src} > {out}", TRule::kSame},
            {"restart-blocks.jpg", "cjpeg -restart 2B {src} > {out}", TRule::kSame},
            {"444.jpg", "cjpeg -sample 1x1 {src} > {out}", TRule::kSame},
            {"422.jpg", "cjpeg -sample 2x1 {src} > {out}", TRule::kSame},
            {"411.jpg", "cjpeg -sample 4x1 {src} > {out}", TRule::kSame},
            {"440.jpg", "cjpeg -sample 1x2 {src} > {out}", TRule::kSame},
            {"grey.jpg", "cjpeg -grayscale {src} > {out}", TRule::kSame},
            {"optimized-float.jpg", "cjpeg -optimize -dct float -quality 100 {src} > {out}", TRule::kSame},
            {"low.jpg", "cjpeg -baseline -quality 5 -smooth 50 {src} > {out}", TRule::kSame},
            {"rgb.jpg", "cjpeg -rgb {src} > {out}", TRule::kSame},
            {"turned.jpg", "cjpeg {src} | jpegtran -rotate 90 -trim > {out}", TRule::kSame},
            {"jpegtran-progressive.jpg", "cjpeg {src} | jpegtran -progressive -copy all > {out}", TRule::kSame},
        },
        "cjpeg");
  Check({
            {"im-422.jpg", "convert {src} -sampling-factor 4:2:2 {out}", TRule::kSame},
            {"im-plane.jpg", "convert {src} -interlace Plane {out}", TRule::kSame},
            {"im-grey.jpg", "convert {grey} {out}", TRule::kSame},
            {"im-one-pixel.jpg", "convert {src} -resize 1x1! {out}", TRule::kSame},
            {"im-comment.jpg", "convert {src} -comment hello {out}", TRule::kSame},
            {"im-cmyk.jpg", "convert {src} -colorspace CMYK {out}", TRule::kWithinOne},
        },
        nullptr);
}
