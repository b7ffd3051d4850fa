// The image view: TImageViewBase -> TImageBoxView. Shows the bitmap it owns
// at a zoom, scrolled to an origin, centred when smaller than the window,
// with its own scroll bars. Layout arithmetic lives in TViewLayout; painting
// goes through a cache of the converted visible area in device pixels.
#pragma once

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ViewLayout.h"
#include "imaging/Bitmap.h"
#include "imaging/ImageHost.h"

#include <QMenu>
class QScrollBar;

QColor RGBToQColor(const TRGB& c);
TRGB QColorToRGB(const QColor& c);

class TImageViewBase : public QWidget, public TImageHost {
  Q_OBJECT
 public:
  enum TBorderStyle { bsNone, bsSingle };

  explicit TImageViewBase(QWidget* parent = nullptr);
  ~TImageViewBase() override;

  virtual void SetBackGround(const TRGB& c);
  void SetBackground(const TRGB& c) override { SetBackGround(c); }
  TRGB Background() const { return GetBackground(); }
  TBitmap* GetFBitmap() override { return nullptr; }
  virtual void SetDPIX(int32_t dpi) { TImageHost::SetDpi(dpi, DpiY()); }
  virtual void SetDPIY(int32_t dpi) { TImageHost::SetDpi(DpiX(), dpi); }
  virtual void SetDPI(int32_t dx, int32_t dy) { TImageHost::SetDpi(dx, dy); }
  void SetDpi(int32_t dx, int32_t dy) override { SetDPI(dx, dy); }
  void ImageChange() override {}

  TBorderStyle BorderStyle() const { return borderStyle_; }
  void SetBorderStyle(TBorderStyle b);

 protected:
  TBorderStyle borderStyle_ = bsSingle;
};

class TImageBoxView;

// A change of the page's pixels in progress: the page is reached through it,
// and when it ends the bitmap counts as changed and the view repaints, also
// when an exception ends it.
class TPixelEdit {
 public:
  explicit TPixelEdit(TImageBoxView& view) : view_(&view) {}
  ~TPixelEdit();
  TPixelEdit(TPixelEdit&& other) noexcept : view_(other.view_) { other.view_ = nullptr; }
  TPixelEdit(const TPixelEdit&) = delete;
  TPixelEdit& operator=(const TPixelEdit&) = delete;
  TPixelEdit& operator=(TPixelEdit&&) = delete;
  TBitmap& Page();
  TBitmap& operator*() { return Page(); }
  TBitmap* operator->() { return &Page(); }

 private:
  TImageBoxView* view_;
};

class TImageBoxView : public TImageViewBase {
  Q_OBJECT
 public:
  explicit TImageBoxView(QWidget* parent = nullptr);
  ~TImageBoxView() override;

  TBitmap* GetFBitmap() override { return &bitmap_; }
  const TBitmap& Bitmap() const { return bitmap_; }
  // Every command that changes the page's pixels does it through one of
  // these: `auto edit = view.EditPixels(); Draw(*edit);`.
  [[nodiscard]] TPixelEdit EditPixels() { return TPixelEdit(*this); }

  int32_t Zoom() const { return layout_.Zoom; }
  void SetZoom(int32_t z);
  // The zoom changed keeping the bitmap point under widget point (x, y)
  // there, or the one at the centre of the view at the centre.
  void SetZoomAt(int32_t z, int x, int y);
  void SetZoomAtCentre(int32_t z);
  void Fit();
  int32_t ViewX() const { return layout_.ViewX; }
  int32_t ViewY() const { return layout_.ViewY; }
  void SetViewX(int32_t x) { SetViewXY(x, layout_.ViewY); }
  void SetViewY(int32_t y) { SetViewXY(layout_.ViewX, y); }
  void SetViewXY(int32_t x, int32_t y);
  void GetMaxViewXY(int32_t& maxX, int32_t& maxY) const { layout_.GetMaxViewXY(maxX, maxY); }

  // Widget coordinates (as mouse events give them) to bitmap column / row.
  int32_t XScr2Bmp(int32_t x) const;
  int32_t YScr2Bmp(int32_t y) const;

  void Update() override;
  // Repaints from the bitmap's current pixels.
  void Paint();
  void LockPaint() { ++paintLock_; }
  void UnLockPaint();
  void NPUnLockPaint();
  int32_t PaintLockCount() const { return paintLock_; }
  void Clear();
  void SetBackGround(const TRGB& c) override;
  void ImageChange() override;

  bool ScrollBars() const { return layout_.ScrollBars; }
  virtual void SetScrollBars(bool b);
  bool Center() const { return layout_.Center; }
  void SetCenter(bool b);
  TResampleFilter ZoomFilter() const { return zoomFilter_; }
  void SetZoomFilter(TResampleFilter f);
  bool DoubleBuffer() const { return doubleBuffer_; }
  void SetDoubleBuffer(bool b) { doubleBuffer_ = b; }
  TMouseInteract MouseInteract() const { return mouseInteract_; }
  virtual void SetMouseInteract(TMouseInteract s);

  void Assign(const TImageBoxView* source);
  void Assign(const TBitmap* source);

  void SetPopupMenu(QMenu* menu) { popup_ = menu; }
  QMenu* PopupMenu() const { return popup_; }

  // Whether the wheel and the keys act on the view now (the owner says no
  // while something else owns the view); without a gate they always do.
  void SetInputGate(std::function<bool()> gate) { inputGate_ = std::move(gate); }
  bool InputAllowed() const { return !inputGate_ || inputGate_(); }
  // Scrolls as the keys do: arrows by a line, PgUp/PgDn by a page, Home and
  // End to the top and the bottom. False for any other key.
  bool ScrollByKey(int key);
  // The bitmap pixel under widget point (x, y); false off the page.
  bool PixelAt(int x, int y, int32_t& bx, int32_t& by) const;

  // The layout in device pixels (tests and the paint code read it).
  const TViewLayout& Layout() const { return layout_; }
  QScrollBar* HorzScrollBar() const { return hbar_; }
  QScrollBar* VertScrollBar() const { return vbar_; }
  // The converted visible area the last paint drew from (after a pan, its
  // rows and columns are rotated by the ring phase).
  const QImage& PaintCache() const { return cache_; }
  int CacheBuilds() const { return cacheBuilds_; }
  // Draws the view (background bands and image) onto `p` in widget coordinates.
  virtual void PaintTo(QPainter& p, const QRect& exposed);

 signals:
  void OnViewChange(int kind);  // 0 scroll, 1 zoom
  void OnImageChange();
  // Raised before the view's own mouse handling; coordinates are widget pixels.
  void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y);
  void MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y);
  void DblClick();
  // Ctrl+wheel: `notches` whole notches (forward positive) at widget point (x, y).
  void WheelZoom(int notches, int x, int y);
  // The pointer left the view.
  void MouseLeave();
  // The page was laid out again after a change of its pixels or size.
  void PageUpdated();

 protected:
  virtual void ViewChange(int kind) { emit OnViewChange(kind); }
  virtual void SubMouseMoveScroll(int x, int y);

  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;
  void contextMenuEvent(QContextMenuEvent* e) override;
  void changeEvent(QEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;

 private:
  double Dpr() const;
  int32_t ToDevice(int v) const;
  void SyncLayoutSize();
  void Relayout();
  void ApplyScrollBars();
  void OnScrollAction(QScrollBar* bar, int action);
  // Moves what the window shows by the origin's change (dx, dy), so that
  // only the exposed strip is painted; otherwise repaints the page area.
  void ScrollPage(int32_t dx, int32_t dy);
  void EnsureCache(QImage::Format format, double dpr);
  // Converts the zoomed-image rectangle `z` (inside the cached area) into
  // its place in the cache.
  void RenderCachePart(const TViewRect& z);
  void RenderCacheAt(const TViewRect& z, int32_t cx, int32_t cy);
  // Draws the cache's pixels for the drawn-area rectangle `part` (device
  // pixels relative to the drawn area) at `at` (device pixels).
  void DrawCachePart(QPainter& p, const TViewRect& part, int32_t atX, int32_t atY, double dpr);
  // The widget without its shown scroll bars, in widget coordinates.
  QRect ClientRect() const;

  TBitmap bitmap_;
  TViewLayout layout_;
  int32_t paintLock_ = 0;
  bool repaintNeeded_ = true;
  bool loading_ = true;  // until first painted: resizing also resizes the bitmap
  uint64_t initialGeneration_ = 0;
  bool updatingBars_ = false;
  bool doubleBuffer_ = false;
  TResampleFilter zoomFilter_ = rfNone;
  TMouseInteract mouseInteract_ = 0;
  QScrollBar* hbar_ = nullptr;
  QScrollBar* vbar_ = nullptr;
  QPointer<QMenu> popup_;

  // Wheel and keys.
  std::function<bool()> inputGate_;
  TWheelGather wheelX_, wheelY_, wheelZoom_;

  // Mouse scrolling.
  bool dragging_ = false;
  int32_t dragX_ = 0, dragY_ = 0, dragViewX_ = 0, dragViewY_ = 0;

  // Paint cache: the zoomed-image area [cacheX_, cacheX_ + width) ×
  // [cacheY_, cacheY_ + height), kept as a ring so that a pan converts only
  // the exposed strip: zoomed pixel (x, y) lies at ((x − cacheX_ + phaseX_)
  // mod width, (y − cacheY_ + phaseY_) mod height). A full build starts at
  // phase 0, where a paint is one copy.
  QImage cache_;
  struct CacheKey {
    const void* bits = nullptr;
    uint64_t generation = 0;
    int32_t bitmapW = 0, bitmapH = 0, zoomedW = 0, zoomedH = 0, drawnW = 0, drawnH = 0;
    double dpr = 1;
    QImage::Format format = QImage::Format_Invalid;
    friend bool operator==(const CacheKey&, const CacheKey&) = default;
  } cacheKey_;
  int32_t cacheX_ = 0, cacheY_ = 0, phaseX_ = 0, phaseY_ = 0;
  QImage cacheStrip_;  // conversion space for caches not in RGB32
  int cacheBuilds_ = 0;
};
