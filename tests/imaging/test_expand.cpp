#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "imaging/Expand1to24.h"

namespace {

// A 1-bit row of runs of paper, runs of ink and mixed bytes.
std::vector<uint8_t> MixedRow(std::mt19937& rng, size_t bytes) {
  std::vector<uint8_t> row;
  while (row.size() < bytes) {
    const size_t n = 1 + rng() % 40;
    const uint32_t kind = rng() % 3;
    for (size_t k = 0; k < n && row.size() < bytes; ++k)
      row.push_back(kind == 0 ? 0xFF : kind == 1 ? 0x00 : uint8_t(rng()));
  }
  return row;
}

}  // namespace

TEST(Expand1to24, EveryPixelBecomesThreeEqualBytesAndNothingPastTheRowIsWritten) {
  std::mt19937 rng(5);
  for (int round = 0; round < 400; ++round) {
    const int32_t width = round < 100 ? round : int32_t(rng() % 3000);
    const std::vector<uint8_t> in = MixedRow(rng, size_t(width + 7) / 8 + 1);
    std::vector<uint8_t> out(size_t(width) * 3 + 32, 0x5A);
    Expand1to24Row(in.data(), width, out.data());
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t want = (in[size_t(x) >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
      for (int k = 0; k < 3; ++k) ASSERT_EQ(out[size_t(x) * 3 + k], want) << "width " << width << " x " << x;
    }
    for (size_t i = size_t(width) * 3; i < out.size(); ++i) ASSERT_EQ(out[i], 0x5A) << "width " << width;
  }
}

TEST(Expand1to24, RowToRGBGivesEachPixelsColourInRedGreenBlueOrder) {
  TBitmap one(45, 3, TPixelFormat::pf1bit), full(7, 3, TPixelFormat::pf24bit), other;
  other.SetSizeOther(9, 3, 8);
  other.palette = {CreateRGB(10, 20, 30), CreateRGB(200, 100, 50)};
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < one.Width(); ++x) one.SetBit(x, y, (x * 7 + y) % 3 == 0);
    for (int32_t x = 0; x < full.Width(); ++x) full.SetRGB(x, y, CreateRGB(uint8_t(x), uint8_t(40 + y), uint8_t(90 + x)));
    for (int32_t x = 0; x < other.Width(); ++x) other.ScanLine(y)[x] = uint8_t((x + y) % 2);
  }
  for (const TBitmap* b : {&one, &full, &other})
    for (int32_t y = 0; y < b->Height(); ++y) {
      std::vector<uint8_t> out(size_t(b->Width()) * 3);
      RowToRGB(*b, y, out.data());
      for (int32_t x = 0; x < b->Width(); ++x) {
        const TRGB c = b->Pixel(x, y);
        ASSERT_EQ((std::vector<uint8_t>{out[3 * size_t(x)], out[3 * size_t(x) + 1], out[3 * size_t(x) + 2]}),
                  (std::vector<uint8_t>{c.r, c.g, c.b}))
            << b->BitsPerPixel() << " bits, (" << x << ", " << y << ")";
      }
    }
}
