#include "HelpViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QTextBrowser>
#include <QVBoxLayout>

QString ResolveHelpFile(const QString& helpFile) {
  if (!helpFile.isEmpty() && QFileInfo::exists(helpFile)) return helpFile;
  return QStringLiteral(":/help/Pagorin.hlp");
}

QString HelpAnchor(int context) {
  return context == 0 ? QStringLiteral("contents") : QStringLiteral("ctx%1").arg(context);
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
  show();
  raise();
  activateWindow();
  browser_->scrollToAnchor(HelpAnchor(context));
}
