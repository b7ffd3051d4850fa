#include "WindowSettings.h"

#include <QEvent>
#include <QSettings>
#include <QWidget>
#include <memory>

namespace {
constexpr char kGeometryKey[] = "MainWindow/Geometry";

QString& File() {
  static QString file;
  return file;
}

std::unique_ptr<QSettings> OpenSettings() {
  if (!File().isEmpty()) return std::make_unique<QSettings>(File(), QSettings::IniFormat);
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Pagorin"),
                                     QStringLiteral("Pagorin"));
}

// Stores the geometry when the window is asked to close (whether or not it
// then closes: the geometry is the same either way).
class TGeometryKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Close && watched == parent()) {
      auto settings = OpenSettings();
      settings->setValue(kGeometryKey, static_cast<QWidget*>(watched)->saveGeometry());
      settings->sync();
    }
    return false;
  }
};
}  // namespace

void SetSettingsFile(const QString& path) { File() = path; }
const QString& SettingsFile() { return File(); }

void RememberWindowGeometry(QWidget& window) {
  const QByteArray stored = OpenSettings()->value(kGeometryKey).toByteArray();
  if (!stored.isEmpty()) window.restoreGeometry(stored);
  window.installEventFilter(new TGeometryKeeper(&window));
}
