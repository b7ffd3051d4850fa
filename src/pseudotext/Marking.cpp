#include "Marking.h"

#include <algorithm>

#include "PagePixels.h"

TMarkResult MarkRegion(TRegionList& regions, TLastToggled& last, int32_t x, int32_t y) {
  TMarkResult res;
  bool noHit = true;
  for (int32_t i = 0; i < regions.Count(); ++i) {
    TRegionRec& r = regions.At(i);
    if (r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom) {
      if (!last.SameAs(r)) {
        r.Marked = r.Marked ? 0 : 1;
        last = {r.Left, r.Top, r.Right, r.Bottom};
        res.Toggled.push_back(i);
      }
      noHit = false;
    }
    if (r.Marked) res.AnyMarked = true;
  }
  if (noHit) last.Clear();
  return res;
}

bool AnyMarked(const TRegionList& regions) {
  return std::any_of(regions.Items().begin(), regions.Items().end(), [](const TRegionRec& r) { return r.Marked; });
}

void Deselect(TRegionList& regions) {
  for (TRegionRec& r : regions.Items()) r.Marked = 0;
}

bool InvertMarks(TRegionList& regions) {
  for (TRegionRec& r : regions.Items()) r.Marked = r.Marked ? 0 : 1;
  return AnyMarked(regions);
}

// The same white as the area commands: the stored white of every depth,
// in a palette image the nearest entry the pixels can index.
void FillWhite(TBitmap& bmp, int64_t l, int64_t t, int64_t r, int64_t b) { FillRectWhite(bmp, l, t, r, b); }

int32_t DeleteMarked(TBitmap& page, TRegionList& regions) {
  for (const TRegionRec& r : regions.Items())
    if (r.Marked) FillWhite(page, r.Left, r.Top, int64_t(r.Right) + 1, int64_t(r.Bottom) + 1);
  auto& items = regions.Items();
  const auto kept = std::remove_if(items.begin(), items.end(), [](const TRegionRec& r) { return r.Marked != 0; });
  const int32_t removed = int32_t(items.end() - kept);
  items.erase(kept, items.end());
  return removed;
}

TMarkAction TMarkDrag::MouseDown(TRegionList& regions, int32_t x, int32_t y, bool left, bool shift) {
  TMarkAction a;
  if (JustDoubleClicked) JustDoubleClicked = false;  // the press of a double-click
  else a.Cursor = TMarkCursor::mcHand;
  if (shift && left) {
    MarkDragActive = true;
    a.MarkRan = true;
    a.Mark = MarkRegion(regions, Last, x, y);
  }
  return a;
}

TMarkAction TMarkDrag::MouseMove(TRegionList& regions, int32_t x, int32_t y, bool left, bool shift) {
  TMarkAction a;
  if (!MarkDragActive) return a;
  if (left && shift) {
    a.MarkRan = true;
    a.Mark = MarkRegion(regions, Last, x, y);
  } else {
    MarkDragActive = false;
  }
  return a;
}

TMarkAction TMarkDrag::MouseUp() {
  TMarkAction a;
  a.Cursor = TMarkCursor::mcArrow;
  MarkDragActive = false;
  Last.Clear();
  return a;
}
