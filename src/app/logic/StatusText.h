// The texts of the status bar's two text panels: what the page is, and
// where the user is in the document and over the page. No Qt here.
#pragma once

#include <cstdint>
#include <string>

namespace doclogic {

// "2560 × 3300 точек, 1 бит на точку, 300 dpi": the size in pixels, the
// depth and the resolution ("300 × 200 dpi" when the directions differ;
// left out when the page has none).
std::string PageInfoText(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t dpiX, int32_t dpiY);

// "Стр. 2 из 3" for page index 1 of 3; empty for a document of one page.
std::string PagePositionText(int32_t index, int32_t count);

// The second panel: the page position and the bitmap pixel under the
// pointer ("x 120, y 45"), the pointer part only while it is over the page.
std::string PointerPanelText(int32_t index, int32_t count, bool overPage, int32_t x, int32_t y);

}  // namespace doclogic
