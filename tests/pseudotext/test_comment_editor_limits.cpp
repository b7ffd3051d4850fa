// The comment editor at the edges of int32: a canvas that measures a line
// as wide as int32 allows, and a comment started near the last row.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "pseudotext/CommentEditor.h"

namespace {

// Measures every non-empty line as `width` pixels and records the calls
// the limits show in.
class TWideCanvas final : public TCommentCanvas {
 public:
  int32_t width = 0;
  int32_t bw = 0;
  struct TFill {
    int32_t x1, y1, x2, y2;
    TColor colour;
  };
  std::vector<TFill> fills;

  void SetFont(const TCommentFont&) override {}
  int32_t TextWidth(const std::u32string& t) override { return t.empty() ? 0 : width; }
  void SetSize(int32_t w, int32_t, int32_t, int32_t) override { bw = w; }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor c) override { fills.push_back({x1, y1, x2, y2, c}); }
  void DrawLine(int32_t, int32_t, const std::u32string&) override {}
  void Repaint() override {}
};

}  // namespace

TEST(CommentEditorLimits, AVeryWideLineStopsAtTheLastColumn) {
  const struct {
    int32_t textWidth;
    int32_t previewWidth, caretLeft, caretRight;
  } cases[] = {
      {INT32_MAX - 6, INT32_MAX, INT32_MAX - 5, INT32_MAX - 1},
      {INT32_MAX - 3, INT32_MAX, INT32_MAX - 2, INT32_MAX},
      {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.textWidth);
    TWideCanvas canvas;
    canvas.width = c.textWidth;
    TCommentEditor ed;
    ed.SetCanvas(&canvas);
    ASSERT_TRUE(ed.InsertComment(0, 0, 10, 10, 1.0).started);
    ASSERT_TRUE(ed.TypeText(U"x"));
    EXPECT_EQ(ed.Width(), c.previewWidth);
    EXPECT_EQ(canvas.bw, c.previewWidth);
    ASSERT_FALSE(canvas.fills.empty());
    const TWideCanvas::TFill caret = canvas.fills.back();
    EXPECT_EQ(caret.colour, TCommentEditor::kCaretColour);
    EXPECT_EQ(caret.x1, c.caretLeft);
    EXPECT_EQ(caret.x2, c.caretRight);
    // Enter measures every line again and erases the caret first.
    ASSERT_TRUE(ed.KeyDown(TCommentKey::Enter));
    EXPECT_EQ(ed.Width(), c.previewWidth);
    EXPECT_EQ(canvas.bw, c.previewWidth);
  }
}

TEST(CommentEditorLimits, LinesPastTheLastRowStayThereInsteadOfWrapping) {
  TCommentEditor ed;
  ASSERT_TRUE(ed.InsertComment(0, INT32_MAX - 20, 10, INT32_MAX, 1.0).started);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(ed.KeyDown(TCommentKey::Enter));
  const TCommentBurn plan = ed.BurnPlan();
  ASSERT_EQ(plan.LineHeight, 12);
  std::vector<int32_t> rows;
  for (const TCommentBurnLine& l : plan.Lines) rows.push_back(l.Y);
  EXPECT_EQ(rows, (std::vector<int32_t>{INT32_MAX - 20, INT32_MAX - 8, INT32_MAX, INT32_MAX}));
}
