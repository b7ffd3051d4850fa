// The undo history of a page: the states the page was in before each of the
// last commands that changed it, and the states undone since, to redo.
// A state holds everything such a command may change: the pixels (without
// the overlay), the document's depth, the region and area lists, pseudo-text
// mode, the outlines the user wants and which version of the page it is
// (the document is unmodified exactly when its version is the one last
// saved or opened). No Qt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "analysis/Records.h"
#include "imaging/Bitmap.h"
#include "pseudotext/PseudoTextState.h"

struct TUndoState {
  TBitmap Page;
  int32_t BitsPerPixel = 0;     // the document's depth
  int32_t BitsPerSample = 0;    // the I/O parameters the depth is read from
  int32_t SamplesPerPixel = 0;
  TRegionList Regions;
  TAreaList Areas;
  bool TextMode = false;
  TOverlayWish Overlay;
  uint64_t Version = 0;
};

class TUndoHistory {
 public:
  // At most this many states are kept (undo and redo together) ...
  static constexpr size_t kMaxSteps = 32;
  // ... and at most this many bytes, counted by Cost.
  static constexpr uint64_t kMaxBytes = uint64_t(512) << 20;

  // What a state counts against kMaxBytes: its page as a 24-bit page of its
  // size takes it, an eighth of that for a 1-bit page (a 1-bit page really
  // holds about a twenty-fourth; the count is never below what it holds),
  // the bytes of any other page, and the lists' records.
  static uint64_t Cost(const TUndoState& s);

  // A command changed the page: `before` is the state it started from. The
  // redo states are dropped; the oldest states go while the limits are
  // passed. A state that alone passes kMaxBytes is not kept, and as the
  // states before it could no longer lead to the page, they go too.
  void Record(TUndoState before);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The state to go back to; `current` is kept to redo. Nothing to undo:
  // `current` comes back unchanged.
  TUndoState Undo(TUndoState current);
  // The state undone last; `current` is kept to undo again.
  TUndoState Redo(TUndoState current);
  void Clear();

  size_t UndoCount() const { return undo_.size(); }
  size_t RedoCount() const { return redo_.size(); }
  uint64_t Bytes() const { return bytes_; }

 private:
  void Trim();
  void Push(std::deque<TUndoState>& to, TUndoState s);
  TUndoState Pop(std::deque<TUndoState>& from);

  std::deque<TUndoState> undo_;  // oldest first
  std::deque<TUndoState> redo_;  // the next to redo last
  uint64_t bytes_ = 0;
};
