// The figures of a whole analysis, by the program and by the plain
// recursive readings of the rules, and where they differ.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "Reference.h"
#include "analysis/Analysis.h"

namespace differential {

struct TFigures {
  std::vector<uint8_t> areaFile, regionFile;  // the bytes the list files would hold
  int32_t regScans = 0, regFound = 0, areaScans = 0, areaFound = 0;
  uint32_t pageBG = 0;
};

inline std::vector<uint8_t> AreaBytes(const TAreaList& list) {
  std::vector<uint8_t> out(size_t(list.Count()) * 28);
  for (int32_t i = 0; i < list.Count(); ++i) EncodeAreaRecord(list[i], out.data() + size_t(i) * 28);
  return out;
}
inline std::vector<uint8_t> RegionBytes(const TRegionList& list) {
  std::vector<uint8_t> out(size_t(list.Count()) * 32);
  for (int32_t i = 0; i < list.Count(); ++i) EncodeRegionRecord(list[i], out.data() + size_t(i) * 32);
  return out;
}

// The program's run, as the window and the command line do it.
inline TFigures Program(const TBitmap& page, const TAnalysisOptions& options) {
  TBitmap work = page;
  TAnalysis an;
  an.Options = options;
  an.Run(work);
  return {AreaBytes(an.AreaList), RegionBytes(an.RegionList), an.RegScanCount,
          an.RegFoundCount,       an.AreaScanCount,           an.AreaFoundCount,
          an.PageBGColor};
}

// The same page prepared the same way, then scanned by the plain readings.
inline TFigures Literal(const TBitmap& page, const TAnalysisOptions& options) {
  TBitmap work = page;
  TAnalysis prep;
  prep.PreparePixelAccess(work);
  prep.KillColor();
  prep.SeekBGColor();
  reference::TRegionReference regions{prep.PixelAccess, prep.PageBGColor, prep.PageBGColor, {}, 0};
  if (prep.PixelAccess.Valid()) regions.Scan(0, 0, work.Width() - 1, work.Height() - 1);
  reference::TAreaReference areas;
  for (const TRegionRec& r : regions.out) areas.regions.Add(r);
  areas.o = options;
  areas.GV(0, 0, work.Width() - 1, work.Height() - 1);
  return {AreaBytes(areas.areas), RegionBytes(areas.regions), regions.scans, int32_t(regions.out.size()),
          areas.gv,               areas.areas.Count(),         prep.PageBGColor};
}

// "" when the figures agree, else what differs first.
inline std::string Difference(const TFigures& got, const TFigures& want) {
  std::ostringstream os;
  auto counter = [&](const char* name, int64_t g, int64_t w) {
    if (g != w && os.tellp() == 0) os << name << " " << g << ", the plain reading " << w;
  };
  counter("page background", got.pageBG, want.pageBG);
  counter("RegScanCount", got.regScans, want.regScans);
  counter("RegFoundCount", got.regFound, want.regFound);
  counter("AreaScanCount", got.areaScans, want.areaScans);
  counter("AreaFoundCount", got.areaFound, want.areaFound);
  auto file = [&](const char* name, const std::vector<uint8_t>& g, const std::vector<uint8_t>& w, size_t rec) {
    if (os.tellp() != 0 || g == w) return;
    size_t i = 0;
    while (i < g.size() && i < w.size() && g[i] == w[i]) ++i;
    os << name << " list: " << g.size() << " bytes, the plain reading " << w.size() << "; first difference in record "
       << i / rec << " at byte " << i % rec;
  };
  file("area", got.areaFile, want.areaFile, 28);
  file("region", got.regionFile, want.regionFile, 32);
  return os.str();
}

}  // namespace differential
