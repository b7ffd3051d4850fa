// Marking regions with the mouse and the commands that change the marking
// as a whole. The marks live in the region list only; on the page they are
// inverted blocks drawn by ShowMarkRegion as part of the overlay, so the
// window inverts the block of every region these functions report as
// toggled while the overlay is drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/Records.h"
#include "imaging/Bitmap.h"

// Bounds of the region toggled last during the current drag; all -1 when
// none.
struct TLastToggled {
  int32_t Left = -1;
  int32_t Top = -1;
  int32_t Right = -1;
  int32_t Bottom = -1;
  bool SameAs(const TRegionRec& r) const {
    return r.Left == Left && r.Top == Top && r.Right == Right && r.Bottom == Bottom;
  }
  void Clear() { *this = TLastToggled{}; }
};

struct TMarkResult {
  std::vector<int32_t> Toggled;  // regions whose mark flipped, in list order
  bool AnyMarked = false;        // the five marking commands are enabled exactly when true
};

// Toggles the mark of every region containing the bitmap point whose bounds
// differ from the last toggled ones, remembering each one toggled; a point
// in no region forgets the last toggled bounds. So a drag toggles a region
// once as the pointer enters it, and again only after the pointer has left
// every region and come back.
TMarkResult MarkRegion(TRegionList& regions, TLastToggled& last, int32_t x, int32_t y);

// Whether any region is marked.
bool AnyMarked(const TRegionList& regions);
// Clears every mark.
void Deselect(TRegionList& regions);
// Inverts every region's mark; returns whether any region is marked now.
bool InvertMarks(TRegionList& regions);
// Fills the rectangle of every marked region with white (clipped to the
// page) and removes the region from the list; returns how many were removed.
// Run with the overlay off, as every change of the page's pixels.
int32_t DeleteMarked(TBitmap& page, TRegionList& regions);
// White over the rectangle [l, r) x [t, b), clipped to the bitmap.
void FillWhite(TBitmap& bmp, int64_t l, int64_t t, int64_t r, int64_t b);

// What the window does with the cursor after a mouse event.
enum class TMarkCursor { mcKeep, mcHand, mcArrow };

struct TMarkAction {
  TMarkCursor Cursor = TMarkCursor::mcKeep;
  bool MarkRan = false;  // MarkRegion ran: invert Mark.Toggled, enable by Mark.AnyMarked
  TMarkResult Mark;
};

// The marking drag over the page view: the window forwards its mouse
// events in bitmap coordinates with the state of the left button and Shift.
class TMarkDrag {
 public:
  // The hand cursor on every press except the one that belongs to a
  // double-click; Shift with the left button starts a drag and marks.
  TMarkAction MouseDown(TRegionList& regions, int32_t x, int32_t y, bool left, bool shift);
  // Marks while the drag is on and both are still held; else ends the drag.
  TMarkAction MouseMove(TRegionList& regions, int32_t x, int32_t y, bool left, bool shift);
  // Any button: the arrow, the drag ended, the last toggled bounds forgotten.
  TMarkAction MouseUp();
  // A double-click was handled: the press that follows it leaves the cursor.
  void DoubleClicked() { JustDoubleClicked = true; }
  // A document opened or reloaded.
  void Reset() {
    MarkDragActive = false;
    Last.Clear();
  }

  bool MarkDragActive = false;
  bool JustDoubleClicked = false;
  TLastToggled Last;
};
