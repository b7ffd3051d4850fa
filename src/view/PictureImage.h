// A plain picture control: owns a bitmap and shows it at its own pixel size
// from the top-left corner (or stretched over the control), clipped to the
// control. The pseudo-text display, the keys view and the comment preview
// are of this kind.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "imaging/Bitmap.h"
#include "imaging/ImageHost.h"

#include <QMenu>

class TPictureImage : public QWidget, public TImageHost {
  Q_OBJECT
 public:
  explicit TPictureImage(QWidget* parent = nullptr);
  ~TPictureImage() override;

  TBitmap* GetFBitmap() override { return &bitmap_; }
  TBitmap& Bitmap() { return bitmap_; }
  // After the pixels or the size changed.
  void Update() override;
  void ImageChange() override { Update(); }

  bool Stretch() const { return stretch_; }
  void SetStretch(bool b);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool b);
  void SetPopupMenu(QMenu* menu) { popup_ = menu; }
  QMenu* PopupMenu() const { return popup_; }

 signals:
  void DblClick();
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;

 private:
  TBitmap bitmap_;
  QImage cache_;
  const void* cacheBits_ = nullptr;
  uint64_t cacheGeneration_ = ~uint64_t(0);
  bool dirty_ = true;
  bool stretch_ = false;
  bool transparent_ = false;
  QPointer<QMenu> popup_;
};
