#include "CommentPainter.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "pseudotext/PagePixels.h"

namespace {

constexpr double kPixelsPerPoint = 96.0 / 72.0;

QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A fallback face (colour emoji, say) may still bring grey or coloured
// pixels; a 1-bit page gets only black and white.
void Threshold(QImage& img) {
  for (int y = 0; y < img.height(); ++y) {
    QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
    for (int x = 0; x < img.width(); ++x) row[x] = qGray(row[x]) >= 128 ? 0xFFFFFFFFu : 0xFF000000u;
  }
}

}  // namespace

QFont CommentQFont(const TCommentFont& font, bool monochrome) {
  QFont f(QString::fromStdString(font.Family));
  const double px = std::nearbyint(std::min(font.Points, kMaxCommentPoints) * kPixelsPerPoint);
  f.setPixelSize(px >= 1.0 ? int(px) : 1);  // also NaN
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  if (monochrome) f.setStyleStrategy(QFont::NoAntialias);
  return f;
}

TCommentFont CommentFontFromQFont(const QFont& font, TColor colour) {
  TCommentFont c;
  c.Family = font.family().toStdString();
  if (font.pointSizeF() > 0) c.Points = font.pointSizeF();
  else if (font.pixelSize() > 0) c.Points = font.pixelSize() / kPixelsPerPoint;
  c.Bold = font.bold();
  c.Italic = font.italic();
  c.Color = colour;
  return c;
}

QFont CommentDialogFont(const TCommentFont& font) {
  QFont f(QString::fromStdString(font.Family));
  f.setPointSizeF(font.Points > 0 ? font.Points : 8.0);
  f.setBold(font.Bold);
  f.setItalic(font.Italic);
  return f;
}

bool CommentFontFamilyExists(const std::string& family) {
  const QString wanted = QString::fromStdString(family);
  const QStringList families = QFontDatabase::families();
  return std::any_of(families.begin(), families.end(),
                     [&](const QString& f) { return f.compare(wanted, Qt::CaseInsensitive) == 0; });
}

QString CommentQString(const std::u32string& text) { return QString::fromUcs4(text.data(), qsizetype(text.size())); }

std::u32string CommentText(const QString& text) {
  const QList<uint> ucs4 = text.toUcs4();
  std::u32string out;
  out.reserve(size_t(ucs4.size()));
  for (uint c : ucs4) out.push_back(char32_t(c));
  return out;
}

int32_t CommentTextWidth(const TCommentFont& font, bool monochrome, const std::u32string& text) {
  if (text.empty()) return 0;
  const QFontMetrics m(CommentQFont(font, monochrome));
  return std::max(0, m.horizontalAdvance(CommentQString(text)));
}

QImage RenderCommentLine(const TCommentFont& font, bool monochrome, const std::u32string& text) {
  const int32_t w = std::min(CommentTextWidth(font, monochrome, text), TCommentPreviewCanvas::kMaxBitmapSide);
  const int32_t h = CommentLineHeight(font.Points);
  if (w <= 0) return QImage();
  QImage cell(w, h, QImage::Format_RGB32);
  cell.fill(Qt::white);
  {
    const QFont f = CommentQFont(font, monochrome);
    QPainter p(&cell);
    p.setRenderHint(QPainter::TextAntialiasing, !monochrome);
    p.setFont(f);
    p.setPen(monochrome ? QColor(Qt::black) : ToQColor(font.Color));
    p.drawText(0, QFontMetrics(f).ascent(), CommentQString(text));
  }
  if (monochrome) Threshold(cell);
  return cell;
}

// ---- the preview ----

TCommentPreviewCanvas::TCommentPreviewCanvas(bool monochrome) : monochrome_(monochrome) {
  image_ = QImage(1, 1, QImage::Format_RGB32);
  image_.fill(Qt::white);
}

void TCommentPreviewCanvas::SetMonochrome(bool monochrome) { monochrome_ = monochrome; }

void TCommentPreviewCanvas::SetFont(const TCommentFont& font) { font_ = font; }

int32_t TCommentPreviewCanvas::TextWidth(const std::u32string& text) {
  return CommentTextWidth(font_, monochrome_, text);
}

void TCommentPreviewCanvas::SetSize(int32_t bitmapWidth, int32_t bitmapHeight, int32_t controlWidth,
                                    int32_t controlHeight) {
  const int w = std::clamp(bitmapWidth, 1, kMaxBitmapSide);
  const int h = std::clamp(bitmapHeight, 1, kMaxBitmapSide);
  if (w != image_.width() || h != image_.height()) {
    QImage fresh(w, h, QImage::Format_RGB32);
    fresh.fill(Qt::white);
    QPainter p(&fresh);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, image_);
    p.end();
    image_.swap(fresh);
  }
  control_ = QSize(std::max(controlWidth, 0), std::max(controlHeight, 0));
}

void TCommentPreviewCanvas::FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor colour) {
  const QRect r = QRect(QPoint(x1, y1), QPoint(x2 - 1, y2 - 1)).intersected(image_.rect());
  if (r.isEmpty()) return;
  QPainter p(&image_);
  p.fillRect(r, ToQColor(colour));
}

void TCommentPreviewCanvas::DrawLine(int32_t x, int32_t y, const std::u32string& text) {
  const QImage cell = RenderCommentLine(font_, monochrome_, text);
  if (cell.isNull()) return;
  QPainter p(&image_);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  p.drawImage(x, y, cell);
}

void TCommentPreviewCanvas::Repaint() {
  if (OnRepaint) OnRepaint();
}

// ---- burning ----

bool BurnComment(TBitmap& page, const TCommentBurn& burn) {
  const bool mono = page.BitsPerPixel() == 1;
  bool wrote = false;
  for (const TCommentBurnLine& line : burn.Lines) {
    const QImage cell = RenderCommentLine(burn.Font, mono, line.Text);
    if (cell.isNull()) continue;
    // The cell's part on the page.
    const int64_t x0 = std::max<int64_t>(line.X, 0), y0 = std::max<int64_t>(line.Y, 0);
    const int64_t x1 = std::min<int64_t>(int64_t(line.X) + cell.width(), page.Width());
    const int64_t y1 = std::min<int64_t>(int64_t(line.Y) + cell.height(), page.Height());
    if (x0 >= x1 || y0 >= y1) continue;
    for (int64_t y = y0; y < y1; ++y) {
      const QRgb* src = reinterpret_cast<const QRgb*>(cell.constScanLine(int(y - line.Y)));
      for (int64_t x = x0; x < x1; ++x) {
        const QRgb c = src[x - line.X];
        const TRGB rgb = CreateRGB(uint8_t(qRed(c)), uint8_t(qGreen(c)), uint8_t(qBlue(c)));
        if (mono) page.SetBit(int32_t(x), int32_t(y), qGray(c) >= 128);
        else if (page.BitsPerPixel() == 24) page.SetRGB(int32_t(x), int32_t(y), rgb);
        else PutStoredPixel(page, int32_t(x), int32_t(y), StoredColourValue(page, rgb));
      }
    }
    wrote = true;
  }
  if (wrote) page.Touch();
  return wrote;
}
