#include "HelpViewer.h"

#include <QApplication>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QTextBrowser>
#include <QVBoxLayout>

QString ResolveHelpFile(const QString& helpFile) {
  if (!helpFile.isEmpty() && QFileInfo::exists(helpFile)) return helpFile;
  return QStringLiteral(":/help/Pagorin.hlp");
}

QString HelpAnchor(int context) {
  return context == 0 ? QStringLiteral("contents") : QStringLiteral("ctx%1").arg(context);
}

QRect HelpPlacement(const QSize& wanted, const QRect& anchor, const QRect& available, int frame) {
  const QSize room(std::max(1, available.width() - 2 * frame), std::max(1, available.height() - 2 * frame));
  QRect r(QPoint(0, 0), wanted.boundedTo(room));
  r.moveCenter(anchor.isValid() ? anchor.center() : available.center());
  const int left = available.left() + frame, top = available.top() + frame;
  const int right = available.right() - frame, bottom = available.bottom() - frame;
  if (r.right() > right) r.moveRight(right);
  if (r.bottom() > bottom) r.moveBottom(bottom);
  if (r.left() < left) r.moveLeft(left);
  if (r.top() < top) r.moveTop(top);
  return r;
}

THelpViewer::THelpViewer(QWidget* parent) : QWidget(parent, Qt::Window) {
  setWindowTitle(QStringLiteral("Pagorin — справка"));
  setAttribute(Qt::WA_QuitOnClose, false);  // closing the main window ends the program
  resize(620, 520);
  browser_ = new QTextBrowser(this);
  browser_->setOpenLinks(true);
  browser_->setOpenExternalLinks(false);
  auto* lay = new QVBoxLayout(this);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->addWidget(browser_);
}

void THelpViewer::ShowTopic(const QString& helpFile, int context) {
  const QString file = ResolveHelpFile(helpFile);
  if (file != loaded_) {
    QFile f(file);
    QString html;
    if (f.open(QIODevice::ReadOnly)) html = QString::fromUtf8(f.readAll());
    else html = QStringLiteral("<p>Файл справки %1 не найден.</p>").arg(file.toHtmlEscaped());
    browser_->setHtml(html);
    loaded_ = file;
  }
  if (!isVisible()) PlaceOnScreen();
  show();
  raise();
  activateWindow();
  browser_->scrollToAnchor(HelpAnchor(context));
}

// Over the active window (the main window), wholly on its screen; the
// window frame the desktop adds is allowed for.
void THelpViewer::PlaceOnScreen() {
  const QWidget* anchor = QApplication::activeWindow();
  if (anchor == this) anchor = nullptr;
  QScreen* s = anchor ? anchor->screen() : QGuiApplication::primaryScreen();
  if (!s) return;
  constexpr int kFrame = 32;  // title bar and borders the window manager draws
  const QRect r = HelpPlacement(QSize(620, 520), anchor ? anchor->frameGeometry() : QRect(), s->availableGeometry(),
                                kFrame);
  resize(r.size());
  move(r.topLeft());
}
