// Comment text with real fonts: the preview canvas under the comment
// editor, and burning the stored lines into 1-bit and 24-bit pages.
#include <gtest/gtest.h>

#include <algorithm>

#include <QFontInfo>

#include <string>

#include "AppEnvironment.h"
#include "textpaint/CommentPainter.h"
#include "pseudotext/CommentEditor.h"

namespace {

struct TInkBox {
  int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

// Pixels of `after` that differ from `before`.
TInkBox Changed(const TBitmap& before, const TBitmap& after) {
  TInkBox b;
  for (int32_t y = 0; y < after.Height(); ++y)
    for (int32_t x = 0; x < after.Width(); ++x)
      if (!(before.Pixel(x, y) == after.Pixel(x, y))) {
        b.left = std::min(b.left, x), b.top = std::min(b.top, y);
        b.right = std::max(b.right, x), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

int32_t BlackIn(const TBitmap& page, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  int32_t n = 0;
  for (int32_t y = y1; y < y2; ++y)
    for (int32_t x = x1; x < x2; ++x) n += page.GetBit(x, y) ? 0 : 1;
  return n;
}

// Types the lines into an editor drawing on `canvas`, starting at (x, y).
TCommentBurn TypeAndStore(TCommentPreviewCanvas& canvas, TCommentEditor& ed, int32_t x, int32_t y, int32_t w,
                          int32_t h, const std::vector<std::u32string>& lines) {
  ed.SetCanvas(&canvas);
  EXPECT_TRUE(ed.InsertComment(x, y, w, h, 1.0).started);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) ed.KeyDown(TCommentKey::Enter);
    ed.TypeText(lines[i]);
  }
  return *ed.Store();
}

}  // namespace

TEST(CommentPainter, TheDefaultFaceIsInstalledAndSizedInPoints) {
  const TCommentFont def;
  EXPECT_TRUE(CommentFontFamilyExists(def.Family));
  EXPECT_TRUE(CommentFontFamilyExists("dejavu sans"));
  EXPECT_FALSE(CommentFontFamilyExists("No Such Face 7q"));
  const QFont f = CommentQFont(def, false);
  EXPECT_EQ(QFontInfo(f).family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(f.pixelSize(), 11);  // 8 points at 96 / 72
  TCommentFont huge;
  huge.Points = 1e9;
  EXPECT_EQ(CommentQFont(huge, false).pixelSize(), 1333);  // sizes stop at 1000 points
  huge.Points = -3;
  EXPECT_EQ(CommentQFont(huge, false).pixelSize(), 1);

  QFont dialog(QStringLiteral("DejaVu Serif"), 12);
  dialog.setBold(true);
  dialog.setItalic(true);
  const TCommentFont chosen = CommentFontFromQFont(dialog, 0x0000FF);
  EXPECT_EQ(chosen.Family, "DejaVu Serif");
  EXPECT_EQ(chosen.Points, 12.0);
  EXPECT_TRUE(chosen.Bold);
  EXPECT_TRUE(chosen.Italic);
  EXPECT_EQ(chosen.Color, 0x0000FFu);
  QFont px(QStringLiteral("DejaVu Sans"));
  px.setPixelSize(16);
  EXPECT_EQ(CommentFontFromQFont(px, 0).Points, 12.0);
  EXPECT_EQ(CommentDialogFont(chosen).pointSizeF(), 12.0);
  EXPECT_EQ(CommentText(CommentQString(U"Щёлк 😀")), U"Щёлк 😀");
}

TEST(CommentPainter, ACyrillicCommentBurnsBlackOnWhiteInsideItsBox) {
  TBitmap page(300, 80, TPixelFormat::pf1bit);
  const TBitmap before = page;
  TCommentPreviewCanvas canvas(true);
  TCommentEditor ed;
  const TCommentBurn burn = TypeAndStore(canvas, ed, 20, 30, 300, 80, {U"Получено 24.12.2026", U"Щёлкнуть йогурт"});
  ASSERT_EQ(burn.LineHeight, 12);

  // The drawn cells hold only pure black and white.
  for (const TCommentBurnLine& l : burn.Lines) {
    const QImage cell = RenderCommentLine(burn.Font, true, l.Text);
    ASSERT_FALSE(cell.isNull());
    for (int y = 0; y < cell.height(); ++y)
      for (int x = 0; x < cell.width(); ++x) {
        const QRgb c = cell.pixel(x, y);
        ASSERT_TRUE(c == 0xFF000000u || c == 0xFFFFFFFFu) << x << "," << y << " " << std::hex << c;
      }
  }

  ASSERT_TRUE(BurnComment(page, burn));
  const int32_t w0 = CommentTextWidth(burn.Font, true, burn.Lines[0].Text);
  const int32_t w1 = CommentTextWidth(burn.Font, true, burn.Lines[1].Text);
  EXPECT_GT(w0, 60);
  EXPECT_GT(BlackIn(page, 20, 30, 20 + w0, 42), 3 * 19);
  EXPECT_GT(BlackIn(page, 20, 42, 20 + w1, 54), 3 * 15);
  const TInkBox box = Changed(before, page);
  ASSERT_FALSE(box.Empty());
  EXPECT_GE(box.left, 20);
  EXPECT_GE(box.top, 30);
  EXPECT_LT(box.right, 20 + std::max(w0, w1));
  EXPECT_LT(box.bottom, 54);
}

TEST(CommentPainter, LinesAreTwelvePixelsApartAtEightPoints) {
  TBitmap page(200, 60, TPixelFormat::pf1bit);
  TCommentPreviewCanvas canvas(true);
  TCommentEditor ed;
  const TCommentBurn burn = TypeAndStore(canvas, ed, 10, 5, 200, 60, {U"ЙЁДу", U"ЙЁДу"});
  // The preview while typing: two lines of 12 rows.
  EXPECT_EQ(canvas.Image().height(), 1);  // shrunk again by storing
  BurnComment(page, burn);
  const int32_t w = CommentTextWidth(burn.Font, true, U"ЙЁДу");
  // The same text one line down is the same pixels 12 rows lower.
  EXPECT_GT(BlackIn(page, 10, 5, 10 + w, 17), 10);
  for (int32_t y = 0; y < 12; ++y)
    for (int32_t x = 10; x < 10 + w; ++x) ASSERT_EQ(page.GetBit(x, 5 + y), page.GetBit(x, 17 + y)) << x << "," << y;
  EXPECT_EQ(BlackIn(page, 0, 29, 200, 60), 0);

  TCommentEditor typing;
  typing.SetCanvas(&canvas);
  typing.InsertComment(0, 0, 10, 10, 1.0);
  typing.TypeText(U"аб");
  typing.KeyDown(TCommentKey::Enter);
  EXPECT_EQ(canvas.Image().height(), 24);
}

TEST(CommentPainter, WhatIsBurnedIsWhatWasPreviewed) {
  for (const TPixelFormat fmt : {TPixelFormat::pf1bit, TPixelFormat::pf24bit}) {
    const bool mono = fmt == TPixelFormat::pf1bit;
    SCOPED_TRACE(mono ? "1 bit" : "24 bits");
    TBitmap page(260, 90, fmt);
    TCommentPreviewCanvas canvas(mono);
    TCommentEditor ed;
    ed.SetCanvas(&canvas);
    TCommentFont font;
    font.Family = "DejaVu Serif";
    font.Points = 10;
    font.Italic = true;
    font.Color = 0x2020C0;  // dark red
    ed.SetFont(font);
    ASSERT_TRUE(ed.InsertComment(15, 20, 260, 90, 2.0).started);
    ed.TypeText(U"Первая строка");
    ed.KeyDown(TCommentKey::Enter);
    ed.TypeText(U"вторая, длиннее");
    ed.KeyDown(TCommentKey::Up);
    const QImage preview = canvas.Image().copy();
    const TCommentBurn burn = *ed.Store();
    ASSERT_TRUE(BurnComment(page, burn));
    for (size_t k = 0; k < burn.Lines.size(); ++k) {
      const int32_t w = CommentTextWidth(font, mono, burn.Lines[k].Text);
      for (int32_t y = 0; y < burn.LineHeight; ++y)
        for (int32_t x = 0; x < w; ++x) {
          const QRgb p = preview.pixel(x, int(k) * burn.LineHeight + y);
          const TRGB b = page.Pixel(15 + x, 20 + int32_t(k) * burn.LineHeight + y);
          ASSERT_EQ(CreateRGB(uint8_t(qRed(p)), uint8_t(qGreen(p)), uint8_t(qBlue(p))), b) << k << ":" << x << "," << y;
        }
    }
  }
}

TEST(CommentPainter, ColourOnTwentyFourBitsAndOpaqueWhiteCells) {
  TBitmap page(200, 40, TPixelFormat::pf24bit);
  page.Fill(CreateRGB(180, 180, 180));
  const TBitmap before = page;
  TCommentBurn burn;
  burn.Font.Points = 12;
  burn.Font.Color = 0x0000FF;  // red
  burn.LineHeight = CommentLineHeight(12);
  burn.Lines = {{5, 4, U"Жёлтый"}};
  ASSERT_TRUE(BurnComment(page, burn));
  const int32_t w = CommentTextWidth(burn.Font, false, U"Жёлтый");
  int red = 0, white = 0, other = 0;
  for (int32_t y = 4; y < 4 + 18; ++y)
    for (int32_t x = 5; x < 5 + w; ++x) {
      const TRGB c = page.Pixel(x, y);
      ASSERT_EQ(c.g, c.b) << x << "," << y;  // red on white: green and blue go together
      if (c == CreateRGB(255, 255, 255)) ++white;
      else if (c.r > 200 && c.g < 60) ++red;
      else ++other;
    }
  EXPECT_GT(red, 20);
  EXPECT_GT(white, red);
  EXPECT_GT(other, 0);  // antialiased edges on a colour page
  const TInkBox box = Changed(before, page);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.top, 4);
  EXPECT_EQ(box.right, 5 + w - 1);
  EXPECT_EQ(box.bottom, 4 + 18 - 1);

  // On a 1-bit page a coloured font still burns black.
  TBitmap mono(200, 40, TPixelFormat::pf1bit);
  ASSERT_TRUE(BurnComment(mono, burn));
  EXPECT_GT(BlackIn(mono, 5, 4, 5 + w, 22), 20);
}

TEST(CommentPainter, ACommentPastTheEdgeIsClippedToThePage) {
  const struct {
    int32_t x, y;
  } places[] = {{180, 10}, {10, 35}, {-30, -5}, {INT32_MAX - 5, 0}, {0, INT32_MAX - 5}};
  for (const auto& at : places) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    TBitmap page(200, 40, TPixelFormat::pf1bit);
    TCommentBurn burn;
    burn.LineHeight = 12;
    // The second line one line lower, held at the largest coordinate.
    const int32_t below = int32_t(std::min<int64_t>(int64_t(at.y) + 12, INT32_MAX));
    burn.Lines = {{at.x, at.y, U"Край страницы"}, {at.x, below, U"Край"}};
    BurnComment(page, burn);
    EXPECT_EQ(page.Width(), 200);
    EXPECT_EQ(page.Height(), 40);
  }
  TBitmap page(200, 40, TPixelFormat::pf1bit);
  TCommentBurn burn;
  burn.LineHeight = 12;
  burn.Lines = {{180, 32, U"Край страницы"}};
  EXPECT_TRUE(BurnComment(page, burn));
  EXPECT_GT(BlackIn(page, 180, 32, 200, 40), 0);
  EXPECT_EQ(BlackIn(page, 0, 0, 180, 40), 0);
  burn.Lines = {{200, 0, U"Край"}, {0, 40, U"Край"}, {0, 0, U""}};
  EXPECT_FALSE(BurnComment(page, burn));  // nothing of it lies on the page
}

TEST(CommentPainter, ThePreviewKeepsItsPixelsWhenItGrows) {
  TCommentPreviewCanvas canvas;
  canvas.SetSize(10, 12, 5, 6);
  canvas.FillRect(2, 3, 6, 9, TCommentEditor::kCaretColour);
  canvas.SetSize(30, 24, 15, 12);
  EXPECT_EQ(canvas.ControlSize(), QSize(15, 12));
  ASSERT_EQ(canvas.Image().size(), QSize(30, 24));
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 30; ++x) {
      const bool caret = x >= 2 && x < 6 && y >= 3 && y < 9;
      ASSERT_EQ(canvas.Image().pixel(x, y), caret ? 0xFF0000FFu : 0xFFFFFFFFu) << x << "," << y;
    }
  int repaints = 0;
  canvas.OnRepaint = [&] { ++repaints; };
  canvas.Repaint();
  EXPECT_EQ(repaints, 1);
}
