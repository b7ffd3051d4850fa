#include "ScrollBox.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>

TScrollBox::TScrollBox(QWidget* parent) : QWidget(parent) {
  viewport_ = new QWidget(this);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_->hide();
  vbar_->hide();
  connect(hbar_, &QScrollBar::valueChanged, this, [this] { Relayout(); });
  connect(vbar_, &QScrollBar::valueChanged, this, [this] { Relayout(); });
}

void TScrollBox::AddClientControl(QWidget* w) {
  w->setParent(viewport_);
  clients_.push_back(w);
  Relayout();
}

void TScrollBox::AddPlacedControl(QWidget* w) {
  w->setParent(viewport_);
  placed_.push_back({w, w->x(), w->y()});
  Relayout();
}

void TScrollBox::PlaceControl(QWidget* w, int left, int top, int width, int height) {
  for (Placed& p : placed_)
    if (p.w == w) {
      p.left = left;
      p.top = top;
    }
  w->resize(width, height);
  Relayout();
}

int TScrollBox::HorzPosition() const { return hbar_->value(); }
int TScrollBox::VertPosition() const { return vbar_->value(); }
void TScrollBox::SetHorzPosition(int p) { hbar_->setValue(p); }
void TScrollBox::SetVertPosition(int p) { vbar_->setValue(p); }

void TScrollBox::SetHorzRange(int r) {
  hRange_ = std::max(0, r);
  Relayout();
}

void TScrollBox::SetVertRange(int r) {
  vRange_ = std::max(0, r);
  Relayout();
}

int TScrollBox::ClientWidth() const { return viewport_->width(); }
int TScrollBox::ClientHeight() const { return viewport_->height(); }

void TScrollBox::Relayout() {
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  // A bar is needed when its range passes the client extent; one bar may
  // make the other necessary.
  bool needH = false, needV = false;
  for (int pass = 0; pass < 2; ++pass) {
    needH = hRange_ > width() - (needV ? bar : 0);
    needV = vRange_ > height() - (needH ? bar : 0);
  }
  const int cw = std::max(0, width() - (needV ? bar : 0));
  const int ch = std::max(0, height() - (needH ? bar : 0));
  viewport_->setGeometry(0, 0, cw, ch);
  hbar_->setRange(0, std::max(0, hRange_ - cw));
  hbar_->setPageStep(std::max(1, cw));
  hbar_->setGeometry(0, ch, cw, bar);
  hbar_->setVisible(needH);
  vbar_->setRange(0, std::max(0, vRange_ - ch));
  vbar_->setPageStep(std::max(1, ch));
  vbar_->setGeometry(cw, 0, bar, ch);
  vbar_->setVisible(needV);
  for (QWidget* w : clients_) w->setGeometry(0, 0, cw, ch);
  for (const Placed& p : placed_) p.w->move(p.left - hbar_->value(), p.top - vbar_->value());
}

void TScrollBox::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  Relayout();
  emit Resized();
}
