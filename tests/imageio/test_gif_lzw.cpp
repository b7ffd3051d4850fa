// The run-length encoder's code streams, read back by giflib and by our
// decoder; the decoder's failures.
#include <gtest/gtest.h>

#include <cmath>

#include "GifPeer.h"
#include "imageio/Giflzw.h"

namespace {

using gifpeer::Pattern;

// A one-image GIF around the encoder's output, with a grey global table.
std::vector<uint8_t> WrapCodes(int w, int h, int depth, bool interlaced, const std::vector<uint8_t>& px) {
  TMemoryStream s;
  const uint8_t bits = uint8_t(depth - 1);
  const uint8_t head[13] = {'G', 'I', 'F', '8', '9', 'a', uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                            uint8_t(0x80 | bits << 4 | bits), 0, 0};
  s.WriteBuffer(head, 13);
  for (int i = 0; i < (1 << depth); ++i) {
    const uint8_t g = uint8_t(i * 255 / ((1 << depth) - 1));
    const uint8_t rgb[3] = {g, g, g};
    s.WriteBuffer(rgb, 3);
  }
  const uint8_t desc[10] = {0x2C, 0, 0, 0, 0, uint8_t(w), uint8_t(w >> 8), uint8_t(h), uint8_t(h >> 8),
                            uint8_t(interlaced ? 0x40 : 0)};
  s.WriteBuffer(desc, 10);
  GIFNONLZWCompress(s, w, h, interlaced, px.data(), depth);
  s.WriteU8(0x3B);
  return s.Data();
}

struct EncodeCase {
  const char* name;
  int w, h, depth;
  Pattern pattern;
  bool interlaced;
};

TEST(GifLzw, EveryEncodedStreamDecodesToItsIndicesInGiflibAndHere) {
  const EncodeCase cases[] = {
      {"1 x 1", 1, 1, 1, Pattern::Solid, false},
      {"4096 x 1, one colour", 4096, 1, 8, Pattern::Solid, false},
      {"4096 x 1, noise", 4096, 1, 8, Pattern::Noise, false},
      {"100-pixel row of one colour", 100, 1, 1, Pattern::Solid, false},
      {"a page of one colour", 1000, 1000, 1, Pattern::Solid, false},
      {"1-bit runs", 700, 300, 1, Pattern::Runs, false},
      {"1-bit noise", 333, 101, 1, Pattern::Noise, false},
      {"2-bit runs", 257, 190, 2, Pattern::Runs, false},
      {"3-bit bands", 129, 77, 3, Pattern::Bands, false},
      {"4-bit runs", 640, 480, 4, Pattern::Runs, false},
      {"5-bit noise", 99, 99, 5, Pattern::Noise, false},
      {"7-bit runs", 512, 200, 7, Pattern::Runs, false},
      {"8-bit noise", 300, 300, 8, Pattern::Noise, false},
      {"8-bit runs", 2000, 300, 8, Pattern::Runs, false},
      {"8-bit bands, interlaced", 211, 97, 8, Pattern::Bands, true},
      {"1-bit runs, interlaced", 300, 203, 1, Pattern::Runs, true},
  };
  uint32_t seed = 100;
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> px = gifpeer::MakeIndices(c.w, c.h, 1 << c.depth, c.pattern, seed++);
    const std::vector<uint8_t> file = WrapCodes(c.w, c.h, c.depth, c.interlaced, px);
    const gifpeer::Decoded peer = gifpeer::Read(file);
    ASSERT_TRUE(peer.ok) << peer.error;
    EXPECT_EQ(peer.frames[0].indices, px);

    TMemoryStream s(file);
    s.Seek(13 + 3 * (1 << c.depth) + 10);
    std::vector<uint8_t> ours(px.size(), 0xEE);
    GIFLZWDecompress(s, c.w, c.h, c.interlaced, ours.data());
    EXPECT_EQ(ours, px);
    EXPECT_EQ(s.Position() + 1, s.Size()) << "the terminator ends the data";
  }
}

TEST(GifLzw, ARunAfterAClearIsSentAsTheStringsTheDecoderBuildsItself) {
  // Three pixels of 1 at code size 2: clear 4, pixel 1, then code 6 (the
  // next free code, "11"), end 5, all three bits wide.
  const uint8_t px[3] = {1, 1, 1};
  TMemoryStream s;
  GIFNONLZWCompress(s, 3, 1, false, px, 1);
  const std::vector<uint8_t> expected = {2, 2, 0x8C, 0x0B, 0};
  EXPECT_EQ(s.Data(), expected);
}

TEST(GifLzw, IntegerSquareRoot) {
  for (int64_t x = 0; x < 70000; ++x) ASSERT_EQ(GifIntSqrt(x), int64_t(std::sqrt(double(x)))) << x;
  for (int64_t x : {int64_t(1) << 40, (int64_t(1) << 40) - 1, int64_t(999999999999)})
    EXPECT_EQ(GifIntSqrt(x), int64_t(std::sqrt(double(x))));
}

// Code streams packed by hand: codes of `width` bits.
std::vector<uint8_t> Pack(std::initializer_list<int> codes, int width) {
  std::vector<uint8_t> out;
  uint32_t acc = 0;
  int bits = 0;
  for (int c : codes) {
    acc |= uint32_t(c) << bits;
    bits += width;
    while (bits >= 8) {
      out.push_back(uint8_t(acc));
      acc >>= 8;
      bits -= 8;
    }
  }
  if (bits) out.push_back(uint8_t(acc));
  return out;
}

std::vector<uint8_t> SubBlocks(int codeSize, const std::vector<uint8_t>& data) {
  std::vector<uint8_t> out;
  out.push_back(uint8_t(codeSize));
  out.push_back(uint8_t(data.size()));
  for (uint8_t b : data) out.push_back(b);
  out.push_back(0);
  return out;
}

TEST(GifLzw, DecoderFailuresAndCutData) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stream;
    bool corrupted;
    std::vector<uint8_t> pixels;  // when not corrupted
  };
  const std::vector<Case> cases = {
      {"code size 1", SubBlocks(1, Pack({2, 0, 3}, 2)), true, {}},
      {"code size 10", SubBlocks(10, Pack({1024, 0, 1025}, 11)), true, {}},
      {"end right after clear", SubBlocks(2, Pack({4, 5}, 3)), true, {}},
      {"code past the next free one", SubBlocks(2, Pack({4, 1, 7}, 3)), true, {}},
      {"first code past the table counts as 0", SubBlocks(2, Pack({4, 7, 1, 5}, 3)), false, {0, 1, 0, 0}},
      {"repeated clears", SubBlocks(2, Pack({4, 4, 4, 2, 6, 5}, 3)), false, {2, 2, 2, 0}},
      {"no clear at the start", SubBlocks(2, Pack({3, 3, 5}, 3)), false, {3, 3, 0, 0}},
      {"data ends without an end code", SubBlocks(2, Pack({4, 1, 2}, 3)), false, {1, 2, 0, 0}},
      {"sub-block cut by the end of the stream", {2, 200, 0x8C}, false, {1, 0, 0, 0}},
      {"no sub-blocks at all", {2}, false, {0, 0, 0, 0}},
      {"no code-size byte", {}, false, {0, 0, 0, 0}},
      {"more codes than pixels", SubBlocks(2, Pack({4, 1, 6, 6, 6, 5}, 3)), false, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemoryStream s(c.stream);
    std::vector<uint8_t> px(4, 0);
    if (c.corrupted) {
      try {
        GIFLZWDecompress(s, 4, 1, false, px.data());
        ADD_FAILURE() << "no error";
      } catch (const EInvalidGraphic& e) {
        EXPECT_STREQ(e.what(), "Corrupted GIF");
      }
    } else {
      EXPECT_NO_THROW(GIFLZWDecompress(s, 4, 1, false, px.data()));
      EXPECT_EQ(px, c.pixels);
    }
  }
}

}  // namespace
