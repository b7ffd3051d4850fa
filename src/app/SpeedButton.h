// A flat tool button with its glyph above its caption; the caption is drawn
// in a small font and never elided, as on a 50 x 40 speed button.
#pragma once

#include <QToolButton>

class TSpeedButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TSpeedButton(QWidget* parent = nullptr);
  // Always 50 x 40: the size is not worked out from the caption's text.
  QSize sizeHint() const override { return size(); }
  QSize minimumSizeHint() const override { return size(); }

 protected:
  void paintEvent(QPaintEvent* e) override;
};
