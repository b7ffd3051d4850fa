#include "DeferredIcon.h"

#include <QIconEngine>
#include <QPainter>
#include <memory>

namespace {
class TDeferredIconEngine : public QIconEngine {
 public:
  explicit TDeferredIconEngine(std::shared_ptr<std::function<QIcon()>> make) : make_(std::move(make)) {}

  void paint(QPainter* p, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    Real().paint(p, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().pixmap(size, mode, state);
  }
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    return Real().pixmap(size, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return Real().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return Real().availableSizes(mode, state);
  }
  QString iconName() override { return Real().name(); }
  QIconEngine* clone() const override {
    auto* c = new TDeferredIconEngine(make_);
    c->real_ = real_;
    c->made_ = made_;
    return c;
  }

 private:
  const QIcon& Real() {
    if (!made_) {
      real_ = (*make_)();
      made_ = true;
    }
    return real_;
  }
  std::shared_ptr<std::function<QIcon()>> make_;
  QIcon real_;
  bool made_ = false;
};
}  // namespace

QIcon DeferredIcon(std::function<QIcon()> make) {
  return QIcon(new TDeferredIconEngine(std::make_shared<std::function<QIcon()>>(std::move(make))));
}
