// List files are untrusted: the first byte splits the input into an area
// file and a region file; the list operations then run on what was read.
#include <cstddef>
#include <cstdint>

#include "analysis/Lists.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t split = size_t(data[0]) * (size - 1) / 255;
  TAreaList areas;
  TRegionList regions;
  AppendAreaRecords(data + 1, split, areas);
  AppendRegionRecords(data + 1 + split, size - 1 - split, regions);
  TSmallIntArray m1, m2;
  TRegionList out;
  for (int32_t i = 0; i < areas.Count(); ++i) {
    const TAreaRec a = areas[i];
    GetAreaNumber(areas, a.Left, a.Bottom);
    GetAreaNumber(areas, int32_t(uint32_t(a.Right) + 7u), int32_t(uint32_t(a.Top) - 3u));
    const TAreaParams p = GetAreaParameters(regions, a.Left, a.Top, a.Right, a.Bottom, m1, m2);
    SetAreaParameters(regions, a.Left, a.Top, a.Right, a.Bottom, p.medianWidth, p.medianHeight);
    MakeAreaRegions(regions, a.Left, a.Top, a.Right, a.Bottom, out);
  }
  return 0;
}
