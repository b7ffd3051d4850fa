// Comment text drawn with real fonts: the preview canvas the comment
// editor draws on, and burning the stored lines into the page's pixels.
// Both draw each line through RenderCommentLine, so what is burned is
// what was previewed, pixel for pixel.
//
// Sizes: a point is 96 / 72 page pixels, the size the font dialog's points
// have on the screen at 100 % zoom; the line height is the editor's
// trunc(1.5 x points). On a 1-bit page the text is drawn without
// antialiasing, in black, so it burns in black and white and never as a
// dithered grey; on other pages it is antialiased in the font's colour.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QSize>

#include <cstdint>
#include <functional>
#include <string>

#include "imaging/Bitmap.h"
#include "pseudotext/CommentEditor.h"

// The Qt font of a comment font: pixel size nearest(points x 96 / 72),
// at least 1; `monochrome` turns antialiasing off.
QFont CommentQFont(const TCommentFont& font, bool monochrome);
// The font dialog's answer as a comment font (the dialog has no colour:
// it is passed in). A font sized in pixels is taken back to points.
TCommentFont CommentFontFromQFont(const QFont& font, TColor colour);
// The comment font as the font dialog's starting value, in points.
QFont CommentDialogFont(const TCommentFont& font);
// Whether the font database knows the face (case-insensitive), for
// refusing a font that does not exist instead of drawing with a fallback.
bool CommentFontFamilyExists(const std::string& family);

QString CommentQString(const std::u32string& text);
std::u32string CommentText(const QString& text);

// Width in pixels of a line's text: the font's horizontal advance.
int32_t CommentTextWidth(const TCommentFont& font, bool monochrome, const std::u32string& text);
// One line's cell: CommentTextWidth x CommentLineHeight pixels, opaque
// white, the text with its baseline at the font's ascent, clipped to the
// cell. A line of no width gives a null image.
QImage RenderCommentLine(const TCommentFont& font, bool monochrome, const std::u32string& text);

// The preview bitmap (CommentImage) and the control showing it: the
// editor's canvas in the window.
class TCommentPreviewCanvas final : public TCommentCanvas {
 public:
  // The widest preview bitmap kept; a longer line is cut off at its right.
  static constexpr int32_t kMaxBitmapSide = 32767;

  explicit TCommentPreviewCanvas(bool monochrome = false);

  // Draw as a 1-bit page will burn: black and white. Set from the page's
  // depth when a comment starts.
  void SetMonochrome(bool monochrome);
  bool Monochrome() const { return monochrome_; }

  // The bitmap, in page pixels, and the control's size in view pixels.
  const QImage& Image() const { return image_; }
  QSize ControlSize() const { return control_; }
  // Called when the control should show the bitmap again.
  std::function<void()> OnRepaint;

  void SetFont(const TCommentFont& font) override;
  int32_t TextWidth(const std::u32string& text) override;
  void SetSize(int32_t bitmapWidth, int32_t bitmapHeight, int32_t controlWidth, int32_t controlHeight) override;
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor colour) override;
  void DrawLine(int32_t x, int32_t y, const std::u32string& text) override;
  void Repaint() override;

 private:
  TCommentFont font_;
  bool monochrome_;
  QImage image_;
  QSize control_{1, 1};
};

// Burns the lines into the page, each cell at its point, clipped to the
// page; 1-bit, 24-bit and the other depths the image model holds (colours
// stored as the nearest palette entry there). Returns true when any pixel
// of the page was written.
bool BurnComment(TBitmap& page, const TCommentBurn& burn);
