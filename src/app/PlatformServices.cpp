#include "PlatformServices.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QPrinter>

#include "HelpViewer.h"

TPlatformServices::~TPlatformServices() = default;

namespace {
TPlatformServices* gInstalled = nullptr;

QString QtFilter(const std::vector<std::pair<QString, QString>>& filters) {
  QStringList parts;
  for (const auto& [desc, patterns] : filters) {
    QStringList pats;
    // File names on this platform are case-sensitive: offer both cases.
    for (const QString& p : patterns.split(';', Qt::SkipEmptyParts)) {
      pats << p;
      if (p.toLower() != p) pats << p.toLower();
    }
    parts << QStringLiteral("%1 (%2)").arg(desc, pats.join(' '));
  }
  return parts.join(QStringLiteral(";;"));
}
}  // namespace

TPlatformServices& Platform() {
  static TQtPlatformServices qt;
  return gInstalled ? *gInstalled : qt;
}

void InstallPlatform(TPlatformServices* services) { gInstalled = services; }

// ---------------------------------------------------------------- Qt

TQtPlatformServices::~TQtPlatformServices() = default;

std::optional<QString> TQtPlatformServices::RunFileDialog(QWidget* parent, const TFileDialogSpec& spec) {
  QFileDialog dlg(parent);
  dlg.setAcceptMode(spec.Kind == TFileDialogSpec::fdOpen ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dlg.setFileMode(spec.Kind == TFileDialogSpec::fdOpen ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dlg.setNameFilter(QtFilter(spec.Filters));
  dlg.setDefaultSuffix(spec.DefaultExt);
  if (!spec.FileName.isEmpty()) dlg.selectFile(spec.FileName);
  if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
  return dlg.selectedFiles().first();
}

std::optional<QFont> TQtPlatformServices::RunFontDialog(QWidget* parent, const QFont& initial) {
  bool ok = false;
  const QFont f = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return std::nullopt;
  return f;
}

bool TQtPlatformServices::RunPrintDialog(QWidget* parent, QPrinter& printer) {
  QPrintDialog dlg(&printer, parent);
  return dlg.exec() == QDialog::Accepted;
}

QMessageBox::StandardButton TQtPlatformServices::MessageBox(QWidget* parent, QMessageBox::Icon icon,
                                                            const QString& title, const QString& text,
                                                            QMessageBox::StandardButtons buttons) {
  QMessageBox box(icon, title, text, buttons, parent);
  return QMessageBox::StandardButton(box.exec());
}

void TQtPlatformServices::ShowHelp(const QString& helpFile, int context) {
  if (!viewer_) viewer_ = new THelpViewer();
  viewer_->ShowTopic(helpFile, context);
}

void TQtPlatformServices::SetCursor(Qt::CursorShape shape) {
  // One application-wide cursor: replace, never stack.
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  if (shape != Qt::ArrowCursor) QApplication::setOverrideCursor(QCursor(shape));
}

std::optional<int> TQtPlatformServices::RunPageDialog(QWidget* parent, int current, int count) {
  bool ok = false;
  const int page = QInputDialog::getInt(parent, QStringLiteral("Перейти к странице"),
                                        QStringLiteral("Номер страницы (1–%1):").arg(count), current, 1, count, 1, &ok);
  if (!ok) return std::nullopt;
  return page;
}

std::optional<QColor> TQtPlatformServices::RunColorDialog(QWidget* parent, const QColor& initial, const QString& title) {
  const QColor c = QColorDialog::getColor(initial, parent, title);
  if (!c.isValid()) return std::nullopt;
  return c;
}
