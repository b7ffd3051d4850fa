#include "ViewTestApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace {
int gArgc = 1;
char gArg0[] = "test_view";
char* gArgv[] = {gArg0, nullptr};
std::unique_ptr<QApplication> gApp;
bool gCreatedNow = false;

// The application goes before the process's static objects do.
class TViewEnvironment : public ::testing::Environment {
 public:
  void TearDown() override { gApp.reset(); }
};
const auto* const gEnv = ::testing::AddGlobalTestEnvironment(new TViewEnvironment);
}  // namespace

QApplication& ViewTestApp() {
  gCreatedNow = !gApp;
  if (!gApp) gApp = std::make_unique<QApplication>(gArgc, gArgv);
  return *gApp;
}

bool ViewTestAppCreatedNow() { return gCreatedNow; }
