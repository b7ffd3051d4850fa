// The window's pseudo-text state: what a new page forgets and what it keeps.
#include <gtest/gtest.h>

#include "pseudotext/PseudoTextState.h"

TEST(PseudoTextState, ANewPageForgetsOutlinesAndMarkingButNotTheComment) {
  TPseudoTextState s;
  EXPECT_EQ(s.Comment.CommentLines.size(), size_t(TCommentState::kLineCount));
  s.Overlay.ShowRegionsWanted = s.Overlay.ShowAreasWanted = true;
  s.Marking.MarkDragActive = true;
  s.Marking.JustDoubleClicked = true;
  s.Marking.LastToggledLeft = 3;
  s.Marking.LastToggledBottom = 9;
  s.Comment.CommentLines[0] = "Примечание";
  s.Scroll.SavedVertPos = 40;
  s.ResetForNewPage();
  EXPECT_FALSE(s.Overlay.ShowRegionsWanted || s.Overlay.ShowAreasWanted || s.Marking.MarkDragActive);
  EXPECT_EQ(s.Marking.LastToggledLeft, -1);
  EXPECT_EQ(s.Marking.LastToggledBottom, -1);
  // The double-click notice belongs to the mouse, not to the page.
  EXPECT_TRUE(s.Marking.JustDoubleClicked);
  EXPECT_EQ(s.Comment.CommentLines[0], "Примечание");
  EXPECT_EQ(s.Scroll.SavedVertPos, 40);
}
