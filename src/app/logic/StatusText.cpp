#include "StatusText.h"

namespace doclogic {

namespace {
// бит, бита, битов: the Russian plural after a number.
const char* BitWord(int32_t n) {
  const int32_t tens = n % 100, ones = n % 10;
  if (tens >= 11 && tens <= 14) return "битов";
  if (ones == 1) return "бит";
  if (ones >= 2 && ones <= 4) return "бита";
  return "битов";
}
}  // namespace

std::string PageInfoText(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t dpiX, int32_t dpiY) {
  std::string s = std::to_string(width) + " × " + std::to_string(height) + " точек";
  if (bitsPerPixel > 0) s += ", " + std::to_string(bitsPerPixel) + " " + BitWord(bitsPerPixel) + " на точку";
  if (dpiX > 0 && dpiY > 0) {
    s += ", " + std::to_string(dpiX);
    if (dpiY != dpiX) s += " × " + std::to_string(dpiY);
    s += " dpi";
  }
  return s;
}

std::string PagePositionText(int32_t index, int32_t count) {
  if (count < 2 || index < 0 || index >= count) return {};
  return "Стр. " + std::to_string(index + 1) + " из " + std::to_string(count);
}

std::string PointerPanelText(int32_t index, int32_t count, bool overPage, int32_t x, int32_t y) {
  std::string s = PagePositionText(index, count);
  if (overPage) {
    if (!s.empty()) s += "  ";
    s += "x " + std::to_string(x) + ", y " + std::to_string(y);
  }
  return s;
}

}  // namespace doclogic
