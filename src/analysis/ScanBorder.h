// The dark bands a scanner leaves along a page's edges, and their removal.
//
// Along each edge, every position has a depth: how far a dark run reaches
// in from the edge (starting within a few pixels of it, white specks inside
// the run allowed). A band is what stays of that depth profile after an
// opening a quarter of the edge long: a dark run counts as border only where
// it is part of a stretch that long whose runs all reach at least as deep.
// Text, rules and photos touching an edge cover less of it, or not solidly,
// and stay. Where something dark sits on a band (a photo resting on the
// bottom band), only the band's depth is removed. A corner that no band
// reaches may hold a dark wedge: runs from the corner that shorten steadily
// along the edge. The rule in full is in docs/deskew_borders.md.
#pragma once

#include <array>
#include <cstdint>

#include "imaging/Bitmap.h"

struct TScanBorder {
  // The deepest band removed along each edge: left, top, right, bottom;
  // 0 where there was none.
  std::array<int32_t, 4> depth{0, 0, 0, 0};
  // Pixels that were not white and now are.
  int64_t pixels = 0;
  bool Found() const { return pixels > 0; }
};

// Turns the scanner's dark bands of a 1-bit or 24-bit page white (24-bit:
// dark as DarkMask has it; the band's pixels become pure white). Other
// formats and empty pages are left alone and give an empty result.
TScanBorder RemoveScanBorder(TBitmap& page);
