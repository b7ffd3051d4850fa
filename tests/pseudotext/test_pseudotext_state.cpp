// The window's pseudo-text state: what a new page forgets and what it keeps.
#include <gtest/gtest.h>

#include "pseudotext/PseudoTextState.h"

TEST(PseudoTextState, ANewPageForgetsOutlinesAndMarkingButNotTheComment) {
  TPseudoTextState s;
  EXPECT_EQ(TCommentState::kLineCount, 50);
  s.Overlay.ShowRegionsWanted = s.Overlay.ShowAreasWanted = true;
  s.Marking.MarkDragActive = true;
  s.Marking.JustDoubleClicked = true;
  s.Marking.Last.Left = 3;
  s.Marking.Last.Bottom = 9;
  ASSERT_TRUE(s.Comment.Editor.InsertComment(5, 6, 100, 100, 1.0).started);
  s.Comment.Editor.TypeText(U"Примечание");
  s.Scroll.SavedVertPos = 40;
  s.ResetForNewPage();
  EXPECT_FALSE(s.Overlay.ShowRegionsWanted || s.Overlay.ShowAreasWanted || s.Marking.MarkDragActive);
  EXPECT_EQ(s.Marking.Last.Left, -1);
  EXPECT_EQ(s.Marking.Last.Bottom, -1);
  // The double-click notice belongs to the mouse, not to the page.
  EXPECT_TRUE(s.Marking.JustDoubleClicked);
  EXPECT_TRUE(s.Comment.Editor.Typing());
  EXPECT_EQ(s.Comment.Editor.Line(0), U"Примечание");
  EXPECT_EQ(s.Scroll.SavedVertPos, 40);
}
