// The QApplication of the view tests, created on first use.
#pragma once

#include <QApplication>

QApplication& ViewTestApp();
// True when the application was created by this call (so settings made
// before it, like the scale factor, took effect).
bool ViewTestAppCreatedNow();
