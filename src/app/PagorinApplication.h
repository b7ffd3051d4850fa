// The application object: shows every exception that escapes an event
// handler in a message box titled "Pagorin" and goes on.
#pragma once

#include <QApplication>
#include <functional>
#include <stdexcept>
#include <string>

class TMainForm;
class TAboutBox;
class TPagesDlg;
class TWorkForm;

// The exception display: message, the application title, a stop icon, OK.
void ShowException(const QString& message);
// Runs `fn`; an exception it raises is shown and swallowed.
void RunGuarded(const std::function<void()>& fn);

class TPagorinApplication : public QApplication {
  Q_OBJECT
 public:
  TPagorinApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

// The four windows, created in this order; the first is the main window.
struct TAppForms {
  TMainForm* MainForm = nullptr;
  TAboutBox* AboutBox = nullptr;
  TPagesDlg* PagesDlg = nullptr;
  TWorkForm* WorkForm = nullptr;
  ~TAppForms();
};
// `arguments`: the command line after the program name.
void CreateAppForms(TAppForms& forms, const QStringList& arguments);
