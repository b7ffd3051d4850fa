// Layout arithmetic of the image view: zoomed size, centring offsets, the
// source rectangle, scroll maxima and screen <-> bitmap coordinates. Plain
// C++ so it is tested without a window. All sizes are device pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct TViewRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;  // right and bottom exclusive
  int32_t Width() const { return Right - Left; }
  int32_t Height() const { return Bottom - Top; }
  bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  friend bool operator==(const TViewRect&, const TViewRect&) = default;
};

// The background bands: a value, so painting allocates nothing. Six is
// the most the layout rules can give (an empty bitmap, centred).
struct TViewBands {
  std::array<TViewRect, 6> Items{};
  size_t Count = 0;
  void Add(const TViewRect& r) {
    if (!r.IsEmpty() && Count < Items.size()) Items[Count++] = r;
  }
  size_t size() const { return Count; }
  const TViewRect& operator[](size_t i) const { return Items[i]; }
  const TViewRect* begin() const { return Items.data(); }
  const TViewRect* end() const { return Items.data() + Count; }
};

struct TScrollBarState {
  bool Visible = false;
  int32_t Min = 0;
  int32_t Max = 0;
  int32_t PageSize = 0;
  int32_t Position = 0;
  friend bool operator==(const TScrollBarState&, const TScrollBarState&) = default;
};

// Nearest integer, halves to even; clamped into int32.
int32_t ViewNearest(long double v);
// Truncation toward zero; clamped into int32.
int32_t ViewTrunc(long double v);

// Steps of the scroll bars and the keys along one axis, in device pixels:
// a line is about a twentieth of the visible extent and at least 16, a page
// is the visible extent less one line (at least a line).
struct TScrollSteps {
  int32_t Line = 16;
  int32_t Page = 16;
  friend bool operator==(const TScrollSteps&, const TScrollSteps&) = default;
};
TScrollSteps ScrollStepsFor(int32_t visible);

class TViewLayout {
 public:
  // Inputs.
  int32_t BitmapWidth = 0;
  int32_t BitmapHeight = 0;
  int32_t Zoom = 100;  // percent, >= 1
  int32_t ViewX = 0;
  int32_t ViewY = 0;
  int32_t OuterWidth = 105;  // the control's size
  int32_t OuterHeight = 105;
  int32_t BarExtent = 16;  // thickness of a scroll bar
  bool ScrollBars = false;
  bool Center = false;

  // Scroll bar state, kept between updates (visibility decides the client size).
  TScrollBarState HorzBar;
  TScrollBarState VertBar;

  // Results of Update().
  int32_t ZoomedWidth = 0;
  int32_t ZoomedHeight = 0;
  int32_t DrawnWidth = 0;
  int32_t DrawnHeight = 0;
  int32_t OffsetX = 0;
  int32_t OffsetY = 0;

  int32_t ClientWidth() const;
  int32_t ClientHeight() const;

  // (max x, max y) of the view origin.
  void GetMaxViewXY(int32_t& maxX, int32_t& maxY) const;
  // Zoom that shows the whole bitmap in the outer size; 0 when the bitmap is empty.
  int32_t FitZoom() const;
  // Recomputes the layout; returns true when the origin had to be clamped.
  bool Update();
  // Clamps a requested origin to 0 .. maximum.
  void ClampOrigin(int32_t& x, int32_t& y) const;

  int32_t XScr2Bmp(int32_t x) const;
  int32_t YScr2Bmp(int32_t y) const;

  // Bitmap rectangle that is stretched into DrawnRect().
  TViewRect SourceRect() const;
  TViewRect DrawnRect() const { return {OffsetX, OffsetY, OffsetX + DrawnWidth, OffsetY + DrawnHeight}; }
  // Client parts the image does not cover, filled with the background.
  TViewBands BackgroundBands() const;

  // The scroll steps of the horizontal and the vertical axis.
  TScrollSteps HorzSteps() const { return ScrollStepsFor(ClientWidth()); }
  TScrollSteps VertSteps() const { return ScrollStepsFor(ClientHeight()); }

  // The bitmap point (in bitmap pixels, continuous) at device point (x, y)
  // of the client, by the mapping the display uses (zoomed size over
  // bitmap size). Needs Update() for the current zoom.
  void PointAt(int32_t x, int32_t y, long double& bx, long double& by) const;
  // The bitmap pixel shown at device pixel (x, y); false outside the page.
  bool PixelAt(int32_t x, int32_t y, int32_t& bx, int32_t& by) const;
  // The zoom set to `zoom`, the origin chosen so the bitmap point that was
  // at device point (x, y) is there again (as near as the page's edges
  // allow), and Update() done.
  void ZoomAt(int32_t zoom, int32_t x, int32_t y);
  // The same for the point at the centre of the client area, which stays at
  // the centre of the client the new zoom leaves (scroll bars may come or go).
  void ZoomAtCentre(int32_t zoom);

  // Source column (or row) shown in destination column d of the drawn area:
  // the unfiltered stretch, the source pixel under the destination pixel.
  static int32_t StretchSource(int32_t d, int32_t srcStart, int32_t srcLen, int32_t dstLen);

 private:
  void ZoomKeeping(int32_t zoom, int32_t x, int32_t y, bool toCentre);
};

enum class TScrollRequest { LineUp, LineDown, PageUp, PageDown, Thumb, Top, Bottom, Other };
// The origin a scroll request asks for (not yet clamped; Thumb is the full
// thumb position, not cut to 16 bits).
int32_t ScrollTarget(TScrollRequest req, int32_t current, int32_t thumb, int32_t maxPos, const TScrollSteps& steps);

// Wheel turns come in eighths of a degree, 120 to a notch, and a fine wheel
// or a touchpad sends parts of a notch. The gatherer keeps what is left over,
// so many small turns add up to what one large turn does.
class TWheelGather {
 public:
  // Whole notches in the turns so far (toward zero; the rest is kept).
  int32_t Notches(int32_t delta);
  // The distance of the turns so far at `perNotch` device pixels a notch.
  int32_t Distance(int32_t delta, int32_t perNotch);
  void Reset() { rest_ = 0; }

 private:
  int64_t rest_ = 0;  // in 1/120 of the unit asked for
};

// What mouse dragging does in the view.
enum TMouseInteractItem : uint8_t { miZoom, miScroll, miSelect, miSelectPolygon, miSelectCircle, miSelectZoom };
using TMouseInteract = uint8_t;  // bit set of TMouseInteractItem
constexpr TMouseInteract MouseInteractOf(TMouseInteractItem i) { return TMouseInteract(1u << i); }
constexpr bool HasInteract(TMouseInteract s, TMouseInteractItem i) { return (s & MouseInteractOf(i)) != 0; }
// The set that SetMouseInteract stores when `requested` replaces `current`:
// the first newly added kind decides which kinds may stay with it.
TMouseInteract ResolveMouseInteract(TMouseInteract current, TMouseInteract requested);
