#include "AppIcon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {
const QColor kInk(40, 40, 48);
const QColor kPaper(252, 252, 246);
const QColor kAccent(32, 96, 176);

void Page(QPainter& p, const QRectF& r) {
  p.setPen(QPen(kInk, 1));
  p.setBrush(kPaper);
  p.drawRect(r);
}

void Arrow(QPainter& p, const QPointF& c, double radius, double from, double span, bool headAtEnd) {
  QRectF box(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.drawArc(box, int(from * 16), int(span * 16));
  const double a = (headAtEnd ? from + span : from) * M_PI / 180.0;
  const QPointF tip(c.x() + radius * std::cos(a), c.y() - radius * std::sin(a));
  const double dir = (span > 0) == headAtEnd ? 1 : -1;
  const QPointF tangent(-std::sin(a) * dir, -std::cos(a) * dir);
  const QPointF normal(std::cos(a), -std::sin(a));
  QPolygonF head;
  head << tip + tangent * 4 << tip + normal * 3.5 - tangent * 1 << tip - normal * 3.5 - tangent * 1;
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPolygon(head);
}

void Lens(QPainter& p, bool plus) {
  p.setPen(QPen(kInk, 2));
  p.setBrush(kPaper);
  p.drawEllipse(QPointF(9, 9), 6, 6);
  p.drawLine(QPointF(13.5, 13.5), QPointF(19, 19));
  p.setPen(QPen(kAccent, 2));
  p.drawLine(QPointF(6, 9), QPointF(12, 9));
  if (plus) p.drawLine(QPointF(9, 6), QPointF(9, 12));
}

// A page with a triangle pointing back or forward, and a bar at the end for
// the first and the last page.
void PageStep(QPainter& p, TGlyph g) {
  Page(p, QRectF(3.5, 2.5, 15, 17));
  const bool back = g == TGlyph::FirstPage || g == TGlyph::PriorPage;
  const bool end = g == TGlyph::FirstPage || g == TGlyph::LastPage;
  const double tip = back ? 6.5 : 15.5, base = back ? 13.5 : 8.5;
  p.setPen(Qt::NoPen);
  p.setBrush(kAccent);
  p.drawPolygon(QPolygonF({QPointF(tip, 11), QPointF(base, 6.5), QPointF(base, 15.5)}));
  if (end) p.drawRect(QRectF(back ? 5 : 15.5, 6.5, 1.5, 9));
}

void DrawGlyph(QPainter& p, TGlyph g) {
  switch (g) {
    case TGlyph::Open:
      p.setPen(QPen(kInk, 1));
      p.setBrush(QColor(230, 190, 90));
      p.drawRect(QRectF(2.5, 6.5, 17, 12));
      p.setBrush(QColor(250, 215, 120));
      p.drawPolygon(QPolygonF({QPointF(5.5, 9.5), QPointF(21.5, 9.5), QPointF(18.5, 18.5), QPointF(2.5, 18.5)}));
      break;
    case TGlyph::Save:
      p.setPen(QPen(kInk, 1));
      p.setBrush(kAccent);
      p.drawRect(QRectF(3.5, 3.5, 15, 15));
      p.setBrush(kPaper);
      p.drawRect(QRectF(6.5, 3.5, 9, 6));
      p.drawRect(QRectF(6.5, 12.5, 9, 6));
      break;
    case TGlyph::Reload:
      Page(p, QRectF(5.5, 3.5, 11, 15));
      Arrow(p, QPointF(11, 11), 6.5, 90, 270, true);
      break;
    case TGlyph::FitScreen:
    case TGlyph::FitWidth:
    case TGlyph::FitHeight:
    case TGlyph::RealSize: {
      p.setPen(QPen(kInk, 1));
      p.setBrush(Qt::NoBrush);
      p.drawRect(QRectF(2.5, 2.5, 17, 17));
      QRectF page = g == TGlyph::FitScreen ? QRectF(6.5, 4.5, 9, 13)
                    : g == TGlyph::FitWidth ? QRectF(3.5, 6.5, 15, 13)
                    : g == TGlyph::FitHeight ? QRectF(7.5, 3.5, 7, 15)
                                             : QRectF(5.5, 5.5, 11, 11);
      Page(p, page);
      p.setPen(QPen(kAccent, 1));
      if (g == TGlyph::RealSize) {
        QFont f = p.font();
        f.setPixelSize(7);
        f.setBold(true);
        p.setFont(f);
        p.drawText(page, Qt::AlignCenter, QStringLiteral("1:1"));
      } else {
        for (double y = page.top() + 3; y < page.bottom() - 1; y += 3) p.drawLine(QPointF(page.left() + 2, y), QPointF(page.right() - 2, y));
      }
      break;
    }
    case TGlyph::ZoomIn: Lens(p, true); break;
    case TGlyph::ZoomOut: Lens(p, false); break;
    case TGlyph::RotateLeft:
      Page(p, QRectF(7.5, 7.5, 9, 12));
      Arrow(p, QPointF(11, 11), 8, 0, 120, true);
      break;
    case TGlyph::RotateRight:
      Page(p, QRectF(5.5, 7.5, 9, 12));
      Arrow(p, QPointF(11, 11), 8, 180, -120, true);
      break;
    case TGlyph::Rotate180:
      Page(p, QRectF(6.5, 5.5, 9, 12));
      Arrow(p, QPointF(11, 11), 8.5, 200, -220, true);
      break;
    case TGlyph::Flip:
      Page(p, QRectF(3.5, 3.5, 15, 6));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(3.5, 12.5, 15, 6));
      p.setPen(QPen(kAccent, 1, Qt::DashLine));
      p.drawLine(QPointF(1, 11), QPointF(21, 11));
      break;
    case TGlyph::Leave:
      p.setPen(QPen(kInk, 1));
      p.setBrush(kPaper);
      p.drawRect(QRectF(9.5, 3.5, 9, 15));
      p.setPen(QPen(kAccent, 2.2, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(QPointF(14, 11), QPointF(3, 11));
      p.drawLine(QPointF(3, 11), QPointF(7, 7));
      p.drawLine(QPointF(3, 11), QPointF(7, 15));
      break;
    case TGlyph::Enter:
      p.setPen(QPen(QColor(30, 140, 60), 2.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
      p.drawPolyline(QPolygonF({QPointF(4, 11), QPointF(9, 16), QPointF(18, 5)}));
      break;
    case TGlyph::Font: {
      QFont f(QStringLiteral("Serif"));
      f.setPixelSize(17);
      f.setBold(true);
      p.setFont(f);
      p.setPen(kInk);
      p.drawText(QRectF(0, 0, 22, 22), Qt::AlignCenter, QStringLiteral("A"));
      break;
    }
    case TGlyph::FirstPage:
    case TGlyph::PriorPage:
    case TGlyph::NextPage:
    case TGlyph::LastPage: PageStep(p, g); break;
    case TGlyph::GoToPage:
      Page(p, QRectF(4.5, 2.5, 13, 17));
      p.setPen(QPen(kAccent, 1));
      {
        QFont f = p.font();
        f.setPixelSize(9);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(4.5, 2.5, 13, 17), Qt::AlignCenter, QStringLiteral("#"));
      }
      break;
  }
}

// An icon drawn from vector shapes when a size is first asked for (the
// first paint of what shows it), not when it is made: building the tool
// bar draws nothing, and hidden bands never draw. Each size and mode is
// drawn once and kept.
class TDrawnIconEngine : public QIconEngine {
 public:
  using TDraw = std::function<void(QPainter&)>;
  // `draw` paints in a base × base box; `sizes` are the sizes offered.
  TDrawnIconEngine(TDraw draw, double base, QList<QSize> sizes)
      : draw_(std::move(draw)), base_(base), sizes_(std::move(sizes)) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    const qreal dpr = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    QPixmap pm = pixmap(rect.size() * dpr, mode, state);
    pm.setDevicePixelRatio(dpr);
    p->drawPixmap(rect.topLeft(), pm);
  }
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
    const int side = std::min(size.width(), size.height());
    return {side, side};
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    const int side = std::max(0, std::min(size.width(), size.height()));
    for (const TDrawn& d : drawn_)
      if (d.side == side && d.mode == mode) return d.pixmap;
    QPixmap pm = mode == QIcon::Normal || mode == QIcon::Active ? Render(side) : Styled(Render(side), mode);
    drawn_.push_back({side, mode, pm});
    return pm;
  }
  QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }
  bool isNull() override { return false; }
  QIconEngine* clone() const override { return new TDrawnIconEngine(draw_, base_, sizes_); }

 private:
  struct TDrawn {
    int side;
    QIcon::Mode mode;
    QPixmap pixmap;
  };
  QPixmap Render(int side) const {
    QPixmap pm(side, side);
    pm.fill(Qt::transparent);
    if (side == 0) return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(side / base_, side / base_);
    draw_(p);
    return pm;
  }
  // The disabled (or selected) look the style gives a plain pixmap.
  static QPixmap Styled(const QPixmap& pm, QIcon::Mode mode) {
    QStyleOption opt(0);
    opt.palette = QApplication::palette();
    const QStyle* style = QApplication::style();
    return style ? style->generatedIconPixmap(mode, pm, &opt) : pm;
  }

  TDraw draw_;
  double base_;
  QList<QSize> sizes_;
  std::vector<TDrawn> drawn_;
};
}  // namespace

QIcon GlyphIcon(TGlyph g) {
  return QIcon(new TDrawnIconEngine([g](QPainter& p) { DrawGlyph(p, g); }, 22, {QSize(22, 22), QSize(44, 44)}));
}

QIcon AppIcon() {
  static const QIcon icon(new TDrawnIconEngine(
      [](QPainter& p) {
        p.setPen(QPen(kInk, 1.5));
        p.setBrush(kPaper);
        p.drawRect(QRectF(10, 4, 44, 56));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        for (int row = 0; row < 6; ++row)
          for (int col = 0; col < 5; ++col)
            if ((row * 7 + col * 3) % 5 != 0) p.drawRect(QRectF(15 + col * 7.5, 10 + row * 8, 5.5, 5));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kAccent, 2));
        p.drawRect(QRectF(13, 16.5, 38, 15));
      },
      64, {QSize(16, 16), QSize(32, 32), QSize(48, 48), QSize(64, 64), QSize(128, 128)}));
  return icon;
}
