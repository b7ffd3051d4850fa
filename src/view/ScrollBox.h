// A scroll box that does not scroll by itself: its ranges and positions are
// set by its owner, and controls inside it are placed at content
// coordinates (shifted by the positions) or fill its client area.
#pragma once

#include <QWidget>
#include <vector>

class QScrollBar;

class TScrollBox : public QWidget {
  Q_OBJECT
 public:
  explicit TScrollBox(QWidget* parent = nullptr);

  // A control that fills the client area, or one placed at (left, top).
  void AddClientControl(QWidget* w);
  void AddPlacedControl(QWidget* w);
  void PlaceControl(QWidget* w, int left, int top, int width, int height);

  int HorzRange() const { return hRange_; }
  int VertRange() const { return vRange_; }
  int HorzPosition() const;
  int VertPosition() const;
  void SetHorzRange(int r);
  void SetVertRange(int r);
  void SetHorzPosition(int p);
  void SetVertPosition(int p);
  int ClientWidth() const;
  int ClientHeight() const;
  QWidget* Viewport() const { return viewport_; }

 signals:
  void Resized();

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  struct Placed {
    QWidget* w;
    int left, top;
  };
  void Relayout();
  QWidget* viewport_;
  QScrollBar* hbar_;
  QScrollBar* vbar_;
  int hRange_ = 0, vRange_ = 0;
  std::vector<QWidget*> clients_;
  std::vector<Placed> placed_;
};
