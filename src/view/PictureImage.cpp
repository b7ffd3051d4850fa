#include "PictureImage.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include "BitmapImage.h"

TPictureImage::TPictureImage(QWidget* parent) : QWidget(parent) {}

TPictureImage::~TPictureImage() { NotifyFree(); }

void TPictureImage::Update() {
  dirty_ = true;
  CallBitmapChangeEvents();
  update();
}

void TPictureImage::SetStretch(bool b) {
  stretch_ = b;
  update();
}

void TPictureImage::SetTransparent(bool b) {
  transparent_ = b;
  update();
}

void TPictureImage::paintEvent(QPaintEvent*) {
  if (dirty_ || cacheBits_ != bitmap_.Bits() || cacheGeneration_ != bitmap_.Generation()) {
    cache_ = bitmap_.Empty() ? QImage() : BitmapToQImage(bitmap_);
    cacheBits_ = bitmap_.Bits();
    cacheGeneration_ = bitmap_.Generation();
    dirty_ = false;
  }
  QPainter p(this);
  if (!transparent_) p.fillRect(rect(), palette().color(QPalette::Window));
  if (cache_.isNull()) return;
  if (stretch_) p.drawImage(rect(), cache_);
  else p.drawImage(QPoint(0, 0), cache_);
}

void TPictureImage::mousePressEvent(QMouseEvent* e) {
  emit MouseDown(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TPictureImage::mouseMoveEvent(QMouseEvent* e) {
  emit MouseMove(e->buttons(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TPictureImage::mouseReleaseEvent(QMouseEvent* e) {
  emit MouseUp(e->button(), e->modifiers(), int(e->position().x()), int(e->position().y()));
}

void TPictureImage::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit DblClick();
  mousePressEvent(e);
}

void TPictureImage::contextMenuEvent(QContextMenuEvent* e) {
  if (popup_) popup_->popup(e->globalPos());
}
