// Reading GIF files that giflib and ImageMagick write, compared with what
// giflib decodes from them.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>

#include "GifPeer.h"
#include "TestSupport.h"
#include "imageio/GifBlocks.h"
#include "imageio/Giffilter.h"
#include "imageio/Giflzw.h"

namespace {

using gifpeer::Pattern;

TIOParamsVals GifParams(int index = 0) {
  TIOParamsVals p;
  p.GIF_LZWDecompress = GIFLZWDecompress;
  p.GIF_LZWCompress = GIFNONLZWCompress;
  p.GIF_ImageIndex = index;
  return p;
}

// Our decoder's indices of image `index`, straight from the code stream.
std::vector<uint8_t> OurIndices(const std::vector<uint8_t>& bytes, int index) {
  TGifHeader h;
  if (!ParseGifHeader(bytes.data(), bytes.size(), h)) return {};
  size_t pos = h.blocksStart;
  TGifBlock b;
  int counter = 0;
  while (NextGifBlock(bytes.data(), bytes.size(), pos, b)) {
    if (b.kind != TGifBlockKind::Image) continue;
    if (counter++ != index) continue;
    TMemoryStream s(bytes);
    s.Seek(int64_t(b.codeSizePos));
    std::vector<uint8_t> px(size_t(b.width) * b.height, 0);
    GIFLZWDecompress(s, b.width, b.height, b.interlaced(), px.data());
    return px;
  }
  return {};
}

// Pixels of our bitmap against the frame giflib decoded: colours for
// 24-bit, and for 1-bit the lighter of the two colours white.
void ExpectBitmapMatches(const TBitmap& bmp, const gifpeer::Decoded::Frame& fr, int bitsPerSample) {
  ASSERT_EQ(bmp.Width(), fr.width);
  ASSERT_EQ(bmp.Height(), fr.height);
  if (bitsPerSample == 1) {
    ASSERT_EQ(bmp.PixelFormat(), TPixelFormat::pf1bit);
    const bool inverted = GreyLevel(fr.table[0]) > GreyLevel(fr.table[1]);
    for (int y = 0; y < fr.height; ++y)
      for (int x = 0; x < fr.width; ++x) {
        const bool white = (fr.indices[size_t(y) * fr.width + x] != 0) != inverted;
        ASSERT_EQ(bmp.GetBit(x, y), white) << x << "," << y;
      }
    return;
  }
  ASSERT_EQ(bmp.PixelFormat(), TPixelFormat::pf24bit);
  for (int y = 0; y < fr.height; ++y)
    for (int x = 0; x < fr.width; ++x)
      ASSERT_EQ(bmp.GetRGB(x, y), fr.table[fr.indices[size_t(y) * fr.width + x]]) << x << "," << y;
}

gifpeer::Image MakeImage(int w, int h, int colours, Pattern p, uint32_t seed) {
  gifpeer::Image im;
  im.width = w;
  im.height = h;
  im.indices = gifpeer::MakeIndices(w, h, colours, p, seed);
  return im;
}

struct PeerCase {
  std::string name;
  gifpeer::File file;
};

std::vector<PeerCase> PeerCases() {
  std::vector<PeerCase> cases;
  auto single = [](int w, int h, int colours, Pattern p, uint32_t seed) {
    gifpeer::File f;
    f.screenWidth = w;
    f.screenHeight = h;
    f.globalTable = gifpeer::MakeTable(colours, seed);
    f.images.push_back(MakeImage(w, h, colours, p, seed));
    return f;
  };
  cases.push_back({"two colours", single(77, 45, 2, Pattern::Runs, 1)});
  {
    gifpeer::File f = single(64, 33, 2, Pattern::Bands, 2);
    f.globalTable = {CreateRGB(255, 255, 255), CreateRGB(0, 0, 0)};  // white at index 0
    cases.push_back({"two colours, white first", f});
  }
  cases.push_back({"16 colours", single(101, 67, 16, Pattern::Bands, 3)});
  cases.push_back({"256 colours of noise", single(300, 200, 256, Pattern::Noise, 4)});
  cases.push_back({"256 colours in runs", single(1000, 150, 256, Pattern::Runs, 5)});
  {
    gifpeer::File f = single(53, 41, 16, Pattern::Noise, 6);
    f.images[0].interlaced = true;
    cases.push_back({"interlaced", f});
  }
  for (int h = 1; h <= 9; ++h) {
    gifpeer::File f = single(5, h, 4, Pattern::Noise, 40 + h);
    f.images[0].interlaced = true;
    cases.push_back({"interlaced, height " + std::to_string(h), f});
  }
  {
    gifpeer::File f = single(40, 30, 4, Pattern::Bands, 7);
    f.images[0].localTable = gifpeer::MakeTable(8, 70);
    f.images[0].hasControl = true;
    f.images[0].transparent = 3;
    f.images[0].delay = 250;
    cases.push_back({"local table and transparency", f});
  }
  {
    gifpeer::File f;
    f.screenWidth = 120;
    f.screenHeight = 90;
    f.background = 2;
    f.globalTable = gifpeer::MakeTable(4, 8);
    for (int i = 0; i < 4; ++i) {
      gifpeer::Image im = MakeImage(30 + 7 * i, 20 + 5 * i, i == 2 ? 16 : 4, Pattern::Noise, 80 + i);
      im.left = 3 * i;
      im.top = 2 * i;
      im.hasControl = i % 2 == 0;
      im.delay = 10 * i;
      if (i == 2) im.localTable = gifpeer::MakeTable(16, 90);
      if (i == 3) im.interlaced = true;
      f.images.push_back(im);
    }
    cases.push_back({"several images", f});
  }
  {
    gifpeer::File f = single(33, 21, 8, Pattern::Noise, 9);
    f.gif89 = false;
    cases.push_back({"GIF87a", f});
  }
  return cases;
}

TEST(GifRead, DecodesWhatGiflibWritesAsGiflibReadsIt) {
  for (const PeerCase& c : PeerCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = gifpeer::Write(c.file);
    const gifpeer::Decoded peer = gifpeer::Read(bytes);
    ASSERT_TRUE(peer.ok) << peer.error;
    for (int i = 0; i < peer.imageCount; ++i) {
      SCOPED_TRACE("image " + std::to_string(i));
      const auto& fr = peer.frames[size_t(i)];
      EXPECT_EQ(OurIndices(bytes, i), fr.indices);

      TIOParamsVals p = GifParams(i);
      TBitmap bmp;
      TProgressRec prog;
      TMemoryStream s(bytes);
      EXPECT_EQ(ReadGifStream(s, bmp, p, prog), peer.imageCount);
      const gifpeer::Image& src = c.file.images[size_t(i)];
      const int bits = gifpeer::TableBits(src.localTable.empty() ? c.file.globalTable.size() : src.localTable.size());
      EXPECT_EQ(p.BitsPerSample, bits);
      EXPECT_EQ(p.ColorMapCount, 1 << bits);
      EXPECT_EQ(p.Width, fr.width);
      EXPECT_EQ(p.Height, fr.height);
      EXPECT_EQ(p.GIF_XPos, fr.left);
      EXPECT_EQ(p.GIF_YPos, fr.top);
      EXPECT_EQ(p.GIF_Interlaced, src.interlaced);
      EXPECT_EQ(p.GIF_WinWidth, c.file.screenWidth);
      EXPECT_EQ(p.GIF_Version, c.file.gif89 ? "GIF89a" : "GIF87a");
      EXPECT_EQ(p.GIF_FlagTranspColor, src.transparent >= 0);
      if (src.hasControl) {
        EXPECT_EQ(p.GIF_DelayTime, src.delay);
      }
      if (src.transparent >= 0) {
        EXPECT_EQ(p.GIF_TranspColor, fr.table[size_t(src.transparent)]);
      }
      EXPECT_EQ(p.GIF_Background, c.file.globalTable[size_t(c.file.background)]);
      ExpectBitmapMatches(bmp, fr, bits);
    }
  }
}

TEST(GifRead, DecodesWhatImageMagickWritesAsGiflibReadsIt) {
  const auto dir = testsupport::TempDir("gif");
  // A small colour picture as a plain PPM, turned into GIFs by ImageMagick.
  const int w = 97, h = 61;
  const std::string ppm = (dir / "in.ppm").string();
  {
    std::ofstream out(ppm, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t px[3] = {uint8_t(x * 255 / w), uint8_t(y * 255 / h), uint8_t((x * y) & 0xFF)};
        out.write(reinterpret_cast<const char*>(px), 3);
      }
  }
  const std::vector<std::pair<std::string, std::string>> variants = {
      {"2", "-colors 2"}, {"16", "-colors 16"}, {"256", "-colors 256"}, {"interlaced", "-colors 64 -interlace GIF"}};
  for (const auto& [tag, options] : variants) {
    SCOPED_TRACE(tag);
    const std::string gif = (dir / (tag + ".gif")).string();
    ASSERT_EQ(std::system(("convert " + ppm + " " + options + " " + gif).c_str()), 0);
    const std::vector<uint8_t> bytes = ReadWholeFile(gif);
    const gifpeer::Decoded peer = gifpeer::Read(bytes);
    ASSERT_TRUE(peer.ok) << peer.error;
    EXPECT_EQ(OurIndices(bytes, 0), peer.frames[0].indices);
    TIOParamsVals p = GifParams();
    TBitmap bmp;
    TProgressRec prog;
    EXPECT_EQ(ReadGif(gif, bmp, p, prog), 1);
    ExpectBitmapMatches(bmp, peer.frames[0], p.BitsPerSample);
  }
}

// A code stream from an encoder that keeps sending codes after its table is
// full, without a clear (as encoders that defer the clear do).
std::vector<uint8_t> DeferredClearStream(const std::vector<uint8_t>& pixels, int codeSize) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  int width = codeSize + 1;
  auto put = [&](int code) {
    acc |= uint32_t(code) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  };
  const int clear = 1 << codeSize;
  std::map<std::pair<int, int>, int> table;
  int next = clear + 2;
  put(clear);
  int prefix = pixels[0];
  for (size_t i = 1; i < pixels.size(); ++i) {
    const auto it = table.find({prefix, pixels[i]});
    if (it != table.end()) {
      prefix = it->second;
      continue;
    }
    put(prefix);
    if (next < 4096) {
      table[{prefix, pixels[i]}] = next++;
      if (next > (1 << width) && width < 12) ++width;
    }
    prefix = pixels[i];
  }
  put(prefix);
  put(clear + 1);
  if (bits) out.push_back(uint8_t(acc));
  return out;
}

TEST(GifRead, KeepsDecodingAfterAFullTableWithoutClear) {
  const int w = 256, h = 256;
  const std::vector<uint8_t> px = gifpeer::MakeIndices(w, h, 256, Pattern::Noise, 11);
  const std::vector<uint8_t> codes = DeferredClearStream(px, 8);
  std::vector<uint8_t> out(px.size(), 0);
  EXPECT_EQ(GifLzwDecodeCodes(codes.data(), codes.size(), 8, out.data(), out.size()), px.size());
  EXPECT_EQ(out, px);
}

}  // namespace

namespace {

// Small files put together by hand for the malformed cases.
using Bytes = std::vector<uint8_t>;

Bytes Header(int w, int h, int tableBits, int background = 0) {
  Bytes b = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
             uint8_t(tableBits ? 0x80 | (tableBits - 1) : 0), uint8_t(background), 0};
  for (int i = 0; tableBits && i < (1 << tableBits); ++i) {
    const uint8_t g = uint8_t(i == 0 ? 0 : 255 - i);
    b.insert(b.end(), {g, g, g});
  }
  return b;
}

Bytes ImageBlock(int left, int top, int w, int h, const Bytes& indices, int depth) {
  Bytes b = {0x2C, uint8_t(left), uint8_t(left >> 8), uint8_t(top), uint8_t(top >> 8),
             uint8_t(w),    uint8_t(w >> 8),    uint8_t(h),   uint8_t(h >> 8),   0};
  if (indices.size() < size_t(w) * size_t(h)) {
    b.insert(b.end(), {uint8_t(depth), 0});  // no data at all
    return b;
  }
  TMemoryStream s;
  GIFNONLZWCompress(s, w, h, false, indices.data(), depth);
  b.insert(b.end(), s.Data().begin(), s.Data().end());
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Bytes kTrailer = {0x3B};
const Bytes kPixels = {0, 1, 2, 3, 3, 2, 1, 0};  // 4 x 2, 2 bits

struct MalformedCase {
  const char* name;
  Bytes file;
  std::string error;  // empty: read without error
  int images;         // when read
  int width, height;  // bitmap afterwards (-1: left as it was)
};

TEST(GifRead, MalformedFilesEndInAMessageOrAnImage) {
  const Bytes good = Cat({Header(4, 2, 2), ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer});
  const Bytes descriptorOnly = Cat({Header(4, 2, 2), {0x2C, 0, 0, 0, 0, 4, 0}});
  const std::vector<MalformedCase> cases = {
      {"not a GIF", {'P', 'N', 'G', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "unrecognized GIF", 0, -1, -1},
      {"shorter than its header", {'G', 'I', 'F', '8', '9', 'a', 1, 0}, "unrecognized GIF", 0, -1, -1},
      {"global table cut", Bytes(good.begin(), good.begin() + 20), "", 0, -1, -1},
      {"image descriptor cut", descriptorOnly, "", 0, -1, -1},
      {"image data cut", Bytes(good.begin(), good.end() - 4), "", 1, 4, 2},
      {"no trailer", Bytes(good.begin(), good.end() - 1), "", 1, 4, 2},
      {"stray bytes between blocks", Cat({Header(4, 2, 2), {0, 7, 0x99}, ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer}),
       "", 1, 4, 2},
      {"image outside the logical screen", Cat({Header(4, 2, 2), ImageBlock(900, 700, 4, 2, kPixels, 2), kTrailer}), "",
       1, 4, 2},
      {"zero width", Cat({Header(4, 2, 2), ImageBlock(0, 0, 0, 2, {}, 2), kTrailer}), "", 1, 0, 2},
      {"absurd size", Cat({Header(4, 2, 2), ImageBlock(0, 0, 65535, 65535, {}, 2), kTrailer}),
       "Image too large (65535 x 65535)", 0, -1, -1},
      {"no colour table at all", Cat({Header(4, 2, 0), ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer}), "", 1, 4, 2},
      {"background index past the table", Cat({Header(4, 2, 1, 200), ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer}),
       "", 1, 4, 2},
      {"short control extension", Cat({Header(4, 2, 2), {0x21, 0xF9, 2, 9, 9, 0}, ImageBlock(0, 0, 4, 2, kPixels, 2),
                                       kTrailer}),
       "", 1, 4, 2},
      {"extension cut", Cat({Header(4, 2, 2), ImageBlock(0, 0, 4, 2, kPixels, 2), {0x21, 0xFE, 30, 'a'}}), "", 1, 4, 2},
      {"bad code size", Cat({Header(4, 2, 2), {0x2C, 0, 0, 0, 0, 4, 0, 2, 0, 0, 12, 1, 0, 0}, kTrailer}),
       "Corrupted GIF", 0, 4, 2},
  };
  for (const MalformedCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap bmp(3, 3, TPixelFormat::pf1bit);
    TIOParamsVals p = GifParams();
    TProgressRec prog;
    TMemoryStream s(c.file);
    if (c.error.empty()) {
      EXPECT_EQ(ReadGifStream(s, bmp, p, prog), c.images);
    } else {
      try {
        ReadGifStream(s, bmp, p, prog);
        ADD_FAILURE() << "no error";
      } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.what(), c.error);
      }
    }
    EXPECT_EQ(bmp.Width(), c.width < 0 ? 3 : c.width);
    EXPECT_EQ(bmp.Height(), c.height < 0 ? 3 : c.height);
  }
}

TEST(GifRead, ImageIndexPastTheImagesLeavesTheBitmap) {
  const Bytes file = Cat({Header(4, 2, 2), ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer});
  TBitmap bmp(5, 5, TPixelFormat::pf24bit);
  bmp.Fill(CreateRGB(1, 2, 3));
  TIOParamsVals p = GifParams(1);
  TProgressRec prog;
  TMemoryStream s(file);
  EXPECT_EQ(ReadGifStream(s, bmp, p, prog), 1);
  EXPECT_EQ(bmp.Width(), 5);
  EXPECT_EQ(bmp.GetRGB(4, 4), CreateRGB(1, 2, 3));
}

TEST(GifRead, MissingDecoderAndCorruptDataAfterAGoodStart) {
  const Bytes file = Cat({Header(4, 2, 2), ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer});
  {
    TBitmap bmp;
    TIOParamsVals p = GifParams();
    p.GIF_LZWDecompress = nullptr;
    TProgressRec prog;
    TMemoryStream s(file);
    EXPECT_THROW(
        try { ReadGifStream(s, bmp, p, prog); } catch (const EInvalidGraphic& e) {
          EXPECT_STREQ(e.what(), "LZW decompressor not found");
          throw;
        },
        EInvalidGraphic);
  }
  // Clear, pixel 1, then a code past the table: the pixel stays.
  Bytes bad = Cat({Header(4, 1, 2), {0x2C, 0, 0, 0, 0, 4, 0, 1, 0, 0, 2, 2, 0xCC, 0x01, 0}, kTrailer});
  TBitmap bmp;
  TIOParamsVals p = GifParams();
  TProgressRec prog;
  TMemoryStream s(bad);
  EXPECT_THROW(ReadGifStream(s, bmp, p, prog), EInvalidGraphic);
  ASSERT_EQ(bmp.Width(), 4);
  EXPECT_EQ(bmp.GetRGB(0, 0), CreateRGB(254, 254, 254));
  EXPECT_EQ(bmp.GetRGB(1, 0), CreateRGB(0, 0, 0));
}

TEST(GifRead, TheStreamIsLeftAfterTheTrailer) {
  Bytes file = Cat({Header(4, 2, 2), ImageBlock(0, 0, 4, 2, kPixels, 2), kTrailer});
  const size_t size = file.size();
  file.insert(file.end(), {'n', 'e', 'x', 't'});
  TBitmap bmp;
  TIOParamsVals p = GifParams();
  TProgressRec prog;
  TMemoryStream s(file);
  ReadGifStream(s, bmp, p, prog);
  EXPECT_EQ(s.Position(), int64_t(size));
}

}  // namespace
