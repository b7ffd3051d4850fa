#include "ViewTestApp.h"

#include <memory>

namespace {
int gArgc = 1;
char gArg0[] = "test_view";
char* gArgv[] = {gArg0, nullptr};
std::unique_ptr<QApplication> gApp;
bool gCreatedNow = false;
}  // namespace

QApplication& ViewTestApp() {
  gCreatedNow = !gApp;
  if (!gApp) gApp = std::make_unique<QApplication>(gArgc, gArgv);
  return *gApp;
}

bool ViewTestAppCreatedNow() { return gCreatedNow; }
