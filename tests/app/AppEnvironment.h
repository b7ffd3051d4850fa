// The application object every GUI test runs in, and the forms helper.
#pragma once

#include <memory>

#include "app/MainUnit.h"
#include "app/PagorinApplication.h"
#include "app/PlatformServices.h"

TPagorinApplication& TestApp();

// The four windows with a scripted platform installed before they exist.
struct TTestForms {
  explicit TTestForms(const QStringList& args = {});
  TScopedScriptedPlatform platform;
  TAppForms forms;
  TMainForm& Main() { return *forms.MainForm; }
};
