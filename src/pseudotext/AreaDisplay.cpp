#include "AreaDisplay.h"

#include <stdexcept>
#include <string>

#include "analysis/Lists.h"

TPseudoTextDisplay AreaPseudoTextDisplay(const TBitmap& page, const TAnalysis& analysis, int32_t index,
                                         int32_t clientWidth) {
  const TAreaList& areas = analysis.AreaList;
  if (index < 0 || index >= areas.Count())
    throw std::out_of_range("no area " + std::to_string(index) + " (the page has " + std::to_string(areas.Count()) +
                            ")");
  const TAreaRec& a = areas[index];
  TRegionList areaRegions;
  MakeAreaRegions(analysis.RegionList, a.Left, a.Top, a.Right, a.Bottom, areaRegions);
  return PseudoTextDisplay(page, a, areaRegions, analysis.Options.FontSize, analysis.Options.SpV, clientWidth);
}

TBitmap PagePseudoTextReflow(const TBitmap& page, const TAnalysis& analysis, int32_t clientWidth) {
  return PseudoTextReflow(page, analysis.AreaList, analysis.RegionList, analysis.Options.FontSize,
                          analysis.Options.SpV, clientWidth);
}
