// What the window knows about pseudo-text mode beyond the lists of the
// document: which outlines the user wants, the marking with the mouse, the
// comment being typed and the scroll position to come back to. A plain
// aggregate of one small struct per feature; each feature's own class
// (layout, marking, keys assembly, area editing, comment editor) joins its
// struct here when it is built. No Qt: the window forwards bitmap
// coordinates and keys to it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "CommentEditor.h"
#include "Marking.h"

// The outline menu items as the user ticked them; they count only while the
// document is in pseudo-text mode.
struct TOverlayWish {
  bool ShowRegionsWanted = false;
  bool ShowAreasWanted = false;
};

// Marking regions with the mouse: the drag, the double-click notice and the
// bounds of the block toggled last (TMarkDrag), and where the pointer was
// last seen over the page view, in view pixels (the double-click and the
// popup item "Псевдотекст области" show the area under it).
struct TMarkingState : TMarkDrag {
  int32_t MouseX = 0;
  int32_t MouseY = 0;
};

// The comment typed onto the page: the editor holds the mode, the lines,
// the caret and the font; the window gives it the preview canvas.
struct TCommentState {
  static constexpr int kLineCount = TCommentEditor::kMaxLines;
  TCommentEditor Editor;
};

// Where the main view was scrolled to when another display took its place.
struct TSavedScroll {
  int32_t SavedHorzPos = 0;
  int32_t SavedHorzRange = 0;
  int32_t SavedVertPos = 0;
  int32_t SavedVertRange = 0;
};

// What the scroll box shows: the page view, or in its place the pseudo-text
// display of an area or the keys image.
enum class TShownDisplay { sdPage, sdPseudoText, sdKeys };
struct TDisplayState {
  TShownDisplay Shown = TShownDisplay::sdPage;
};

struct TPseudoTextState {
  TOverlayWish Overlay;
  TMarkingState Marking;
  TCommentState Comment;
  TSavedScroll Scroll;
  TDisplayState Display;
  // A newly opened page starts with no outlines wished and no marking.
  void ResetForNewPage();
};
