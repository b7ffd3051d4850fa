// The comment verb's drawing, in a module of its own: drawing text needs Qt
// Gui and its fonts, whose libraries take longer to load than most verbs take
// to run, so pagorin-cli loads them only when it burns a comment. The module
// holds the window's own drawing code (CommentPainter) and is found beside
// the program or in ../lib/pagorin from it, never through the search path.
#pragma once

#include <string>

#include "imaging/Bitmap.h"
#include "pseudotext/CommentEditor.h"

// What the module gives; nothing thrown crosses it, every failure is a
// message in `error`.
struct TFontModule {
  int Version;
  // Starts the GUI application fonts need (offscreen unless QT_QPA_PLATFORM
  // names a platform); false with the reason when it cannot.
  bool (*Start)(std::string* error);
  bool (*FamilyExists)(const std::string& family);
  // Burns the lines into the page as the window's "Ввести" does; false
  // with the reason on failure.
  bool (*Burn)(TBitmap& page, const TCommentBurn& burn, std::string* error);
  // Ends the application Start made.
  void (*Stop)();
};

inline constexpr int kFontModuleVersion = 1;
inline constexpr const char kFontModuleEntry[] = "PagorinFontModule";
inline constexpr const char kFontModuleFile[] = "pagorin-cli-fonts.so";

extern "C" const TFontModule* PagorinFontModule();
