#include "CommentEditor.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Measures nothing and draws nothing: the editor without a window.
class TNullCanvas final : public TCommentCanvas {
 public:
  void SetFont(const TCommentFont&) override {}
  int32_t TextWidth(const std::u32string&) override { return 0; }
  void SetSize(int32_t, int32_t, int32_t, int32_t) override {}
  void FillRect(int32_t, int32_t, int32_t, int32_t, TColor) override {}
  void DrawLine(int32_t, int32_t, const std::u32string&) override {}
  void Repaint() override {}
};

TNullCanvas& NullCanvas() {
  static TNullCanvas canvas;
  return canvas;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// A column right of a text's width, stopping at the last int32 column: a
// canvas may measure a very long line as wide as int32 allows.
int32_t PastWidth(int32_t textWidth, int32_t by) {
  return int32_t(std::min<int64_t>(int64_t(std::max(textWidth, 0)) + by, INT32_MAX));
}

}  // namespace

int32_t CommentLineHeight(double points) {
  const double lh = std::trunc(1.5 * std::min(points, kMaxCommentPoints));
  return lh >= 1.0 ? int32_t(lh) : 1;  // also NaN
}

TCommentEditor::TCommentEditor() : canvas_(&NullCanvas()) {}

void TCommentEditor::SetCanvas(TCommentCanvas* canvas) {
  canvas_ = canvas ? canvas : &NullCanvas();
  canvas_->SetFont(font_);
}

int32_t TCommentEditor::ControlSize(int32_t bitmapPixels) const {
  return int32_t(std::min(std::trunc(double(bitmapPixels) / scale_), double(INT32_MAX)));
}

void TCommentEditor::ResizePreview(int32_t bitmapWidth, int32_t bitmapHeight) {
  bitmapWidth_ = bitmapWidth;
  bitmapHeight_ = bitmapHeight;
  canvas_->SetSize(bitmapWidth, bitmapHeight, ControlSize(bitmapWidth), ControlSize(bitmapHeight));
}

void TCommentEditor::ClearLines() {
  for (std::u32string& l : lines_) l.clear();
}

TCommentEditor::TInsert TCommentEditor::InsertComment(int32_t x, int32_t y, int32_t pageWidth, int32_t pageHeight,
                                                      double scale) {
  TInsert r;
  if (x < 0 || y < 0 || x >= pageWidth || y >= pageHeight) return r;
  if (!modeActive_) {
    // A zoom of 0 or less cannot come from the view; 1:1 keeps the preview usable.
    scale_ = (std::isfinite(scale) && scale > 0.0) ? scale : 1.0;
    modeActive_ = true;
    r.modeEntered = true;
  }
  x_ = x;
  y_ = y;
  const int32_t lh = LineHeight();
  ResizePreview(6, lh);
  // The bitmap may still hold the last comment's pixels.
  canvas_->FillRect(0, 0, 6, lh, kWhite);
  ClearLines();
  line_ = 0;
  lineCount_ = 1;
  width_ = 1;
  typing_ = true;
  CommentCursorOn();
  canvas_->Repaint();
  r.started = true;
  return r;
}

bool TCommentEditor::KeyDown(TCommentKey key) {
  if (!typing_) return false;
  switch (key) {
    case TCommentKey::Enter: {
      // The table has no room for another line.
      if (lineCount_ >= kMaxLines) return false;
      CommentCursorOff();
      ++line_;
      for (int32_t i = lineCount_; i > line_; --i) lines_[size_t(i)] = std::move(lines_[size_t(i - 1)]);
      lines_[size_t(line_)].clear();
      ++lineCount_;
      CommentShowAllStr();
      return true;
    }
    case TCommentKey::Backspace: {
      CommentCursorOff();
      std::u32string& l = lines_[size_t(line_)];
      if (!l.empty()) {
        l.pop_back();
        CommentShow1Str();
      }
      return true;
    }
    case TCommentKey::Up:
      if (line_ <= 0) return false;
      CommentCursorOff();
      --line_;
      CommentShow1Str();
      return true;
    case TCommentKey::Down:
      if (line_ + 1 >= lineCount_) return false;
      CommentCursorOff();
      ++line_;
      CommentShow1Str();
      return true;
  }
  return false;
}

bool TCommentEditor::TypeText(const std::u32string& text) {
  if (!typing_) return false;
  std::u32string& l = lines_[size_t(line_)];
  const size_t before = l.size();
  for (char32_t c : text)
    if (!IsControl(c)) l.push_back(c);
  if (l.size() == before) return false;
  CommentShow1Str();
  return true;
}

void TCommentEditor::SetFont(const TCommentFont& font) {
  font_ = font;
  canvas_->SetFont(font_);
  if (typing_) CommentShowAllStr();
}

std::optional<TCommentBurn> TCommentEditor::Store() {
  if (!typing_) return std::nullopt;
  TCommentBurn burn = BurnPlan();
  ResizePreview(1, 1);
  typing_ = false;
  return burn;
}

bool TCommentEditor::Leave() {
  if (!modeActive_) return false;
  ClearLines();
  lineCount_ = 1;
  line_ = 0;
  typing_ = false;
  modeActive_ = false;
  ResizePreview(1, 1);
  return true;
}

void TCommentEditor::SetScale(double scale) {
  if (!modeActive_ || !std::isfinite(scale) || scale <= 0.0) return;
  scale_ = scale;
  ResizePreview(bitmapWidth_, bitmapHeight_);
  canvas_->Repaint();
}

TCommentBurn TCommentEditor::BurnPlan() const {
  TCommentBurn burn;
  burn.Font = font_;
  burn.LineHeight = LineHeight();
  // A line that would start past the last int32 row lies below any page:
  // it is kept there instead of wrapping round to the top.
  for (int32_t k = 0; k < lineCount_; ++k)
    burn.Lines.push_back({x_, int32_t(std::min<int64_t>(int64_t(y_) + int64_t(k) * burn.LineHeight, INT32_MAX)),
                          lines_[size_t(k)]});
  return burn;
}

void TCommentEditor::CommentShow1Str() {
  const int32_t lh = LineHeight();
  const std::u32string& text = lines_[size_t(line_)];
  const int32_t w = PastWidth(canvas_->TextWidth(text), 6);
  if (w > width_) {
    width_ = w;
    ResizePreview(w, bitmapHeight_);
  }
  const int32_t top = line_ * lh;
  canvas_->FillRect(0, top, width_, top + lh, kWhite);
  canvas_->DrawLine(0, top, text);
  CommentCursorOn();
  canvas_->Repaint();
}

void TCommentEditor::CommentShowAllStr() {
  const int32_t lh = LineHeight();
  int32_t w = 0;
  for (int32_t k = 0; k < lineCount_; ++k) w = std::max(w, PastWidth(canvas_->TextWidth(lines_[size_t(k)]), 6));
  width_ = w;
  const int32_t th = lineCount_ * lh;
  ResizePreview(width_, th);
  canvas_->FillRect(0, 0, width_, th, kWhite);
  for (int32_t k = 0; k < lineCount_; ++k) canvas_->DrawLine(0, k * lh, lines_[size_t(k)]);
  CommentCursorOn();
  canvas_->Repaint();
}

void TCommentEditor::CommentCursorOn() {
  const int32_t x = canvas_->TextWidth(lines_[size_t(line_)]);
  const int32_t y = line_ * LineHeight();
  canvas_->FillRect(PastWidth(x, 1), y + 1, PastWidth(x, 5), y + LineHeight(), kCaretColour);
}

void TCommentEditor::CommentCursorOff() {
  const int32_t x = canvas_->TextWidth(lines_[size_t(line_)]);
  const int32_t y = line_ * LineHeight();
  canvas_->FillRect(PastWidth(x, 1), y, PastWidth(x, 5), y + LineHeight(), kWhite);
}

std::u32string Utf8ToU32(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    const uint8_t b = uint8_t(s[i]);
    int len = 0;
    char32_t c = 0;
    char32_t min = 0;
    if (b < 0x80) {
      out.push_back(b);
      ++i;
      continue;
    } else if ((b & 0xE0) == 0xC0) {
      len = 2, c = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
      len = 3, c = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
      len = 4, c = b & 0x07, min = 0x10000;
    }
    bool ok = len > 0 && i + size_t(len) <= s.size();
    for (int k = 1; ok && k < len; ++k) {
      const uint8_t t = uint8_t(s[i + size_t(k)]);
      if ((t & 0xC0) != 0x80) ok = false;
      else c = (c << 6) | (t & 0x3F);
    }
    if (ok && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) ok = false;
    if (!ok) {
      // One replacement per bad lead byte; the next byte starts afresh.
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(c);
    i += size_t(len);
  }
  return out;
}

std::string U32ToUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = U'\uFFFD';
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      out.push_back(char(0xF0 | (c >> 18)));
      out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
  return out;
}
