// Loaded into a starting Qt program by bench_startup (LD_PRELOAD): when the
// first frame that holds the page has been painted, it writes one byte to
// the descriptor PAGORIN_BENCH_FRAME_FD and ends the process at once. The
// page is the first widget of the class PAGORIN_BENCH_PAGE_CLASS to paint;
// the frame ends when the window's paint pass that painted it returns.
#include <unistd.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

namespace {
class TFirstFrame : public QObject {
 public:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::Paint:
        if (o->isWidgetType() && o->inherits(pageClass_.constData())) pagePainted_ = true;
        return false;
      case QEvent::Expose:
      case QEvent::UpdateRequest: {
        if (!o->isWindowType() && !(o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())) return false;
        const bool handled = o->event(e);  // the whole paint pass and the flush
        if (pagePainted_) {
          const char done = 1;
          [[maybe_unused]] const ssize_t n = write(fd_, &done, 1);
          _exit(0);
        }
        return handled;
      }
      default: return false;
    }
  }

 private:
  QByteArray pageClass_ = qgetenv("PAGORIN_BENCH_PAGE_CLASS");
  int fd_ = qEnvironmentVariableIntValue("PAGORIN_BENCH_FRAME_FD");
  bool pagePainted_ = false;
};

void InstallFirstFrameWatch() {
  if (qEnvironmentVariableIsSet("PAGORIN_BENCH_FRAME_FD")) QCoreApplication::instance()->installEventFilter(new TFirstFrame);
}
}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallFirstFrameWatch)
