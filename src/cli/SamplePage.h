// A synthetic scanned page: 300 dpi, 1 bit, a heading across the page and
// two columns of paragraphs in blocky glyphs, the same on every run. It
// gives the program a real document to show on its first start.
#pragma once

#include <string>

#include "imaging/Bitmap.h"

// The page: A4 at 300 dpi (2480 x 3508), black ink on white.
TBitmap MakeSamplePage();

// Writes the page to `fileName`, the format chosen by its extension.
void SaveSamplePage(const std::string& fileName);
