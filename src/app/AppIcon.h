// The program icon and the tool bar glyphs, drawn by the program itself
// at the size asked for, when it is first asked for.
#pragma once

#include <QIcon>

QIcon AppIcon();

enum class TGlyph {
  Open, Save, Reload, FitScreen, FitWidth, FitHeight, RealSize, ZoomIn, ZoomOut,
  RotateLeft, RotateRight, Rotate180, Flip, Leave, Enter, Font,
  FirstPage, PriorPage, NextPage, LastPage, GoToPage
};
QIcon GlyphIcon(TGlyph g);
