// What the program remembers between runs: the main window's size,
// position and maximised state, in the user's settings.
#pragma once

#include <QString>

class QWidget;

// The settings file to use instead of the user's (tests point it at a
// temporary one); empty: the user's settings.
void SetSettingsFile(const QString& path);
const QString& SettingsFile();

// Puts `window` where it was when last closed (left as it is on the first
// run or when the stored value does not restore), and stores its geometry
// every time it is closed.
void RememberWindowGeometry(QWidget& window);
