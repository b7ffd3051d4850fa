// The module's side: the GUI application and the window's drawing code.
#include "FontModule.h"

#include <QGuiApplication>
#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>

#include "textpaint/CommentPainter.h"

namespace {

std::unique_ptr<QGuiApplication> gApp;

bool Start(std::string* error) {
  try {
    static int argc = 1;
    static char name[] = "pagorin-cli";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the session (no runtime folder, say) are not the tool's output.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "pagorin-cli: %s\n", qPrintable(text));
    });
    gApp = std::make_unique<QGuiApplication>(argc, argv);
    // Qt takes the user's locale for the C library; numbers stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool FamilyExists(const std::string& family) {
  try {
    return CommentFontFamilyExists(family);
  } catch (...) {
    return false;
  }
}

bool Burn(TBitmap& page, const TCommentBurn& burn, std::string* error) {
  try {
    BurnComment(page, burn);
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  } catch (...) {
    if (error) *error = "the comment could not be drawn";
    return false;
  }
}

void Stop() { gApp.reset(); }

const TFontModule kModule{kFontModuleVersion, Start, FamilyExists, Burn, Stop};

}  // namespace

extern "C" __attribute__((visibility("default"))) const TFontModule* PagorinFontModule() { return &kModule; }
