// The pseudo-text display of one area of the analysis, and the reflow of
// the whole page, with the options of the analysis: what the window shows
// on a double-click and what `pagorin-cli pseudotext` writes, from the
// same call.
#pragma once

#include <cstdint>

#include "PseudoTextLayout.h"
#include "analysis/Analysis.h"

// The display of area `index` of the analysis's area list for a scroll box
// whose client width is `clientWidth`: the regions overlapping the area in
// list order, scaled by the options' FontSize and spaced by their SpV.
// `page` is the page without the overlay. An index outside the list throws
// std::out_of_range.
TPseudoTextDisplay AreaPseudoTextDisplay(const TBitmap& page, const TAnalysis& analysis, int32_t index,
                                         int32_t clientWidth);

// Every area of the analysis, each as AreaPseudoTextDisplay shows it, one
// under another (PseudoTextReflow).
TBitmap PagePseudoTextReflow(const TBitmap& page, const TAnalysis& analysis, int32_t clientWidth);
