// The dialogs the main window owns. Each keeps its settings and its last
// answer (the open dialog's file name is document state) and runs through
// the platform services.
#pragma once

#include <QFont>
#include <QObject>
#include <QString>

#include "PlatformServices.h"

class QPrinter;
class QWidget;

class TFileDialog : public QObject {
  Q_OBJECT
 public:
  TFileDialog(QObject* owner, const char* name, TFileDialogSpec::TKind kind, const QString& defaultExt,
              std::vector<std::pair<QString, QString>> filters);
  // True when the user chose a file; FileName then holds it.
  bool Execute(QWidget* parent);

  TFileDialogSpec Spec;
  QString FileName;
};

class TFontDialog : public QObject {
  Q_OBJECT
 public:
  TFontDialog(QObject* owner, const char* name);
  bool Execute(QWidget* parent);
  QFont Font;
};

class TPrintDialog : public QObject {
  Q_OBJECT
 public:
  TPrintDialog(QObject* owner, const char* name);
  bool Execute(QWidget* parent, QPrinter& printer);
};

// The filter of the document dialogs: all five formats, then each.
std::vector<std::pair<QString, QString>> DocumentFilters();
