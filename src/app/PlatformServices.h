// The platform services the commands call: file, font and print dialogs,
// message boxes, the help viewer, the application-wide cursor and the
// clock. The program uses the Qt implementation; GUI tests install a
// scripted one (tests/support/ScriptedPlatform.h) so that no dialog blocks.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

class QPrinter;
class QWidget;

// What a file dialog shows: kind, default extension and filters.
struct TFileDialogSpec {
  enum TKind { fdOpen, fdSave };
  TKind Kind = fdOpen;
  QString DefaultExt;
  // (description, patterns separated by ';'), e.g. ("TIFF", "*.TIF").
  std::vector<std::pair<QString, QString>> Filters;
  QString FileName;  // initial name
};

class TPlatformServices {
 public:
  virtual ~TPlatformServices();
  // The chosen file, or nothing when the user cancelled.
  virtual std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogSpec& spec) = 0;
  virtual std::optional<QFont> RunFontDialog(QWidget* parent, const QFont& initial) = 0;
  virtual bool RunPrintDialog(QWidget* parent, QPrinter& printer) = 0;
  virtual QMessageBox::StandardButton MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                 const QString& text, QMessageBox::StandardButtons buttons) = 0;
  // Opens the help file at its contents (context 0) or at a topic.
  virtual void ShowHelp(const QString& helpFile, int context) = 0;
  virtual void SetCursor(Qt::CursorShape shape) = 0;
  virtual QTime CurrentTime() = 0;
  // Asks for a page number from 1 to `count`, offering `current`; nothing
  // when the user cancelled.
  virtual std::optional<int> RunPageDialog(QWidget* parent, int current, int count) = 0;
  // The chosen colour, or nothing when the user cancelled.
  virtual std::optional<QColor> RunColorDialog(QWidget* parent, const QColor& initial, const QString& title) = 0;
};

// Process-wide services; the Qt ones unless a test installed others.
TPlatformServices& Platform();
// Installs `services` (not owned; nullptr restores the Qt ones).
void InstallPlatform(TPlatformServices* services);

class TQtPlatformServices : public TPlatformServices {
 public:
  ~TQtPlatformServices() override;
  std::optional<QString> RunFileDialog(QWidget* parent, const TFileDialogSpec& spec) override;
  std::optional<QFont> RunFontDialog(QWidget* parent, const QFont& initial) override;
  bool RunPrintDialog(QWidget* parent, QPrinter& printer) override;
  QMessageBox::StandardButton MessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                         const QString& text, QMessageBox::StandardButtons buttons) override;
  void ShowHelp(const QString& helpFile, int context) override;
  void SetCursor(Qt::CursorShape shape) override;
  QTime CurrentTime() override { return QTime::currentTime(); }
  std::optional<int> RunPageDialog(QWidget* parent, int current, int count) override;
  std::optional<QColor> RunColorDialog(QWidget* parent, const QColor& initial, const QString& title) override;

 private:
  class THelpViewer* viewer_ = nullptr;
};
