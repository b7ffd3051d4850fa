// Helpers of the document tests: pages written to files, the main window
// driven through its actions with scripted dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <filesystem>
#include <string>
#include <vector>

#include "AppEnvironment.h"
#include "app/Dialogs.h"
#include "TestSupport.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "imageio/Stream.h"
#include "view/Imagebox.h"

namespace doctest {

// A page with a pattern that tells pixels apart: 1-bit or 24-bit.
inline TBitmap Page(int32_t w, int32_t h, TPixelFormat fmt, int seed = 0) {
  TBitmap bmp(w, h, fmt);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      if (fmt == TPixelFormat::pf1bit) bmp.SetBit(x, y, (x * 3 + y * 5 + seed) % 7 != 0);
      else bmp.SetRGB(x, y, CreateRGB(uint8_t(x * 7 + seed), uint8_t(y * 5), uint8_t((x ^ y) * 3)));
    }
  return bmp;
}

// Writes `bmp` as BMP with the depth `bpp` (1, 4, 8 or 24).
inline void WriteBmp(const std::filesystem::path& path, const TBitmap& bmp, int bpp) {
  TPlainImageHost host;
  *host.GetFBitmap() = bmp;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().BitsPerSample = bpp == 24 ? 8 : bpp;
  io.Params().SamplesPerPixel = bpp == 24 ? 3 : 1;
  io.SaveToFileBMP(path.string());
}

inline std::vector<uint8_t> Pixels(const TBitmap& bmp) { return {bmp.Bits(), bmp.Bits() + bmp.BitsSize()}; }

// Parameters of a written file as our reader finds them.
inline TIOParamsVals ReadParams(const std::filesystem::path& path, TBitmap* pixels = nullptr) {
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  InstallLZWCoders(io.Params());
  io.LoadFromFile(path.string());
  if (pixels) *pixels = *host.GetFBitmap();
  return io.Params();
}

class TDocWindow {
 public:
  TTestForms t;
  TMainForm& f = t.Main();

  QAction* A(const char* name) const {
    QAction* a = f.Action(name);
    EXPECT_NE(a, nullptr) << name;
    return a;
  }
  void Click(const char* name) { A(name)->trigger(); }
  bool Enabled(const char* name) const { return A(name)->isEnabled(); }
  void Open(const std::filesystem::path& p) {
    t.platform.FileAnswers.push_back(QString::fromStdString(p.string()));
    Click("OpenFileMenu");
  }
  void SaveAs(const std::filesystem::path& p) {
    t.platform.FileAnswers.push_back(QString::fromStdString(p.string()));
    Click("SaveFileAsMenu");
  }
  TBitmap& Bitmap() { return *Part<TImageBox>(f, "ViewImage")->GetFBitmap(); }
  // Messages shown since the last call.
  std::vector<TScriptedPlatform::TMessage> TakeMessages() {
    auto m = t.platform.Messages;
    t.platform.Messages.clear();
    return m;
  }
  // Shows the window with a view area of the given width (device pixels
  // equal widget pixels on the offscreen platform).
  void ShowWithViewWidth(int viewWidth, int height = 500) {
    f.show();
    f.resize(900, height);
    QApplication::processEvents();
    f.resize(f.width() + viewWidth - Part<TImageBox>(f, "ViewImage")->width(), height);
    QApplication::processEvents();
    ASSERT_EQ(Part<TImageBox>(f, "ViewImage")->width(), viewWidth);
  }
  // Types into the zoom box key by key (replacing its text), then Enter,
  // as a user would: the keys go where the platform sends them, to the box
  // itself, since its edit hands its focus to the box.
  void TypeZoom(const QString& text, bool enter = true) {
    QComboBox* box = Part<QComboBox>(f, "ZoomComboBox");
    EXPECT_EQ(box->lineEdit()->focusProxy(), box);
    box->lineEdit()->selectAll();
    if (text.isEmpty()) Key(box, Qt::Key_Delete, QString());
    for (QChar c : text) Key(box, c.isDigit() ? Qt::Key(Qt::Key_0 + c.digitValue()) : Qt::Key_A, QString(c));
    if (enter) Key(box, Qt::Key_Return, QStringLiteral("\r"));
  }
  void Key(QWidget* w, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
  }
};

// True when a message says a codec is not there yet.
inline bool NotBuiltYet(const std::vector<TScriptedPlatform::TMessage>& messages) {
  for (const auto& m : messages)
    if (m.Text.contains(QStringLiteral("not built yet"))) return true;
  return false;
}

}  // namespace doctest
