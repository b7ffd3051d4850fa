// The pseudo-text display of one area: its regions scaled so that a typical
// character is FontSize pixels high and laid out, wrapping long lines, in a
// bitmap as wide as the scroll box. Also the reflow of a whole page, every
// area laid out the same way, one under another.
//
// Everything here is a pure function of the page, the lists and the
// options; the window shows the result and the command-line tool writes it,
// so both give the same pixels. Lists are untrusted: the area and its
// regions are clipped to the page before anything is computed, and sizes
// are computed in 64 bits.
#pragma once

#include <cstdint>
#include <vector>

#include "StretchCopy.h"
#include "analysis/Records.h"
#include "imaging/Bitmap.h"

// How the display shows an area.
enum class TPseudoTextKind {
  ptNatural,  // an area of one region, at natural size
  ptScaled,   // the whole area scaled, narrow enough not to wrap
  ptWrapped,  // region by region, long lines wrapped
};

struct TPseudoTextDisplay {
  TPseudoTextKind Kind = TPseudoTextKind::ptScaled;
  TBitmap Image;          // the bitmap of the pseudo-text image; white where nothing is drawn
  int32_t HorzRange = 0;  // the scroll box's ranges while the display is shown
  int32_t VertRange = 0;
  double Scale = 1.0;     // FontSize over the area's median height (1 at natural size)
};

// One region of the wrapping layout: where it is copied from on the page and
// where to in the image (both right and bottom exclusive).
struct TRegionPlacement {
  int32_t Region = 0;  // index in the area's region list
  TStretchRect From;
  TStretchRect To;
};

struct TWrapLayout {
  std::vector<TRegionPlacement> Placements;
  int64_t MaxBottom = 0;  // the lowest exclusive bottom edge of the placements, at least 0
};

// Width of the pseudo-text image for a scroll box whose client width is W:
// W - 5, and at least one pixel.
int32_t PseudoTextImageWidth(int32_t clientWidth);
// Rows of white between lines: trunc(SpV * FontSize).
int32_t PseudoTextLineStep(double fontSize, double spV);

// The wrapping layout of an area's regions (in list order) at scale q into
// an image `imageWidth` wide. A region that fits keeps its scaled position;
// the first one of a run that does not fit starts a new line at the left
// edge one line step lower and the rest of the run keep their distance to
// it; the next region that fits resets the horizontal shift but keeps the
// vertical one. Regions and area are clipped to `page` first; a region
// wholly off the page (or with its edges crossed) is left out.
TWrapLayout WrapLayout(const TAreaRec& area, const TRegionList& areaRegions, double q, int32_t imageWidth,
                       int32_t lineStep, const TBitmap& page);

// The display of `area` for a scroll box whose client width is W.
// `areaRegions` are the regions of the page overlapping the area, in list
// order (MakeAreaRegions over the area's rectangle); only the wrapping
// layout reads them. The image has the page's pixel format.
TPseudoTextDisplay PseudoTextDisplay(const TBitmap& page, const TAreaRec& area, const TRegionList& areaRegions,
                                     double fontSize, double spV, int32_t clientWidth);

// The whole page reflowed for a narrow screen: every area in list order,
// each as PseudoTextDisplay shows it, left-aligned one under another with
// trunc(SpV * FontSize) white rows between, the image as wide as the widest.
// No areas: an empty bitmap.
TBitmap PseudoTextReflow(const TBitmap& page, const TAreaList& areas, const TRegionList& regions, double fontSize,
                         double spV, int32_t clientWidth);
