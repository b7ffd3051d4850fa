#include "ViewLayout.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr long double kMaxI = std::numeric_limits<int32_t>::max();
constexpr long double kMinI = std::numeric_limits<int32_t>::min();

int32_t Clamp32(long double v) {
  if (std::isnan(v)) return 0;
  if (v >= kMaxI) return std::numeric_limits<int32_t>::max();
  if (v <= kMinI) return std::numeric_limits<int32_t>::min();
  return int32_t(v);
}
}  // namespace

int32_t ViewNearest(long double v) { return Clamp32(std::nearbyintl(v)); }
int32_t ViewTrunc(long double v) { return Clamp32(std::truncl(v)); }

int32_t TViewLayout::ClientWidth() const {
  return std::max(0, OuterWidth - (ScrollBars && VertBar.Visible ? BarExtent : 0));
}

int32_t TViewLayout::ClientHeight() const {
  return std::max(0, OuterHeight - (ScrollBars && HorzBar.Visible ? BarExtent : 0));
}

void TViewLayout::GetMaxViewXY(int32_t& maxX, int32_t& maxY) const {
  const double f = Zoom / 100.0;
  const int32_t w = ViewNearest((long double)BitmapWidth * f);
  const int32_t h = ViewNearest(f * (long double)BitmapHeight);
  maxX = maxY = 0;
  if (w <= 0 || h <= 0) return;
  if (OuterWidth >= w && OuterHeight >= h) return;
  maxX = std::max(0, w - ClientWidth());
  maxY = std::max(0, h - ClientHeight());
}

int32_t TViewLayout::FitZoom() const {
  if (BitmapWidth == 0 || BitmapHeight == 0) return 0;
  const int32_t zx = ViewTrunc(OuterWidth / ((long double)BitmapWidth / 100));
  const int32_t zy = ViewTrunc(OuterHeight / ((long double)BitmapHeight / 100));
  return std::min(zx, zy);
}

void TViewLayout::ClampOrigin(int32_t& x, int32_t& y) const {
  int32_t mx, my;
  GetMaxViewXY(mx, my);
  x = std::clamp(x, 0, mx);
  y = std::clamp(y, 0, my);
}

bool TViewLayout::Update() {
  bool clamped = false;
  // Showing or hiding a bar changes the client size; a few passes settle it.
  for (int pass = 0; pass < 4; ++pass) {
    int32_t mx, my;
    GetMaxViewXY(mx, my);
    if (ViewX > mx) { ViewX = mx; clamped = true; }
    if (ViewY > my) { ViewY = my; clamped = true; }
    if (!ScrollBars) {
      HorzBar.Visible = VertBar.Visible = false;
      break;
    }
    const bool wasH = HorzBar.Visible, wasV = VertBar.Visible;
    const int32_t cw = ClientWidth(), ch = ClientHeight();
    HorzBar.Visible = mx >= 1;
    if (HorzBar.Visible) HorzBar = {true, 0, cw + mx - 1, cw, ViewX};
    VertBar.Visible = my >= 1;
    if (VertBar.Visible) VertBar = {true, 0, ch + my - 1, ch, ViewY};
    if (wasH == HorzBar.Visible && wasV == VertBar.Visible) break;
  }
  ZoomedWidth = ViewNearest((long double)BitmapWidth / 100 * Zoom);
  ZoomedHeight = ViewNearest((long double)BitmapHeight / 100 * Zoom);
  // A very thin page (1 x 20000 fitted) would round to nothing and vanish.
  if (BitmapWidth > 0 && ZoomedWidth < 1) ZoomedWidth = 1;
  if (BitmapHeight > 0 && ZoomedHeight < 1) ZoomedHeight = 1;
  OffsetX = OffsetY = 0;
  DrawnWidth = std::min(ZoomedWidth, ClientWidth());
  DrawnHeight = std::min(ZoomedHeight, ClientHeight());
  if (Center) {
    if (DrawnWidth < ClientWidth()) OffsetX = (ClientWidth() - DrawnWidth) / 2;
    if (DrawnHeight < ClientHeight()) OffsetY = (ClientHeight() - DrawnHeight) / 2;
  }
  return clamped;
}

int32_t TViewLayout::XScr2Bmp(int32_t x) const {
  return ViewNearest(100.0L / Zoom * ((long double)x + ViewX - OffsetX));
}

int32_t TViewLayout::YScr2Bmp(int32_t y) const {
  return ViewNearest(100.0L / Zoom * ((long double)y + ViewY - OffsetY));
}

namespace {
// Device pixels per bitmap pixel along an axis, as the display draws it.
long double AxisScale(int32_t zoomed, int32_t bitmap) { return bitmap > 0 ? (long double)zoomed / bitmap : 0; }
}  // namespace

void TViewLayout::PointAt(int32_t x, int32_t y, long double& bx, long double& by) const {
  const long double sx = AxisScale(ZoomedWidth, BitmapWidth), sy = AxisScale(ZoomedHeight, BitmapHeight);
  bx = sx > 0 ? ((long double)x + ViewX - OffsetX) / sx : 0;
  by = sy > 0 ? ((long double)y + ViewY - OffsetY) / sy : 0;
}

bool TViewLayout::PixelAt(int32_t x, int32_t y, int32_t& bx, int32_t& by) const {
  const TViewRect d = DrawnRect();
  if (x < d.Left || x >= d.Right || y < d.Top || y >= d.Bottom || ZoomedWidth <= 0 || ZoomedHeight <= 0) return false;
  // Zoomed pixel z shows bitmap pixel z * len div zoomed, as ViewRender draws it.
  const int64_t zx = int64_t(x) - OffsetX + ViewX, zy = int64_t(y) - OffsetY + ViewY;
  bx = int32_t(std::min<int64_t>(zx * BitmapWidth / ZoomedWidth, BitmapWidth - 1));
  by = int32_t(std::min<int64_t>(zy * BitmapHeight / ZoomedHeight, BitmapHeight - 1));
  return true;
}

void TViewLayout::ZoomKeeping(int32_t zoom, int32_t x, int32_t y, bool toCentre) {
  long double bx, by;
  PointAt(x, y, bx, by);
  Zoom = zoom;
  Update();
  if (toCentre) {
    x = ClientWidth() / 2;
    y = ClientHeight() / 2;
  }
  const long double sx = AxisScale(ZoomedWidth, BitmapWidth), sy = AxisScale(ZoomedHeight, BitmapHeight);
  int32_t ox = ViewNearest(bx * sx + OffsetX - x), oy = ViewNearest(by * sy + OffsetY - y);
  ClampOrigin(ox, oy);
  ViewX = ox;
  ViewY = oy;
  Update();
}

void TViewLayout::ZoomAt(int32_t zoom, int32_t x, int32_t y) { ZoomKeeping(zoom, x, y, false); }
void TViewLayout::ZoomAtCentre(int32_t zoom) { ZoomKeeping(zoom, ClientWidth() / 2, ClientHeight() / 2, true); }

TViewRect TViewLayout::SourceRect() const {
  int32_t sx = 0, sw = 0, sy = 0, sh = 0;
  if (ZoomedWidth != 0) {
    const long double s = (long double)BitmapWidth / ZoomedWidth;
    sx = ViewNearest(ViewX * s);
    sw = ViewNearest(DrawnWidth * s);
    if ((int64_t)sx + sw > BitmapWidth) --sw;
  }
  if (ZoomedHeight != 0) {
    const long double s = (long double)BitmapHeight / ZoomedHeight;
    sy = ViewNearest(ViewY * s);
    sh = ViewNearest(DrawnHeight * s);
    if ((int64_t)sy + sh > BitmapHeight) --sh;
  }
  return {sx, sy, sx + sw, sy + sh};
}

TViewBands TViewLayout::BackgroundBands() const {
  TViewBands bands;
  const int32_t cw = ClientWidth(), ch = ClientHeight();
  if (((DrawnWidth < cw || DrawnHeight < ch) && !Center) || BitmapHeight == 0) {
    bands.Add({DrawnWidth, 0, cw, ch});
    bands.Add({0, DrawnHeight, cw, ch});
  }
  if (Center) {
    bands.Add({0, 0, cw, OffsetY});
    bands.Add({0, OffsetY + DrawnHeight, cw, ch});
    bands.Add({0, OffsetY, OffsetX, OffsetY + DrawnHeight});
    bands.Add({OffsetX + DrawnWidth, OffsetY, cw, OffsetY + DrawnHeight});
  }
  return bands;
}

int32_t TViewLayout::StretchSource(int32_t d, int32_t srcStart, int32_t srcLen, int32_t dstLen) {
  if (dstLen <= 0) return srcStart;
  return srcStart + int32_t((int64_t(d) * srcLen) / dstLen);
}

TScrollSteps ScrollStepsFor(int32_t visible) {
  TScrollSteps s;
  s.Line = std::max<int32_t>(16, ViewNearest(std::max(0, visible) / 20.0L));
  s.Page = std::max(s.Line, visible - s.Line);
  return s;
}

int32_t ScrollTarget(TScrollRequest req, int32_t current, int32_t thumb, int32_t maxPos, const TScrollSteps& steps) {
  const auto by = [current](int32_t step) { return int32_t(std::clamp<int64_t>(int64_t(current) + step, INT32_MIN, INT32_MAX)); };
  switch (req) {
    case TScrollRequest::LineUp: return by(-steps.Line);
    case TScrollRequest::LineDown: return by(steps.Line);
    case TScrollRequest::PageUp: return by(-steps.Page);
    case TScrollRequest::PageDown: return by(steps.Page);
    case TScrollRequest::Thumb: return thumb;  // full range, not cut to 16 bits
    case TScrollRequest::Top: return 0;
    case TScrollRequest::Bottom: return maxPos;
    case TScrollRequest::Other: break;
  }
  return current;
}

int32_t TWheelGather::Notches(int32_t delta) { return Distance(delta, 1); }

int32_t TWheelGather::Distance(int32_t delta, int32_t perNotch) {
  rest_ += int64_t(delta) * perNotch;
  const int64_t whole = rest_ / 120;  // toward zero: the rest keeps its sign
  rest_ -= whole * 120;
  return int32_t(std::clamp<int64_t>(whole, INT32_MIN, INT32_MAX));
}

TMouseInteract ResolveMouseInteract(TMouseInteract current, TMouseInteract requested) {
  if (requested == current) return current;
  constexpr auto M = MouseInteractOf;
  struct Rule {
    TMouseInteractItem added;
    TMouseInteract keep;
  };
  static constexpr Rule rules[] = {
      {miScroll, TMouseInteract(M(miZoom) | M(miScroll))},
      {miSelect, TMouseInteract(M(miZoom) | M(miSelect))},
      {miSelectPolygon, M(miSelectPolygon)},
      {miSelectCircle, M(miSelectCircle)},
      {miSelectZoom, TMouseInteract(M(miZoom) | M(miSelectZoom))},
      {miZoom, TMouseInteract(M(miZoom) | M(miScroll) | M(miSelect) | M(miSelectZoom))},
  };
  for (const Rule& r : rules)
    if (HasInteract(requested, r.added) && !HasInteract(current, r.added)) return TMouseInteract(requested & r.keep);
  return requested;
}
