// Region and area records from a hostile list file drawn as the highlight
// overlay: drawing must stay inside the page and a second toggle must
// restore every byte.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "pseudotext/Overlay.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  TBitmap bmp;
  const int32_t w = 1 + data[1] % 70, h = 1 + data[2] % 70;
  switch (data[0] % 3) {
    case 0: bmp.SetSize(w, h, TPixelFormat::pf1bit); break;
    case 1: bmp.SetSize(w, h, TPixelFormat::pf24bit); break;
    default:
      bmp.SetSizeOther(w, h, 8);
      bmp.palette = {CreateRGB(0, 0, 0), CreateRGB(0, 128, 0), CreateRGB(255, 0, 0), CreateRGB(255, 255, 255)};
      break;
  }
  for (size_t i = 0; i < bmp.BitsSize(); ++i) bmp.Bits()[i] = uint8_t(i * 131 + data[3]);
  const THighlightFlags flags{(data[3] & 1) != 0, (data[3] & 2) != 0};

  size_t pos = 5;
  const size_t regionBytes = std::min<size_t>(size - pos, size_t(data[4] % 32) * sizeof(TRegionRec));
  TRegionList regions;
  for (; pos + sizeof(TRegionRec) <= 5 + regionBytes; pos += sizeof(TRegionRec)) {
    TRegionRec r;
    std::memcpy(&r, data + pos, sizeof r);
    regions.Add(r);
  }
  TAreaList areas;
  for (; pos + sizeof(TAreaRec) <= size; pos += sizeof(TAreaRec)) {
    TAreaRec a;
    std::memcpy(&a, data + pos, sizeof a);
    areas.Add(a);
  }
  const std::vector<uint8_t> before(bmp.Bits(), bmp.Bits() + bmp.BitsSize());
  Highlight(bmp, regions, areas, flags);
  Highlight(bmp, regions, areas, flags);
  if (std::memcmp(before.data(), bmp.Bits(), before.size()) != 0) std::abort();
  return 0;
}
