#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "../imaging/ImagingTestUtil.h"
#include "imageio/Bmpfilt.h"
#include "imageio/Pcxfilter.h"

namespace {
uint64_t Fnv(const std::vector<uint8_t>& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}
}  // namespace

// The palette writers' files, byte for byte as they were before the colour
// table search was made faster: table, every index and the run coding.
TEST(WriterColours, PaletteFilesStayByteForByte) {
  struct Case {
    bool pcx;
    int32_t bits, samples;
    bool rle;
    uint64_t digest;
  };
  const Case cases[] = {
      {false, 8, 1, false, 18059590736914154608ull},
      {false, 4, 1, true, 16948081357026379489ull},
      {true, 8, 1, true, 9050526000392754129ull},
  };
  for (const auto& c : cases) {
    TBitmap img = imgtest::Photo24(331, 247, 11);
    TIOParamsVals params;
    params.BitsPerSample = c.bits;
    params.SamplesPerPixel = c.samples;
    params.BMP_Compression = c.rle ? ioBMP_RLE : ioBMP_UNCOMPRESSED;
    TMemoryStream out;
    TProgressRec progress;
    if (c.pcx) WritePcxStream(out, img, params, progress);
    else BMPWriteStream(out, img, params, progress);
    EXPECT_EQ(Fnv(out.Data()), c.digest) << (c.pcx ? "PCX " : "BMP ") << c.bits << " bits";
  }
}
