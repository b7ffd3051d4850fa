// A scripted platform for the GUI tests and the start-up benchmark: answers
// given in advance and a record of what was asked, so that no dialog blocks.
#pragma once

#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "app/PlatformServices.h"

class TScriptedPlatform : public TPlatformServices {
 public:
  struct TMessage {
    QMessageBox::Icon Icon;
    QString Title;
    QString Text;
    QMessageBox::StandardButtons Buttons;
  };
  struct THelpCall {
    QString HelpFile;
    int Context;
  };

  // Next file dialog answer; nullopt means cancel. Unscripted dialogs cancel.
  std::deque<std::optional<QString>> FileAnswers;
  std::deque<std::optional<QFont>> FontAnswers;
  std::deque<bool> PrintAnswers;
  std::deque<QMessageBox::StandardButton> MessageAnswers;  // default: OK
  std::deque<std::optional<QColor>> ColorAnswers;
  std::vector<QColor> ColorDialogs;  // the colour each one started from
  std::vector<QFont> FontDialogs;    // the font each one started from
  std::vector<TFileDialogSpec> FileDialogs;
  std::vector<TMessage> Messages;
  std::vector<THelpCall> HelpCalls;
  std::vector<Qt::CursorShape> Cursors;
  QTime Now = QTime(12, 0);
  // Next page number typed; nullopt means cancel. Unscripted dialogs cancel.
  std::deque<std::optional<int>> PageAnswers;
  std::vector<std::pair<int, int>> PageDialogs;  // (current, count) asked

  std::optional<QString> RunFileDialog(QWidget*, const TFileDialogSpec& spec) override {
    FileDialogs.push_back(spec);
    return Next(FileAnswers, std::optional<QString>());
  }
  std::optional<QFont> RunFontDialog(QWidget*, const QFont& initial) override {
    FontDialogs.push_back(initial);
    return Next(FontAnswers, std::optional<QFont>());
  }
  bool RunPrintDialog(QWidget*, QPrinter&) override { return Next(PrintAnswers, false); }
  QMessageBox::StandardButton MessageBox(QWidget*, QMessageBox::Icon icon, const QString& title, const QString& text,
                                         QMessageBox::StandardButtons buttons) override {
    Messages.push_back({icon, title, text, buttons});
    return Next(MessageAnswers, QMessageBox::Ok);
  }
  void ShowHelp(const QString& helpFile, int context) override { HelpCalls.push_back({helpFile, context}); }
  void SetCursor(Qt::CursorShape shape) override { Cursors.push_back(shape); }
  QTime CurrentTime() override { return Now; }
  std::optional<int> RunPageDialog(QWidget*, int current, int count) override {
    PageDialogs.emplace_back(current, count);
    return Next(PageAnswers, std::optional<int>());
  }
  std::optional<QColor> RunColorDialog(QWidget*, const QColor& initial, const QString&) override {
    ColorDialogs.push_back(initial);
    return Next(ColorAnswers, std::optional<QColor>());
  }

 private:
  // GCC 12 takes a moved optional<QString> answer for uninitialised (a false
  // alarm of -Wmaybe-uninitialized); the answer is always a constructed one.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
  template <class T, class D>
  static T Next(std::deque<T>& answers, D fallback) {
    if (answers.empty()) return fallback;
    T a = std::move(answers.front());
    answers.pop_front();
    return a;
  }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
};

// Installs a scripted platform for the lifetime of the object.
class TScopedScriptedPlatform : public TScriptedPlatform {
 public:
  TScopedScriptedPlatform() { InstallPlatform(this); }
  ~TScopedScriptedPlatform() override { InstallPlatform(nullptr); }
};
