#include "ZoomLogic.h"

#include <cmath>
#include <limits>

namespace doclogic {

int32_t StrToInt(const std::string& text) {
  const auto fail = [&] { return EConvertError("'" + text + "' is not a valid integer value"); };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) throw fail();
  int64_t v = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') throw fail();
    v = v * 10 + (c - '0');
    if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1) throw fail();
  }
  if (negative) v = -v;
  if (v > std::numeric_limits<int32_t>::max()) throw fail();
  return int32_t(v);
}

TZoomBoxValue ReadZoomBox(const std::string& boxText) {
  size_t b = 0, e = boxText.size();
  while (b < e && uint8_t(boxText[b]) <= ' ') ++b;
  while (e > b && uint8_t(boxText[e - 1]) <= ' ') --e;
  TZoomBoxValue r;
  r.workText = boxText.substr(b, e - b);
  if (r.workText.empty()) r.workText = "100%";
  if (r.workText.find('%') == std::string::npos) r.workText += '%';
  r.n = StrToInt(r.workText.substr(0, r.workText.size() - 1));
  return r;
}

std::string ZoomText(int64_t zoom) { return std::to_string(zoom) + "%"; }

int32_t ZoomInStep(int32_t n) {
  if (n < 0) return n;
  for (auto it = std::rbegin(kZoomLevels); it != std::rend(kZoomLevels); ++it)
    if (*it > n) return *it;
  return n;
}

int32_t ZoomOutStep(int32_t n) {
  if (n > kZoomLevels[0]) return kZoomLevels[0];
  for (int32_t level : kZoomLevels)
    if (level < n) return level;
  return n;
}

int32_t WheelZoomStep(int32_t n, int32_t notches) {
  for (; notches > 0; --notches) {
    const int32_t next = ZoomInStep(n);
    if (next == n) break;
    n = next;
  }
  for (; notches < 0; ++notches) {
    const int32_t next = ZoomOutStep(n);
    if (next == n) break;
    n = next;
  }
  return n;
}

int32_t FitWidthZoom(int32_t viewWidth, int32_t bitmapWidth) {
  if (bitmapWidth <= 0) return 0;
  return int32_t(std::trunc((double(viewWidth - 20) / double(bitmapWidth)) * 100.0));
}

int32_t FitHeightZoom(int32_t clientHeight, int32_t bitmapHeight) {
  if (bitmapHeight <= 0) return 0;
  return int32_t(std::trunc((double(clientHeight) / double(bitmapHeight)) * 100.0));
}

namespace {
// nearest(size / 100 * zoom), as the view computes the zoomed size.
long double Zoomed(int32_t size, int64_t zoom) {
  return std::nearbyint((long double)size / 100.0L * (long double)zoom);
}
}  // namespace

int32_t MaxZoomFor(int32_t bitmapWidth, int32_t bitmapHeight) {
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  const int32_t side = std::max(bitmapWidth, bitmapHeight);
  if (side <= 0) return int32_t(kMax);
  int64_t z = std::min<int64_t>(kMax, int64_t((long double)kMax * 100.0L / side));
  while (z > 1 && Zoomed(side, z) > kMax) --z;
  while (z < kMax && Zoomed(side, z + 1) <= kMax) ++z;
  return int32_t(z);
}

int32_t ClampZoom(int32_t n, int32_t bitmapWidth, int32_t bitmapHeight) {
  return std::min(n, MaxZoomFor(bitmapWidth, bitmapHeight));
}

}  // namespace doclogic
