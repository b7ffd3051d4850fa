#include "UndoHistory.h"

#include <algorithm>
#include <utility>

uint64_t TUndoHistory::Cost(const TUndoState& s) {
  const TBitmap& p = s.Page;
  uint64_t page = 0;
  if (p.PixelFormat() == TPixelFormat::pf24bit || p.PixelFormat() == TPixelFormat::pf1bit) {
    page = TBitmap::RowBytesFor(p.Width(), 24) * uint64_t(p.Height());
    // Rounded up, and never below what a narrow page's padded rows hold.
    if (p.PixelFormat() == TPixelFormat::pf1bit) page = std::max<uint64_t>((page + 7) / 8, p.BitsSize());
  } else {
    page = p.BitsSize() + p.palette.size() * sizeof(TRGB);
  }
  return page + uint64_t(s.Regions.Count()) * sizeof(TRegionRec) + uint64_t(s.Areas.Count()) * sizeof(TAreaRec);
}

void TUndoHistory::Push(std::deque<TUndoState>& to, TUndoState s) {
  bytes_ += Cost(s);
  to.push_back(std::move(s));
}

TUndoState TUndoHistory::Pop(std::deque<TUndoState>& from) {
  TUndoState s = std::move(from.back());
  from.pop_back();
  bytes_ -= Cost(s);
  return s;
}

// The oldest undo state goes first; only when none is left does the redo
// state farthest from the page go.
void TUndoHistory::Trim() {
  while (!undo_.empty() || !redo_.empty()) {
    if (undo_.size() + redo_.size() <= kMaxSteps && bytes_ <= kMaxBytes) return;
    std::deque<TUndoState>& from = undo_.empty() ? redo_ : undo_;
    bytes_ -= Cost(from.front());
    from.pop_front();
  }
}

void TUndoHistory::Record(TUndoState before) {
  while (!redo_.empty()) Pop(redo_);
  if (Cost(before) > kMaxBytes) {
    Clear();
    return;
  }
  Push(undo_, std::move(before));
  Trim();
}

TUndoState TUndoHistory::Undo(TUndoState current) {
  if (undo_.empty()) return current;
  TUndoState back = Pop(undo_);
  Push(redo_, std::move(current));
  Trim();
  return back;
}

TUndoState TUndoHistory::Redo(TUndoState current) {
  if (redo_.empty()) return current;
  TUndoState next = Pop(redo_);
  Push(undo_, std::move(current));
  Trim();
  return next;
}

void TUndoHistory::Clear() {
  undo_.clear();
  redo_.clear();
  bytes_ = 0;
}
