#include "SpeedButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

TSpeedButton::TSpeedButton(QWidget* parent) : QToolButton(parent) {
  setAutoRaise(true);
  setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  setFixedSize(50, 40);
  static const QFont caption = [] {
    QFont f(QStringLiteral("Small Fonts"));
    f.setPixelSize(8);
    f.setStretch(QFont::SemiCondensed);
    return f;
  }();
  setFont(caption);
}

void TSpeedButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  // The frame and hover/pressed state from the style; glyph and caption here.
  QStyleOptionToolButton panel = opt;
  panel.text.clear();
  panel.icon = QIcon();
  p.drawComplexControl(QStyle::CC_ToolButton, panel);
  const QIcon::Mode mode = isEnabled() ? QIcon::Normal : QIcon::Disabled;
  const QPixmap pm = icon().pixmap(iconSize(), devicePixelRatioF(), mode);
  const QSize logical = pm.deviceIndependentSize().toSize();
  p.drawPixmap((width() - logical.width()) / 2, 3, pm);
  QRect textRect(0, 3 + iconSize().height() + 1, width(), height() - iconSize().height() - 4);
  p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
  p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine, text());
}
