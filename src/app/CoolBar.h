// The band tool bar: tool bars side by side, wrapping into further rows
// when the window is too narrow; bands are shown and hidden by index.
#pragma once

#include <QLayout>
#include <QWidget>
#include <vector>

class QToolBar;

// Lays its items out left to right, wrapping to a new row when full.
class TFlowLayout : public QLayout {
 public:
  explicit TFlowLayout(QWidget* parent = nullptr) : QLayout(parent) { setContentsMargins(2, 2, 2, 2); }
  ~TFlowLayout() override;
  void addItem(QLayoutItem* item) override { items_.push_back(item); }
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int i) const override { return i >= 0 && i < count() ? items_[size_t(i)] : nullptr; }
  QLayoutItem* takeAt(int i) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return Arrange(QRect(0, 0, width, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override {
    QLayout::setGeometry(r);
    Arrange(r, true);
  }

 private:
  int Arrange(const QRect& r, bool apply) const;
  std::vector<QLayoutItem*> items_;
};

class TCoolBar : public QWidget {
  Q_OBJECT
 public:
  explicit TCoolBar(QWidget* parent = nullptr);
  int AddBand(QToolBar* bar);
  int BandCount() const { return int(bands_.size()); }
  QToolBar* Band(int i) const { return bands_.at(size_t(i)); }
  bool BandVisible(int i) const;
  void SetBandVisible(int i, bool visible);

 private:
  std::vector<QToolBar*> bands_;
  std::vector<bool> shown_;
};
