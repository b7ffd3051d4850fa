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

// The outline menu items as the user ticked them; they count only while the
// document is in pseudo-text mode.
struct TOverlayWish {
  bool ShowRegionsWanted = false;
  bool ShowAreasWanted = false;
};

// Marking regions with the mouse.
struct TMarkingState {
  bool MarkDragActive = false;
  bool JustDoubleClicked = false;
  // Bounds of the block toggled last by a drag; -1 when none.
  int32_t LastToggledLeft = -1;
  int32_t LastToggledRight = -1;
  int32_t LastToggledTop = -1;
  int32_t LastToggledBottom = -1;

  // Forgets the drag and the block toggled last.
  void Reset();
};

// The comment typed onto the page.
struct TCommentState {
  static constexpr int kLineCount = 50;
  bool CommentModeActive = false;
  bool CommentTyping = false;
  std::vector<std::string> CommentLines = std::vector<std::string>(kLineCount);  // UTF-8
};

// Where the main view was scrolled to when another display took its place.
struct TSavedScroll {
  int32_t SavedHorzPos = 0;
  int32_t SavedHorzRange = 0;
  int32_t SavedVertPos = 0;
  int32_t SavedVertRange = 0;
};

struct TPseudoTextState {
  TOverlayWish Overlay;
  TMarkingState Marking;
  TCommentState Comment;
  TSavedScroll Scroll;
  // A newly opened page starts with no outlines wished and no marking.
  void ResetForNewPage();
};
