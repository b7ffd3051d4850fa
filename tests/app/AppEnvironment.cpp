#include "AppEnvironment.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "app/WindowSettings.h"

namespace {
int gArgc = 1;
char gArg0[] = "test_app";
char* gArgv[] = {gArg0, nullptr};
std::unique_ptr<TPagorinApplication> gApp;

class TAppEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { TestApp(); }
  void TearDown() override { gApp.reset(); }
};
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new TAppEnvironment);
}  // namespace

TPagorinApplication& TestApp() {
  if (!gApp) {
    gApp = std::make_unique<TPagorinApplication>(gArgc, gArgv);
    // The windows remember their geometry in a file of this test run, never
    // in the user's settings.
    static QTemporaryDir settingsDir;
    SetSettingsFile(settingsDir.filePath(QStringLiteral("settings.ini")));
  }
  return *gApp;
}

TTestForms::TTestForms(const QStringList& args) {
  TestApp();
  CreateAppForms(forms, args);
}
