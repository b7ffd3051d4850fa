// The comment editor: a short multi-line text typed at a point of the page,
// shown in a small preview bitmap while it is typed and then burned into
// the page. This is the state machine (lines, current line, caret, keys)
// and the preview drawing expressed over a small canvas interface, so it
// runs without a window; the window's canvas draws with real fonts.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "imaging/Imgdefs.h"

// The comment font: face, size in points, style and colour.
struct TCommentFont {
  std::string Family = "DejaVu Sans";
  double Points = 8.0;
  bool Bold = false;
  bool Italic = false;
  TColor Color = 0x000000;  // black
};

// Sizes above this are taken as this one, so that a line's cell stays a
// sensible allocation whatever a dialog or a command line asks for.
inline constexpr double kMaxCommentPoints = 1000.0;

// Line height in pixels: trunc(1.5 x points), at least 1.
int32_t CommentLineHeight(double points);

// The preview bitmap as the window shows it. Coordinates are preview
// bitmap pixels; rectangles are right and bottom exclusive.
class TCommentCanvas {
 public:
  virtual ~TCommentCanvas() = default;
  // The font every later measure and draw uses.
  virtual void SetFont(const TCommentFont& font) = 0;
  // Width in pixels of a line's text.
  virtual int32_t TextWidth(const std::u32string& text) = 0;
  // Bitmap size in its own pixels and the control's size in view pixels.
  // Pixels inside both the old and the new bitmap stay; new ones are white.
  virtual void SetSize(int32_t bitmapWidth, int32_t bitmapHeight, int32_t controlWidth, int32_t controlHeight) = 0;
  virtual void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor colour) = 0;
  // One line's cell: TextWidth(text) by the line height, its top-left at
  // (x, y), the text in the font's colour on opaque white, clipped to the cell.
  virtual void DrawLine(int32_t x, int32_t y, const std::u32string& text) = 0;
  // The control shows the bitmap again.
  virtual void Repaint() = 0;
};

enum class TCommentKey { Enter, Backspace, Up, Down };

// What "Ввести" draws into the page: line k with its cell's top-left at
// (X, Y + k x LineHeight).
struct TCommentBurnLine {
  int32_t X = 0;
  int32_t Y = 0;
  std::u32string Text;
  friend bool operator==(const TCommentBurnLine&, const TCommentBurnLine&) = default;
};
struct TCommentBurn {
  TCommentFont Font;
  int32_t LineHeight = 0;
  std::vector<TCommentBurnLine> Lines;
};

class TCommentEditor {
 public:
  static constexpr int32_t kMaxLines = 50;
  // The caret: red 0, green 0, blue 255.
  static constexpr TColor kCaretColour = 0xFF0000;
  static constexpr TColor kWhite = 0xFFFFFF;

  TCommentEditor();
  // The canvas the preview is drawn on (nullptr: none, widths are 0). It
  // takes the current font at once.
  void SetCanvas(TCommentCanvas* canvas);

  // ---- state ----
  bool ModeActive() const { return modeActive_; }
  bool Typing() const { return typing_; }
  // Bitmap pixels per view pixel (100 / zoom), taken when the mode began.
  double Scale() const { return scale_; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }
  int32_t LineCount() const { return lineCount_; }
  int32_t CurrentLine() const { return line_; }
  const std::u32string& Line(int32_t i) const { return lines_.at(size_t(i)); }
  // Width in pixels of the preview bitmap as the lines need it.
  int32_t Width() const { return width_; }
  const TCommentFont& Font() const { return font_; }
  int32_t LineHeight() const { return CommentLineHeight(font_.Points); }

  // ---- commands ----
  // "Ввести комментарий" at a bitmap point of a page of the given size.
  // A point off the page starts nothing (and leaves the mode as it was);
  // otherwise the mode is entered if it was off, taking `scale`, and a new
  // empty comment starts there, discarding one being typed.
  struct TInsert {
    bool started = false;
    bool modeEntered = false;  // the window switches its menus and bands
  };
  TInsert InsertComment(int32_t x, int32_t y, int32_t pageWidth, int32_t pageHeight, double scale);
  // Keys while typing; false when the key changed nothing.
  bool KeyDown(TCommentKey key);
  // Characters typed or committed by an input method, appended to the
  // current line; control characters are left out. False when none was.
  bool TypeText(const std::u32string& text);
  // The font dialog's answer; while typing the preview is drawn again.
  void SetFont(const TCommentFont& font);
  // "Ввести" / "Сохранить комментарий": the lines in use to burn, and
  // typing ends (the mode stays). Nothing while not typing.
  std::optional<TCommentBurn> Store();
  // "Выйти" / "Вернуться в режим просмотра": an unstored comment is
  // discarded and the mode ends. False when the mode was off.
  bool Leave();

  // The view's zoom changed while the mode is on (a fit mode refits the
  // page when the window is resized): the preview control takes the new
  // scale; the bitmap and the lines stay. Ignored outside the mode and for
  // a scale that is not a positive number.
  void SetScale(double scale);

  // The burn plan of the lines in use.
  TCommentBurn BurnPlan() const;

  // ---- preview drawing ----
  void CommentShow1Str();
  void CommentShowAllStr();
  void CommentCursorOn();
  void CommentCursorOff();

 private:
  int32_t ControlSize(int32_t bitmapPixels) const;
  void ResizePreview(int32_t bitmapWidth, int32_t bitmapHeight);
  void ClearLines();

  TCommentCanvas* canvas_;
  TCommentFont font_;
  bool modeActive_ = false;
  bool typing_ = false;
  double scale_ = 1.0;
  int32_t x_ = 0;
  int32_t y_ = 0;
  std::array<std::u32string, kMaxLines> lines_;
  int32_t lineCount_ = 0;
  int32_t line_ = 0;
  int32_t width_ = 0;
  int32_t bitmapWidth_ = 1;
  int32_t bitmapHeight_ = 1;
};

// UTF-8 to and from the editor's text; malformed UTF-8 becomes U+FFFD.
std::u32string Utf8ToU32(std::string_view utf8);
std::string U32ToUtf8(std::u32string_view text);
