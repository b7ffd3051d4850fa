#include "CoolBar.h"

#include <QToolBar>
#include <algorithm>

TFlowLayout::~TFlowLayout() {
  for (QLayoutItem* it : items_) delete it;
}

QLayoutItem* TFlowLayout::takeAt(int i) {
  if (i < 0 || i >= count()) return nullptr;
  QLayoutItem* it = items_[size_t(i)];
  items_.erase(items_.begin() + i);
  return it;
}

QSize TFlowLayout::minimumSize() const {
  QSize s;
  for (QLayoutItem* it : items_)
    if (!it->isEmpty()) s = s.expandedTo(it->minimumSize());
  const QMargins m = contentsMargins();
  return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

int TFlowLayout::Arrange(const QRect& r, bool apply) const {
  const QMargins m = contentsMargins();
  const QRect area = r.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
  int x = area.x(), y = area.y(), rowHeight = 0;
  const int gap = 4;
  for (QLayoutItem* it : items_) {
    if (it->isEmpty()) continue;
    const QSize hint = it->sizeHint();
    if (x > area.x() && x + hint.width() > area.right() + 1) {
      x = area.x();
      y += rowHeight + gap;
      rowHeight = 0;
    }
    if (apply) it->setGeometry(QRect(QPoint(x, y), hint));
    x += hint.width() + gap;
    rowHeight = std::max(rowHeight, hint.height());
  }
  return y + rowHeight - r.y() + m.bottom();
}

TCoolBar::TCoolBar(QWidget* parent) : QWidget(parent) {
  auto* flow = new TFlowLayout(this);
  setLayout(flow);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int TCoolBar::AddBand(QToolBar* bar) {
  bar->setParent(this);
  bar->setMovable(false);
  bar->setFloatable(false);
  layout()->addWidget(bar);
  bands_.push_back(bar);
  shown_.push_back(true);
  return BandCount() - 1;
}

bool TCoolBar::BandVisible(int i) const { return shown_.at(size_t(i)); }

void TCoolBar::SetBandVisible(int i, bool visible) {
  shown_.at(size_t(i)) = visible;
  // isVisible() is false while the window is hidden; keep our own flag.
  Band(i)->setVisible(visible);
  updateGeometry();
}
