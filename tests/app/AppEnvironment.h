// The application object every GUI test runs in, and the forms helper.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/MainUnit.h"
#include "app/PagorinApplication.h"
#include "app/PlatformServices.h"
#include "support/ScriptedPlatform.h"

TPagorinApplication& TestApp();

// The four windows with a scripted platform installed before they exist.
struct TTestForms {
  explicit TTestForms(const QStringList& args = {});
  TScopedScriptedPlatform platform;
  TAppForms forms;
  TMainForm& Main() { return *forms.MainForm; }
};

// A named component of a window, found through Qt's object tree.
template <class T>
T* Part(const QObject& owner, const char* name) {
  T* p = owner.findChild<T*>(QString::fromLatin1(name));
  if (!p) throw std::runtime_error(std::string("no component named ") + name);
  return p;
}

// The default locale for a scope; the C locale again when the scope ends,
// also when a failed assertion ends it early.
class TLocaleScope {
 public:
  explicit TLocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
  ~TLocaleScope() { QLocale::setDefault(QLocale::c()); }
  TLocaleScope(const TLocaleScope&) = delete;
  TLocaleScope& operator=(const TLocaleScope&) = delete;
};
