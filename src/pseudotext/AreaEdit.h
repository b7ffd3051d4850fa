// Editing the page by areas: blanking an area ("Очистить область"),
// blanking it and cutting its columns and rows out of the page ("Удалить
// область"), and cutting away the margins outside all areas ("Сжать поля").
//
// The page and the two lists change together, so that the lists still
// describe the page afterwards: every cut of columns (or rows) first..last
// is applied to the pixels and to every region and area alike. Marks of
// the regions that remain are kept. The lists may come from files, so
// every coordinate is clipped before it touches a pixel.
#pragma once

#include <cstdint>

#include "analysis/Records.h"
#include "imaging/Bitmap.h"

struct TAreaEditResult {
  // Pixels or lists changed: the document counts as modified.
  bool changed = false;
  // The page's size changed: the view applies its mode again.
  bool resized = false;
};

// ---- cuts ----

// An inclusive extent [lo, hi] after the columns (or rows) first..last
// have been cut out: coordinates before the cut stay, those after it move
// back by last - first + 1, a start inside the cut becomes first and an
// end inside it first - 1. Returns false when nothing of the extent is
// left (it lay wholly inside the cut); lo and hi are then unchanged.
bool MapExtentThroughCut(int32_t& lo, int32_t& hi, int32_t first, int32_t last);

// Every region and area mapped through a cut of columns (or rows);
// records with nothing left are removed, the others keep their fields.
void CutListColumns(TRegionList& regions, TAreaList& areas, int32_t first, int32_t last);
void CutListRows(TRegionList& regions, TAreaList& areas, int32_t first, int32_t last);

// Cuts columns (or rows) first..last out of the page: what lies beyond
// moves up to first and the page shrinks by the cut's size. The range is
// clipped to the page; a cut that would leave no column (row) at all, or
// that lies wholly outside the page, is not made. Returns the range that
// was cut as a TPageCut (empty when none was).
struct TPageCut {
  bool made = false;
  int32_t first = 0;
  int32_t last = -1;
};
TPageCut ClipCut(int32_t size, int64_t first, int64_t last);
TPageCut CutPageColumns(TBitmap& page, int64_t first, int64_t last);
TPageCut CutPageRows(TBitmap& page, int64_t first, int64_t last);

// ---- deciding what a deletion may cut ----

// Whether the columns L..R and the rows T..B of a deleted area can go:
// the columns when no remaining area reaches into the band above or below
// it, the rows when none reaches into the band left or right of it (areas
// that only touch an edge do not count). With no areas both are true.
struct TCutDecision {
  bool columns = true;
  bool rows = true;
};
TCutDecision DecideAreaCuts(const TAreaList& remaining, int32_t L, int32_t T, int32_t R, int32_t B);

// ---- the three commands ----
// `index` is the area found by GetAreaNumber; an index outside the list
// changes nothing.

// Removes every region overlapping the area, the area itself, and fills
// its rectangle with white. Pixels of removed regions outside the
// rectangle stay.
TAreaEditResult ClearArea(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t index);
// ClearArea, then cuts the area's columns and rows out of the page where
// DecideAreaCuts allows, mapping the lists through each cut.
TAreaEditResult DeleteArea(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t index);
// Cuts the right, bottom, left and top margins outside all areas (the
// areas' parts on the page), mapping the lists through each cut. With no
// area on the page nothing changes.
TAreaEditResult CompressMargins(TBitmap& page, TRegionList& regions, TAreaList& areas);

// The same commands at a bitmap point, as the popup menu and the command
// line give it: the area at or nearest to the point (GetAreaNumber); when
// none is found nothing changes and `found` is false.
struct TAreaEditAtResult : TAreaEditResult {
  bool found = false;
};
TAreaEditAtResult ClearAreaAt(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t x, int32_t y);
TAreaEditAtResult DeleteAreaAt(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t x, int32_t y);
