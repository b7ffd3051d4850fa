// The zoom arithmetic of the main window: the zoom box text, the step table
// of zoom in and out, the fitting modes and the largest zoom a page allows.
// No Qt here, so the rules are tested without a window.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace doclogic {

// Text that does not convert to a whole number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A decimal integer with an optional sign and digits only, in 32 bits;
// anything else raises EConvertError "'TEXT' is not a valid integer value".
int32_t StrToInt(const std::string& text);

// The zoom box read: `workText` is the box's text trimmed, "100%" when
// empty, with "%" appended when it holds none; `n` is that text without its
// last character as a number.
struct TZoomBoxValue {
  std::string workText;
  int32_t n = 0;
};
TZoomBoxValue ReadZoomBox(const std::string& boxText);

// How the zoom box shows a zoom: 62 shows as "62%".
std::string ZoomText(int64_t zoom);

// The seven fixed levels, largest first, and the step table.
inline constexpr int32_t kZoomLevels[] = {800, 400, 200, 100, 75, 50, 25};
int32_t ZoomInStep(int32_t n);
int32_t ZoomOutStep(int32_t n);

// The zoom `notches` wheel notches away from `n` through the step table:
// forward (positive) zooms in, backward out; the ends of the table stop it.
int32_t WheelZoomStep(int32_t n, int32_t notches);

// Zoom of "По ширине": trunc(((view width - 20) / bitmap width) * 100),
// of "По высоте": trunc((client height / bitmap height) * 100); 0 for an
// empty bitmap (the view ignores zooms below 1).
int32_t FitWidthZoom(int32_t viewWidth, int32_t bitmapWidth);
int32_t FitHeightZoom(int32_t clientHeight, int32_t bitmapHeight);

// Largest zoom at which the zoomed page, nearest(size / 100 * zoom), still
// fits a signed 32-bit size in both directions.
int32_t MaxZoomFor(int32_t bitmapWidth, int32_t bitmapHeight);
// A typed zoom brought under MaxZoomFor; zooms below 1 pass unchanged (the
// view ignores them).
int32_t ClampZoom(int32_t n, int32_t bitmapWidth, int32_t bitmapHeight);

}  // namespace doclogic
