// The comment editor's state machine and its preview drawing, over a fake
// canvas whose text is 5 pixels per character and whose pixels record
// which character (or fill colour) covers them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "pseudotext/CommentEditor.h"

namespace {

class TFakeCanvas final : public TCommentCanvas {
 public:
  static constexpr int32_t kCharWidth = 5;
  static constexpr uint32_t kTextTag = 0x1000000;

  int32_t lh = 12;
  int32_t bw = 0, bh = 0, cw = 0, ch = 0;
  std::vector<uint32_t> px;
  int ops = 0;

  void SetFont(const TCommentFont& f) override {
    lh = CommentLineHeight(f.Points);
    ++ops;
  }
  int32_t TextWidth(const std::u32string& t) override { return kCharWidth * int32_t(t.size()); }
  void SetSize(int32_t w, int32_t h, int32_t controlW, int32_t controlH) override {
    std::vector<uint32_t> fresh(size_t(w) * size_t(h), TCommentEditor::kWhite);
    for (int32_t y = 0; y < std::min(h, bh); ++y)
      for (int32_t x = 0; x < std::min(w, bw); ++x) fresh[size_t(y) * size_t(w) + size_t(x)] = At(x, y);
    px.swap(fresh);
    bw = w, bh = h, cw = controlW, ch = controlH;
    ++ops;
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor c) override {
    Paint(x1, y1, x2, y2, c);
    ++ops;
  }
  void DrawLine(int32_t x, int32_t y, const std::u32string& t) override {
    for (size_t i = 0; i < t.size(); ++i) {
      const int32_t l = x + kCharWidth * int32_t(i);
      Paint(l, y, l + kCharWidth, y + lh, kTextTag + uint32_t(t[i]));
    }
    ++ops;
  }
  void Repaint() override { ++ops; }

  uint32_t At(int32_t x, int32_t y) const { return px[size_t(y) * size_t(bw) + size_t(x)]; }
  // The middle row of line k's band, runs of equal pixels shown once: the
  // character, '|' for the caret, '.' for white.
  std::u32string Band(int32_t k) const {
    std::u32string s;
    const int32_t y = k * lh + lh / 2;
    for (int32_t x = 0; x < bw; ++x) {
      const uint32_t v = At(x, y);
      const char32_t c = v >= kTextTag ? char32_t(v - kTextTag)
                         : v == TCommentEditor::kCaretColour ? U'|'
                         : v == TCommentEditor::kWhite       ? U'.'
                                                             : U'?';
      if (s.empty() || s.back() != c) s.push_back(c);
    }
    return s;
  }

 private:
  void Paint(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t v) {
    for (int32_t y = std::max(y1, 0); y < std::min(y2, bh); ++y)
      for (int32_t x = std::max(x1, 0); x < std::min(x2, bw); ++x) px[size_t(y) * size_t(bw) + size_t(x)] = v;
  }
};

struct Fixture {
  TFakeCanvas canvas;
  TCommentEditor ed;
  Fixture() { ed.SetCanvas(&canvas); }
  void Start(double scale = 1.0) { ASSERT_TRUE(ed.InsertComment(40, 30, 200, 100, scale).started); }
  void Type(const char32_t* s) { ed.TypeText(s); }
  void Key(TCommentKey k, int times = 1) {
    for (int i = 0; i < times; ++i) ed.KeyDown(k);
  }
};

std::vector<std::u32string> Lines(const TCommentEditor& ed) {
  std::vector<std::u32string> v;
  for (int32_t i = 0; i < ed.LineCount(); ++i) v.push_back(ed.Line(i));
  return v;
}

}  // namespace

TEST(CommentEditor, ACharacterAfterUpGoesToTheEndOfTheFirstLine) {
  Fixture f;
  f.Start();
  f.Type(U"abc");
  f.Key(TCommentKey::Enter);
  f.Type(U"de");
  f.Key(TCommentKey::Up);
  f.Type(U"f");
  EXPECT_EQ(Lines(f.ed), (std::vector<std::u32string>{U"abcf", U"de"}));
  EXPECT_EQ(f.ed.CurrentLine(), 0);
  // The preview: the caret one pixel right of the first line's text, the
  // second line's caret erased when Up left it.
  EXPECT_EQ(f.canvas.Band(0), U"abcf.|.");
  EXPECT_EQ(f.canvas.Band(1), U"de.");
  const int32_t x = 4 * TFakeCanvas::kCharWidth;
  EXPECT_EQ(f.canvas.At(x, 5), TCommentEditor::kWhite);
  EXPECT_EQ(f.canvas.At(x + 1, 1), TCommentEditor::kCaretColour);
  EXPECT_EQ(f.canvas.At(x + 4, 11), TCommentEditor::kCaretColour);
  EXPECT_EQ(f.canvas.At(x + 1, 0), TCommentEditor::kWhite);  // the caret starts a row down
  EXPECT_EQ(f.canvas.At(x + 5, 5), TCommentEditor::kWhite);
}

TEST(CommentEditor, BackspaceNeverJoinsLines) {
  Fixture f;
  f.Start();
  f.Type(U"ab");
  f.Key(TCommentKey::Enter);
  EXPECT_EQ(f.canvas.Band(1), U".|.");
  f.Key(TCommentKey::Backspace, 3);
  EXPECT_EQ(Lines(f.ed), (std::vector<std::u32string>{U"ab", U""}));
  EXPECT_EQ(f.ed.CurrentLine(), 1);
  EXPECT_EQ(f.canvas.Band(1), U".");  // the caret is erased and comes back with the next redraw
  f.Type(U"x");
  EXPECT_EQ(f.canvas.Band(1), U"x.|.");
  f.Key(TCommentKey::Up);
  f.Key(TCommentKey::Backspace);
  EXPECT_EQ(Lines(f.ed), (std::vector<std::u32string>{U"a", U"x"}));
  EXPECT_EQ(f.canvas.Band(0), U"a.|.");
}

TEST(CommentEditor, UpOnTheFirstAndDownOnTheLastLineDoNothing) {
  Fixture f;
  f.Start();
  f.Type(U"ab");
  const int before = f.canvas.ops;
  EXPECT_FALSE(f.ed.KeyDown(TCommentKey::Up));
  EXPECT_FALSE(f.ed.KeyDown(TCommentKey::Down));
  EXPECT_EQ(f.canvas.ops, before);
  EXPECT_EQ(f.canvas.Band(0), U"ab.|.");
  f.Key(TCommentKey::Enter);
  f.Type(U"cd");
  EXPECT_FALSE(f.ed.KeyDown(TCommentKey::Down));
  EXPECT_TRUE(f.ed.KeyDown(TCommentKey::Up));
  EXPECT_FALSE(f.ed.KeyDown(TCommentKey::Up));
  EXPECT_TRUE(f.ed.KeyDown(TCommentKey::Down));
  EXPECT_EQ(f.ed.CurrentLine(), 1);
  EXPECT_EQ(f.canvas.Band(0), U"ab.");
  EXPECT_EQ(f.canvas.Band(1), U"cd.|.");
}

TEST(CommentEditor, EnterOpensAnEmptyLineAfterTheCurrentOneAndStopsAtFifty) {
  Fixture f;
  f.Start();
  f.Type(U"a");
  f.Key(TCommentKey::Enter);
  f.Type(U"b");
  f.Key(TCommentKey::Enter);
  f.Type(U"c");
  f.Key(TCommentKey::Up, 2);
  f.Key(TCommentKey::Enter);  // the text is not split: a new line after "a"
  EXPECT_EQ(Lines(f.ed), (std::vector<std::u32string>{U"a", U"", U"b", U"c"}));
  EXPECT_EQ(f.ed.CurrentLine(), 1);
  EXPECT_EQ(f.canvas.Band(2), U"b.");

  f.Key(TCommentKey::Enter, TCommentEditor::kMaxLines - 4);
  ASSERT_EQ(f.ed.LineCount(), TCommentEditor::kMaxLines);
  const int before = f.canvas.ops;
  EXPECT_FALSE(f.ed.KeyDown(TCommentKey::Enter));
  EXPECT_EQ(f.ed.LineCount(), TCommentEditor::kMaxLines);
  EXPECT_EQ(f.canvas.ops, before);  // not even the caret is touched
  f.Type(U"z");
  EXPECT_EQ(f.ed.Line(f.ed.CurrentLine()), U"z");
  EXPECT_EQ(f.ed.Line(TCommentEditor::kMaxLines - 1), U"c");
  EXPECT_EQ(f.canvas.bh, TCommentEditor::kMaxLines * 12);
}

TEST(CommentEditor, LineHeightIsOneAndAHalfTimesThePoints) {
  const struct {
    double points;
    int32_t lh;
  } cases[] = {{8, 12}, {9, 13}, {10, 15}, {10.5, 15}, {12, 18}, {72, 108}, {1000, 1500}, {1e9, 1500}, {0, 1}, {-4, 1}, {std::nan(""), 1}};
  for (const auto& c : cases) EXPECT_EQ(CommentLineHeight(c.points), c.lh) << c.points;

  Fixture f;
  EXPECT_EQ(f.ed.Font().Family, "DejaVu Sans");
  EXPECT_EQ(f.ed.Font().Points, 8.0);
  f.Start();
  EXPECT_EQ(f.canvas.bh, 12);
  f.Type(U"ab");
  f.Key(TCommentKey::Enter, 2);
  EXPECT_EQ(f.canvas.bh, 36);
  const TCommentBurn plan = f.ed.BurnPlan();
  EXPECT_EQ(plan.LineHeight, 12);
  ASSERT_EQ(plan.Lines.size(), 3u);
  EXPECT_EQ(plan.Lines[2].Y, 30 + 24);

  TCommentFont big;
  big.Points = 12;
  big.Bold = true;
  f.ed.SetFont(big);  // while typing the whole preview is drawn again
  EXPECT_EQ(f.canvas.lh, 18);
  EXPECT_EQ(f.canvas.bh, 54);
  EXPECT_EQ(f.canvas.Band(0), U"ab.");
  EXPECT_EQ(f.canvas.Band(2), U".|.");
  EXPECT_EQ(f.ed.BurnPlan().Lines[1].Y, 30 + 18);
}

TEST(CommentEditor, PreviewSizesFollowTheZoom) {
  const struct {
    double scale;  // 100 / zoom
    int32_t startControl[2], typedControl[2], twoLinesControl[2];
  } cases[] = {
      {1.0, {6, 12}, {26, 12}, {26, 24}},
      {2.0, {3, 6}, {13, 6}, {13, 12}},     // 50 %
      {0.5, {12, 24}, {52, 24}, {52, 48}},  // 200 %
      {4.0, {1, 3}, {6, 3}, {6, 6}},        // 25 %
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    Fixture f;
    f.Start(c.scale);
    EXPECT_EQ(f.ed.Scale(), c.scale);
    EXPECT_EQ(f.canvas.bw, 6);  // the bitmap is in page pixels whatever the zoom
    EXPECT_EQ(f.canvas.bh, 12);
    EXPECT_EQ(f.canvas.cw, c.startControl[0]);
    EXPECT_EQ(f.canvas.ch, c.startControl[1]);
    f.Type(U"abcd");
    EXPECT_EQ(f.canvas.bw, 26);
    EXPECT_EQ(f.ed.Width(), 26);
    EXPECT_EQ(f.canvas.cw, c.typedControl[0]);
    EXPECT_EQ(f.canvas.ch, c.typedControl[1]);
    f.Key(TCommentKey::Enter);
    EXPECT_EQ(f.canvas.bh, 24);
    EXPECT_EQ(f.canvas.cw, c.twoLinesControl[0]);
    EXPECT_EQ(f.canvas.ch, c.twoLinesControl[1]);
  }
}

TEST(CommentEditor, UnicodeTextAndInputMethodCommits) {
  Fixture f;
  f.Start();
  EXPECT_TRUE(f.ed.TypeText(U"Получено"));  // a commit of several characters
  EXPECT_FALSE(f.ed.TypeText(U"\r\b\t\x1b\x7f\x85"));  // control characters only
  EXPECT_TRUE(f.ed.TypeText(U"\r24.12\t"));
  EXPECT_EQ(f.ed.Line(0), U"Получено24.12");
  f.Key(TCommentKey::Backspace, 6);
  EXPECT_EQ(f.ed.Line(0), U"Получен");  // one character at a time, not one byte
  EXPECT_EQ(f.canvas.Band(0), U"Получен.|.");

  const std::string utf8 = "Получено 24.12.2026 — ёЁ 😀";
  EXPECT_EQ(U32ToUtf8(Utf8ToU32(utf8)), utf8);
  EXPECT_EQ(Utf8ToU32(utf8).size(), 26u);
  EXPECT_EQ(Utf8ToU32("a\xD0"), U"a\uFFFD");                 // cut short
  EXPECT_EQ(Utf8ToU32("\xC0\xAF" "b"), U"\uFFFD\uFFFDb");    // overlong
  EXPECT_EQ(Utf8ToU32("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD");  // a surrogate
}

TEST(CommentEditor, StoreGivesTheLinesInUseAtTheClickedPoint) {
  Fixture f;
  EXPECT_FALSE(f.ed.KeyDown(TCommentKey::Enter));  // not typing: keys are ignored
  EXPECT_FALSE(f.ed.TypeText(U"x"));
  EXPECT_FALSE(f.ed.Store());
  const TCommentEditor::TInsert first = f.ed.InsertComment(40, 30, 200, 100, 1.0);
  EXPECT_TRUE(first.started);
  EXPECT_TRUE(first.modeEntered);
  f.Type(U"один");
  f.Key(TCommentKey::Enter);
  f.Key(TCommentKey::Enter);
  f.Type(U"три");
  const std::optional<TCommentBurn> burn = f.ed.Store();
  ASSERT_TRUE(burn);
  EXPECT_EQ(burn->Lines, (std::vector<TCommentBurnLine>{{40, 30, U"один"}, {40, 42, U""}, {40, 54, U"три"}}));
  EXPECT_FALSE(f.ed.Typing());
  EXPECT_TRUE(f.ed.ModeActive());
  EXPECT_EQ(f.canvas.bw, 1);
  EXPECT_EQ(f.canvas.bh, 1);
  EXPECT_FALSE(f.ed.TypeText(U"x"));
  EXPECT_FALSE(f.ed.Store());

  // The next comment: the mode is already on and keeps its scale.
  const TCommentEditor::TInsert second = f.ed.InsertComment(7, 8, 200, 100, 3.0);
  EXPECT_TRUE(second.started);
  EXPECT_FALSE(second.modeEntered);
  EXPECT_EQ(f.ed.Scale(), 1.0);
  EXPECT_EQ(Lines(f.ed), (std::vector<std::u32string>{U""}));
  EXPECT_EQ(f.ed.BurnPlan().Lines, (std::vector<TCommentBurnLine>{{7, 8, U""}}));
}

TEST(CommentEditor, StartingAgainDiscardsTheTextAndClearsThePreview) {
  Fixture f;
  f.Start();
  f.Type(U"abc");
  f.Key(TCommentKey::Enter);
  f.Type(U"d");
  ASSERT_TRUE(f.ed.InsertComment(1, 2, 200, 100, 1.0).started);
  EXPECT_EQ(f.ed.LineCount(), 1);
  EXPECT_EQ(f.ed.CurrentLine(), 0);
  EXPECT_EQ(f.ed.Line(0), U"");
  EXPECT_EQ(f.ed.Line(1), U"");
  EXPECT_EQ(f.canvas.bw, 6);
  EXPECT_EQ(f.canvas.bh, 12);
  EXPECT_EQ(f.canvas.Band(0), U".|.");
  EXPECT_EQ(f.canvas.At(0, 0), TCommentEditor::kWhite);  // nothing of "abc" is left
}

TEST(CommentEditor, AClickOffThePageStartsNothing) {
  Fixture f;
  const struct {
    int32_t x, y;
  } off[] = {{-1, 5}, {5, -1}, {200, 5}, {5, 100}, {INT32_MIN, INT32_MAX}};
  for (const auto& p : off) {
    const TCommentEditor::TInsert r = f.ed.InsertComment(p.x, p.y, 200, 100, 1.0);
    EXPECT_FALSE(r.started);
    EXPECT_FALSE(r.modeEntered);
  }
  EXPECT_FALSE(f.ed.ModeActive());
  EXPECT_EQ(f.canvas.ops, 1);  // only the font the canvas took
  EXPECT_TRUE(f.ed.InsertComment(199, 99, 200, 100, 1.0).started);
}

TEST(CommentEditor, LeaveDiscardsTheCommentAndEndsTheMode) {
  Fixture f;
  EXPECT_FALSE(f.ed.Leave());
  f.Start();
  f.Type(U"ab");
  f.Key(TCommentKey::Enter);
  EXPECT_TRUE(f.ed.Leave());
  EXPECT_FALSE(f.ed.ModeActive());
  EXPECT_FALSE(f.ed.Typing());
  EXPECT_EQ(Lines(f.ed), (std::vector<std::u32string>{U""}));
  EXPECT_FALSE(f.ed.Store());
  EXPECT_EQ(f.canvas.bw, 1);
  EXPECT_EQ(f.canvas.cw, 1);
  // A new mode takes the new zoom.
  EXPECT_TRUE(f.ed.InsertComment(0, 0, 10, 10, 2.0).modeEntered);
  EXPECT_EQ(f.ed.Scale(), 2.0);
}

TEST(CommentEditor, AZoomChangeInTheModeResizesOnlyTheControl) {
  Fixture f;
  f.ed.SetScale(2.0);  // outside the mode: nothing
  EXPECT_EQ(f.ed.Scale(), 1.0);
  f.Start(1.0);
  f.Type(U"abcd");
  f.Key(TCommentKey::Enter);
  f.Type(U"x");
  ASSERT_EQ(f.canvas.bw, 26);
  ASSERT_EQ(f.canvas.bh, 24);
  f.ed.SetScale(2.0);
  EXPECT_EQ(f.ed.Scale(), 2.0);
  EXPECT_EQ(std::make_pair(f.canvas.bw, f.canvas.bh), std::make_pair(26, 24));
  EXPECT_EQ(std::make_pair(f.canvas.cw, f.canvas.ch), std::make_pair(13, 12));
  EXPECT_EQ(f.canvas.Band(0), U"abcd.");
  EXPECT_EQ(f.canvas.Band(1), U"x.|.");
  for (double bad : {0.0, -1.0, std::nan("")}) {
    f.ed.SetScale(bad);
    EXPECT_EQ(f.ed.Scale(), 2.0);
  }
  // The next comment keeps the scale the mode has now.
  ASSERT_TRUE(f.ed.InsertComment(1, 1, 200, 100, 1.0).started);
  EXPECT_EQ(f.ed.Scale(), 2.0);
  EXPECT_EQ(std::make_pair(f.canvas.cw, f.canvas.ch), std::make_pair(3, 6));
}
