// The application object: shows every exception that escapes an event
// handler in a message box titled "Pagorin" and goes on.
#pragma once

#include <QApplication>
#include <functional>
#include <stdexcept>
#include <string>

#include "LazyForm.h"

class TMainForm;
class TAboutBox;
class TPagesDlg;
class TWorkForm;

// The exception display: message, the application title, a stop icon, OK.
void ShowException(const QString& message);
// Runs `fn`; an exception it raises is shown and swallowed.
void RunGuarded(const std::function<void()>& fn);
// Installs Qt's own Russian translations (dialogs, buttons) into `app`;
// false when they are not installed.
bool LoadQtRussian(QCoreApplication& app);

class TPagorinApplication : public QApplication {
  Q_OBJECT
 public:
  TPagorinApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
  // Whether Qt's Russian translations were found and installed.
  bool QtRussianLoaded() const { return qtRussian_; }

 private:
  bool qtRussian_ = false;
};

// The four windows; the first is the main window, the others are made on
// their first use.
struct TAppForms {
  TMainForm* MainForm = nullptr;
  TLazyForm<TAboutBox> AboutBox;
  TLazyForm<TPagesDlg> PagesDlg;
  TLazyForm<TWorkForm> WorkForm;
  ~TAppForms();
};
// `arguments`: the command line after the program name.
void CreateAppForms(TAppForms& forms, const QStringList& arguments);
