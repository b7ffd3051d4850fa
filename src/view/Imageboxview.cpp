#include "Imageboxview.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ViewRender.h"

QColor RGBToQColor(const TRGB& c) { return QColor(c.r, c.g, c.b); }
TRGB QColorToRGB(const QColor& c) { return CreateRGB(uint8_t(c.red()), uint8_t(c.green()), uint8_t(c.blue())); }

// ---------------------------------------------------------------- base

TImageViewBase::TImageViewBase(QWidget* parent) : QWidget(parent) {
  TImageHost::SetBackground(QColorToRGB(palette().color(QPalette::Window)));
  const QScreen* screen = this->screen();
  const int dpi = screen ? int(std::lround(screen->logicalDotsPerInch())) : 96;
  TImageHost::SetDpi(dpi, dpi);
}

TImageViewBase::~TImageViewBase() { NotifyFree(); }

void TImageViewBase::SetBackGround(const TRGB& c) { TImageHost::SetBackground(c); }

void TImageViewBase::SetBorderStyle(TBorderStyle b) {
  borderStyle_ = b;
  update();
}

// ---------------------------------------------------------------- view

TImageBoxView::TImageBoxView(QWidget* parent) : TImageViewBase(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted here
  setMouseTracking(true);
  // A click on the page gives it the keys (arrows scroll it), as Tab does.
  setFocusPolicy(Qt::StrongFocus);
  hbar_ = new QScrollBar(Qt::Horizontal, this);
  vbar_ = new QScrollBar(Qt::Vertical, this);
  hbar_->hide();
  vbar_->hide();
  connect(hbar_, &QScrollBar::actionTriggered, this, [this](int a) { OnScrollAction(hbar_, a); });
  connect(vbar_, &QScrollBar::actionTriggered, this, [this](int a) { OnScrollAction(vbar_, a); });
  connect(hbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!updatingBars_) SetViewX(v);
  });
  connect(vbar_, &QScrollBar::valueChanged, this, [this](int v) {
    if (!updatingBars_) SetViewY(v);
  });
  resize(105, 105);
  bitmap_.SetSize(105, 105, TPixelFormat::pf24bit);
  bitmap_.Fill(GetBackground());
  initialGeneration_ = bitmap_.Generation();
  SyncLayoutSize();
  layout_.Update();
}

TImageBoxView::~TImageBoxView() { NotifyFree(); }

double TImageBoxView::Dpr() const { return devicePixelRatioF(); }

int32_t TImageBoxView::ToDevice(int v) const { return int32_t(std::lround(v * Dpr())); }

void TImageBoxView::SyncLayoutSize() {
  layout_.OuterWidth = ToDevice(width());
  layout_.OuterHeight = ToDevice(height());
  layout_.BarExtent = ToDevice(style()->pixelMetric(QStyle::PM_ScrollBarExtent));
  layout_.BitmapWidth = bitmap_.Width();
  layout_.BitmapHeight = bitmap_.Height();
}

void TImageBoxView::SetZoom(int32_t z) {
  if (z <= 0 || z == layout_.Zoom) return;
  LockPaint();
  layout_.Zoom = z;
  Update();
  NPUnLockPaint();
  Paint();
  ViewChange(1);
}

void TImageBoxView::SetZoomAt(int32_t z, int x, int y) {
  if (z <= 0 || z == layout_.Zoom) return;
  LockPaint();
  SyncLayoutSize();
  layout_.Update();
  layout_.ZoomAt(z, ToDevice(x), ToDevice(y));
  Update();
  NPUnLockPaint();
  Paint();
  ViewChange(1);
}

void TImageBoxView::SetZoomAtCentre(int32_t z) {
  if (z <= 0 || z == layout_.Zoom) return;
  LockPaint();
  SyncLayoutSize();
  layout_.Update();
  layout_.ZoomAtCentre(z);
  Update();
  NPUnLockPaint();
  Paint();
  ViewChange(1);
}

void TImageBoxView::Fit() {
  if (bitmap_.Width() == 0 || bitmap_.Height() == 0) return;
  SyncLayoutSize();
  SetZoom(layout_.FitZoom());
}

void TImageBoxView::SetViewXY(int32_t x, int32_t y) {
  if (x == layout_.ViewX && y == layout_.ViewY) return;
  SyncLayoutSize();
  layout_.ClampOrigin(x, y);
  const int32_t dx = x - layout_.ViewX, dy = y - layout_.ViewY;
  layout_.ViewX = x;
  layout_.ViewY = y;
  // The thumbs follow the origin.
  layout_.HorzBar.Position = x;
  layout_.VertBar.Position = y;
  ScrollPage(dx, dy);
  ViewChange(0);
  if (layout_.ScrollBars) ApplyScrollBars();
}

TPixelEdit::~TPixelEdit() {
  if (!view_) return;
  view_->GetFBitmap()->Touch();
  view_->Update();
}

TBitmap& TPixelEdit::Page() { return *view_->GetFBitmap(); }

int32_t TImageBoxView::XScr2Bmp(int32_t x) const { return layout_.XScr2Bmp(ToDevice(x)); }
int32_t TImageBoxView::YScr2Bmp(int32_t y) const { return layout_.YScr2Bmp(ToDevice(y)); }

void TImageBoxView::Update() {
  repaintNeeded_ = true;
  Relayout();
  emit PageUpdated();
}

void TImageBoxView::Relayout() {
  SyncLayoutSize();
  const bool clamped = layout_.Update();
  ApplyScrollBars();
  update();
  if (clamped) ViewChange(0);
}

void TImageBoxView::ApplyScrollBars() {
  updatingBars_ = true;
  const double dpr = Dpr();
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int cw = int(std::lround(layout_.ClientWidth() / dpr));
  const int ch = int(std::lround(layout_.ClientHeight() / dpr));
  auto apply = [&](QScrollBar* sb, const TScrollBarState& st, const QRect& geom) {
    const bool show = layout_.ScrollBars && st.Visible;
    if (show) {
      // The thumb spans the page; the value runs 0 .. range - page.
      sb->setRange(st.Min, std::max(st.Min, st.Max - st.PageSize + 1));
      sb->setPageStep(std::max(1, st.PageSize));
      sb->setSingleStep((sb == hbar_ ? layout_.HorzSteps() : layout_.VertSteps()).Line);
      sb->setValue(st.Position);
      sb->setGeometry(geom);
    }
    sb->setVisible(show);
  };
  apply(hbar_, layout_.HorzBar, QRect(0, height() - bar, cw, bar));
  apply(vbar_, layout_.VertBar, QRect(width() - bar, 0, bar, ch));
  updatingBars_ = false;
}

void TImageBoxView::OnScrollAction(QScrollBar* bar, int action) {
  int32_t mx, my;
  layout_.GetMaxViewXY(mx, my);
  const bool horz = bar == hbar_;
  const int32_t cur = horz ? layout_.ViewX : layout_.ViewY;
  TScrollRequest req = TScrollRequest::Other;
  switch (action) {
    case QAbstractSlider::SliderSingleStepSub: req = TScrollRequest::LineUp; break;
    case QAbstractSlider::SliderSingleStepAdd: req = TScrollRequest::LineDown; break;
    case QAbstractSlider::SliderPageStepSub: req = TScrollRequest::PageUp; break;
    case QAbstractSlider::SliderPageStepAdd: req = TScrollRequest::PageDown; break;
    case QAbstractSlider::SliderMove: req = TScrollRequest::Thumb; break;
    case QAbstractSlider::SliderToMinimum: req = TScrollRequest::Top; break;
    case QAbstractSlider::SliderToMaximum: req = TScrollRequest::Bottom; break;
    default: break;
  }
  const int32_t target =
      ScrollTarget(req, cur, bar->sliderPosition(), horz ? mx : my, horz ? layout_.HorzSteps() : layout_.VertSteps());
  bar->setSliderPosition(std::clamp(target, 0, horz ? mx : my));
}

void TImageBoxView::ScrollPage(int32_t dx, int32_t dy) {
  if (paintLock_ > 0) return;
  if (dx == 0 && dy == 0) {
    Paint();
    return;
  }
  // The window's pixels of the page move with it when nothing else is
  // pending and every edge is a whole logical pixel; the cache follows at
  // the next paint, converting only what comes into view.
  const TViewRect d = layout_.DrawnRect();
  const double dpr = Dpr();
  const int32_t unit = int32_t(std::lround(dpr));
  const bool whole = unit >= 1 && dpr == unit && d.Left % unit == 0 && d.Top % unit == 0 && d.Right % unit == 0 &&
                     d.Bottom % unit == 0 && dx % unit == 0 && dy % unit == 0;
  if (!repaintNeeded_ && whole && isVisible() && std::abs(dx) < d.Width() && std::abs(dy) < d.Height()) {
    scroll(-dx / unit, -dy / unit, QRect(d.Left / unit, d.Top / unit, d.Width() / unit, d.Height() / unit));
    return;
  }
  update(ClientRect());
}

void TImageBoxView::Paint() {
  if (paintLock_ > 0) return;
  repaintNeeded_ = true;
  // The scroll bars repaint themselves when they change; painting them on
  // every scroll step costs more than the page does.
  update(ClientRect());
}

QRect TImageBoxView::ClientRect() const {
  return QRect(0, 0, width() - (vbar_->isHidden() ? 0 : vbar_->width()),
               height() - (hbar_->isHidden() ? 0 : hbar_->height()));
}

void TImageBoxView::UnLockPaint() {
  if (paintLock_ > 0) --paintLock_;
  if (paintLock_ == 0) Update();
}

void TImageBoxView::NPUnLockPaint() {
  if (paintLock_ > 0) --paintLock_;
}

void TImageBoxView::Clear() {
  bitmap_.Fill(GetBackground());
  Update();
}

void TImageBoxView::SetBackGround(const TRGB& c) {
  TImageViewBase::SetBackGround(c);
  Update();
  ImageChange();
}

void TImageBoxView::ImageChange() { emit OnImageChange(); }

void TImageBoxView::SetScrollBars(bool b) {
  layout_.ScrollBars = b;
  if (!b) {
    hbar_->hide();
    vbar_->hide();
    layout_.HorzBar.Visible = layout_.VertBar.Visible = false;
  }
  Update();
}

void TImageBoxView::SetCenter(bool b) {
  if (b == layout_.Center) return;
  layout_.Center = b;
  Update();
}

void TImageBoxView::SetZoomFilter(TResampleFilter f) {
  zoomFilter_ = f;
  Update();
}

void TImageBoxView::SetMouseInteract(TMouseInteract s) {
  if (s == mouseInteract_) return;
  mouseInteract_ = ResolveMouseInteract(mouseInteract_, s);
}

void TImageBoxView::Assign(const TImageBoxView* source) {
  if (!source) {
    Clear();
    return;
  }
  bitmap_.Assign(source->bitmap_);
  TImageViewBase::SetBackGround(source->GetBackground());
  SetDPI(source->DpiX(), source->DpiY());
  Update();
  ImageChange();
}

void TImageBoxView::Assign(const TBitmap* source) {
  if (!source) {
    Clear();
    return;
  }
  bitmap_.Assign(*source);
  Update();
  ImageChange();
}

// ---------------------------------------------------------------- painting

namespace {
// The pixel format of what `p` paints into, when that is an image (a
// backing store, a pixmap): the cache is kept in it so drawing is a copy.
// Formats that hold opaque RGB32 data as they are need no conversion.
QImage::Format CacheFormatFor(const QPainter& p) {
  const QPaintEngine* engine = p.paintEngine();
  const QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!device || device->devType() != QInternal::Image) return QImage::Format_RGB32;
  const QImage::Format f = static_cast<const QImage*>(device)->format();
  switch (f) {
    case QImage::Format_RGB16:
    case QImage::Format_RGB888:
    case QImage::Format_BGR888:
    case QImage::Format_RGBX8888:
    case QImage::Format_BGR30:
    case QImage::Format_RGB30:
      return f;
    default:
      return QImage::Format_RGB32;
  }
}

// `r` in device pixels, grown to whole pixels.
TViewRect DeviceRect(const QRect& r, double dpr) {
  return {int32_t(std::floor(r.left() * dpr)), int32_t(std::floor(r.top() * dpr)),
          int32_t(std::ceil((r.left() + r.width()) * dpr)), int32_t(std::ceil((r.top() + r.height()) * dpr))};
}

bool Intersects(const TViewRect& a, const TViewRect& b) {
  return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
}

bool Contains(const TViewRect& outer, const TViewRect& inner) {
  return outer.Left <= inner.Left && outer.Top <= inner.Top && inner.Right <= outer.Right &&
         inner.Bottom <= outer.Bottom;
}
}  // namespace

void TImageBoxView::EnsureCache(QImage::Format format, double dpr) {
  const CacheKey key{bitmap_.Bits(),       bitmap_.Generation(), layout_.BitmapWidth, layout_.BitmapHeight,
                     layout_.ZoomedWidth,  layout_.ZoomedHeight, layout_.DrawnWidth,  layout_.DrawnHeight,
                     dpr,                  format};
  const int32_t w = key.drawnW, h = key.drawnH;
  if (!repaintNeeded_ && key == cacheKey_ && !cache_.isNull()) {
    const int32_t dx = layout_.ViewX - cacheX_, dy = layout_.ViewY - cacheY_;
    if (dx == 0 && dy == 0) return;
    if (std::abs(dx) < w && std::abs(dy) < h) {
      // A pan: the ring turns by the step and the strips that came into
      // view are converted, columns first over the whole new height.
      const int32_t oldX = cacheX_, oldY = cacheY_;
      phaseX_ = ((phaseX_ + dx) % w + w) % w;
      phaseY_ = ((phaseY_ + dy) % h + h) % h;
      cacheX_ = layout_.ViewX;
      cacheY_ = layout_.ViewY;
      const int32_t x0 = cacheX_, y0 = cacheY_;
      if (dx > 0) RenderCachePart({oldX + w, y0, x0 + w, y0 + h});
      if (dx < 0) RenderCachePart({x0, y0, oldX, y0 + h});
      const int32_t keptL = std::max(x0, oldX), keptR = std::min(x0, oldX) + w;
      if (dy > 0) RenderCachePart({keptL, oldY + h, keptR, y0 + h});
      if (dy < 0) RenderCachePart({keptL, y0, keptR, oldY});
      ++cacheBuilds_;
      return;
    }
  }
  // Another format is made from the pixels again, not from a cache that a
  // narrower format may have rounded.
  if (cache_.width() != w || cache_.height() != h || cache_.format() != format) cache_ = QImage(w, h, format);
  cache_.setDevicePixelRatio(key.dpr);
  cacheX_ = layout_.ViewX;
  cacheY_ = layout_.ViewY;
  phaseX_ = phaseY_ = 0;
  RenderCachePart({cacheX_, cacheY_, cacheX_ + w, cacheY_ + h});
  cacheKey_ = key;
  repaintNeeded_ = false;
  ++cacheBuilds_;
}

namespace {
// [start, start + len) of a ring of `size` as up to two plain intervals.
int SplitRing(int32_t start, int32_t len, int32_t size, int32_t (&from)[2], int32_t (&count)[2]) {
  from[0] = start;
  count[0] = std::min(len, size - start);
  if (count[0] == len) return 1;
  from[1] = 0;
  count[1] = len - count[0];
  return 2;
}
}  // namespace

void TImageBoxView::RenderCachePart(const TViewRect& z) {
  if (z.IsEmpty()) return;
  const int32_t w = cache_.width(), h = cache_.height();
  int32_t xs[2], xn[2], ys[2], yn[2];
  const int nx = SplitRing((z.Left - cacheX_ + phaseX_) % w, z.Width(), w, xs, xn);
  const int ny = SplitRing((z.Top - cacheY_ + phaseY_) % h, z.Height(), h, ys, yn);
  int32_t zy = z.Top;
  for (int j = 0; j < ny; zy += yn[j], ++j) {
    int32_t zx = z.Left;
    for (int i = 0; i < nx; zx += xn[i], ++i) RenderCacheAt({zx, zy, zx + xn[i], zy + yn[j]}, xs[i], ys[j]);
  }
}

void TImageBoxView::RenderCacheAt(const TViewRect& z, int32_t cx, int32_t cy) {
  const int32_t zw = layout_.ZoomedWidth, zh = layout_.ZoomedHeight;
  if (cache_.format() == QImage::Format_RGB32) {
    auto* out = reinterpret_cast<uint32_t*>(cache_.scanLine(cy)) + cx;
    RenderZoomed(bitmap_, zw, zh, z, out, size_t(cache_.bytesPerLine()) / sizeof(uint32_t));
    return;
  }
  // Other formats: converted in RGB32, then copied in.
  if (cacheStrip_.width() != z.Width() || cacheStrip_.height() != z.Height())
    cacheStrip_ = QImage(z.Width(), z.Height(), QImage::Format_RGB32);
  RenderZoomed(bitmap_, zw, zh, z, reinterpret_cast<uint32_t*>(cacheStrip_.bits()),
               size_t(cacheStrip_.bytesPerLine()) / sizeof(uint32_t));
  const QImage part = cacheStrip_.convertToFormat(cache_.format());
  const size_t bpp = size_t(cache_.depth() / 8), bytes = bpp * size_t(z.Width());
  for (int32_t y = 0; y < z.Height(); ++y)
    std::memcpy(cache_.scanLine(cy + y) + bpp * size_t(cx), part.constScanLine(y), bytes);
}

void TImageBoxView::DrawCachePart(QPainter& p, const TViewRect& part, int32_t atX, int32_t atY, double dpr) {
  const int32_t w = cache_.width(), h = cache_.height();
  if (phaseX_ == 0 && phaseY_ == 0 && part.Width() == w && part.Height() == h) {
    p.drawImage(QPointF(atX / dpr, atY / dpr), cache_);
    return;
  }
  // Only the exposed part, 1:1 in device pixels, in up to four pieces of the ring.
  int32_t xs[2], xn[2], ys[2], yn[2];
  const int nx = SplitRing((part.Left + phaseX_) % w, part.Width(), w, xs, xn);
  const int ny = SplitRing((part.Top + phaseY_) % h, part.Height(), h, ys, yn);
  int32_t y = atY;
  for (int j = 0; j < ny; y += yn[j], ++j) {
    int32_t x = atX;
    for (int i = 0; i < nx; x += xn[i], ++i)
      p.drawImage(QRectF(x / dpr, y / dpr, xn[i] / dpr, yn[j] / dpr), cache_, QRectF(xs[i], ys[j], xn[i], yn[j]));
  }
}

void TImageBoxView::PaintTo(QPainter& p, const QRect& exposed) {
  const double dpr = Dpr();
  auto toLogical = [dpr](const TViewRect& r) {
    return QRectF(r.Left / dpr, r.Top / dpr, r.Width() / dpr, r.Height() / dpr);
  };
  const TViewRect exposedDev = DeviceRect(exposed, dpr);
  for (const TViewRect& band : layout_.BackgroundBands())
    if (Intersects(band, exposedDev)) p.fillRect(toLogical(band), RGBToQColor(GetBackground()));
  if (bitmap_.Height() < 1) return;
  const TViewRect drawn = layout_.DrawnRect();
  if (!Intersects(drawn, exposedDev)) return;
  EnsureCache(CacheFormatFor(p), dpr);
  if (cache_.isNull() || cache_.width() == 0 || cache_.height() == 0) return;
  const TViewRect part = Contains(exposedDev, drawn)
                             ? drawn
                             : TViewRect{std::max(drawn.Left, exposedDev.Left), std::max(drawn.Top, exposedDev.Top),
                                         std::min(drawn.Right, exposedDev.Right),
                                         std::min(drawn.Bottom, exposedDev.Bottom)};
  DrawCachePart(p,
                {part.Left - drawn.Left, part.Top - drawn.Top, part.Right - drawn.Left, part.Bottom - drawn.Top},
                part.Left, part.Top, dpr);
}

void TImageBoxView::paintEvent(QPaintEvent* e) {
  loading_ = false;
  QPainter p(this);
  // A scroll exposes strips: each is drawn alone, not their bounding box.
  for (const QRect& r : e->region()) PaintTo(p, r);
  // The corner between two shown scroll bars.
  if (hbar_->isVisible() && vbar_->isVisible()) {
    const QRect corner(vbar_->x(), hbar_->y(), vbar_->width(), hbar_->height());
    if (corner.intersects(e->rect())) p.fillRect(corner, palette().color(QPalette::Window));
  }
}

void TImageBoxView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // Until the window is first painted, and as long as nothing has replaced
  // the initial bitmap, the bitmap follows the control's size.
  if (loading_ && bitmap_.Generation() == initialGeneration_ && width() > 0 && height() > 0) {
    bitmap_.SetSize(ToDevice(width()), ToDevice(height()), TPixelFormat::pf24bit);
    bitmap_.Fill(GetBackground());
    initialGeneration_ = bitmap_.Generation();
    repaintNeeded_ = true;
  }
  // The pixels are as they were: the cache is kept where the layout allows.
  Relayout();
}

void TImageBoxView::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() == QEvent::StyleChange) Update();
}

// ---------------------------------------------------------------- mouse

void TImageBoxView::mousePressEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  emit MouseDown(e->button(), e->modifiers(), pos.x(), pos.y());
  if (e->button() != Qt::LeftButton || !HasInteract(mouseInteract_, miScroll)) return;
  const TViewRect d = layout_.DrawnRect();
  dragX_ = std::clamp(ToDevice(pos.x()), d.Left, std::max(d.Left, d.Right - 1));
  dragY_ = std::clamp(ToDevice(pos.y()), d.Top, std::max(d.Top, d.Bottom - 1));
  dragViewX_ = layout_.ViewX;
  dragViewY_ = layout_.ViewY;
  dragging_ = true;
}

void TImageBoxView::SubMouseMoveScroll(int x, int y) {
  SetViewXY(dragViewX_ + dragX_ - ToDevice(x), dragViewY_ + dragY_ - ToDevice(y));
}

void TImageBoxView::mouseMoveEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  emit MouseMove(e->buttons(), e->modifiers(), pos.x(), pos.y());
  if (dragging_ && (e->buttons() & Qt::LeftButton)) SubMouseMoveScroll(pos.x(), pos.y());
}

void TImageBoxView::mouseReleaseEvent(QMouseEvent* e) {
  const QPoint pos = e->position().toPoint();
  emit MouseUp(e->button(), e->modifiers(), pos.x(), pos.y());
  if (dragging_ && e->button() == Qt::LeftButton) {
    SubMouseMoveScroll(pos.x(), pos.y());
    dragging_ = false;
  }
}

void TImageBoxView::mouseDoubleClickEvent(QMouseEvent* e) {
  // The double-click notice comes first, then the press that belongs to it.
  if (e->button() == Qt::LeftButton) emit DblClick();
  mousePressEvent(e);
}

void TImageBoxView::contextMenuEvent(QContextMenuEvent* e) {
  if (popup_) popup_->popup(e->globalPos());
}

// ---------------------------------------------------------------- wheel and keys

bool TImageBoxView::PixelAt(int x, int y, int32_t& bx, int32_t& by) const {
  return layout_.PixelAt(ToDevice(x), ToDevice(y), bx, by);
}

bool TImageBoxView::ScrollByKey(int key) {
  int32_t mx, my;
  layout_.GetMaxViewXY(mx, my);
  const TScrollSteps h = layout_.HorzSteps(), v = layout_.VertSteps();
  int32_t x = layout_.ViewX, y = layout_.ViewY;
  switch (key) {
    case Qt::Key_Left: x = ScrollTarget(TScrollRequest::LineUp, x, 0, mx, h); break;
    case Qt::Key_Right: x = ScrollTarget(TScrollRequest::LineDown, x, 0, mx, h); break;
    case Qt::Key_Up: y = ScrollTarget(TScrollRequest::LineUp, y, 0, my, v); break;
    case Qt::Key_Down: y = ScrollTarget(TScrollRequest::LineDown, y, 0, my, v); break;
    case Qt::Key_PageUp: y = ScrollTarget(TScrollRequest::PageUp, y, 0, my, v); break;
    case Qt::Key_PageDown: y = ScrollTarget(TScrollRequest::PageDown, y, 0, my, v); break;
    case Qt::Key_Home: y = ScrollTarget(TScrollRequest::Top, y, 0, my, v); break;
    case Qt::Key_End: y = ScrollTarget(TScrollRequest::Bottom, y, 0, my, v); break;
    default: return false;
  }
  SetViewXY(x, y);
  return true;
}

void TImageBoxView::keyPressEvent(QKeyEvent* e) {
  // Keys with Ctrl or Alt are the window's shortcuts; keys the view does not
  // own now go on to the window (comment typing reads them there).
  const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
  if (mods == Qt::NoModifier && InputAllowed() && ScrollByKey(e->key())) {
    e->accept();
    return;
  }
  TImageViewBase::keyPressEvent(e);
}

void TImageBoxView::wheelEvent(QWheelEvent* e) {
  if (!InputAllowed()) {
    e->ignore();
    return;
  }
  e->accept();
  const QPoint angle = e->angleDelta();
  if (e->modifiers() & Qt::ControlModifier) {
    const int notches = wheelZoom_.Notches(angle.y() != 0 ? angle.y() : angle.x());
    const QPoint pos = e->position().toPoint();
    if (notches != 0) emit WheelZoom(notches, pos.x(), pos.y());
    return;
  }
  // Shift turns the wheel sideways (some systems have done so already).
  const bool sideways = e->modifiers() & Qt::ShiftModifier;
  int32_t dx = 0, dy = 0;
  if (const QPoint pixels = e->pixelDelta(); !pixels.isNull()) {
    // A touchpad: the content follows the fingers pixel by pixel.
    dx = -ToDevice(pixels.x());
    dy = -ToDevice(pixels.y());
    if (sideways) {
      dx = dy != 0 ? dy : dx;
      dy = 0;
    }
  } else {
    const int lines = std::max(1, QApplication::wheelScrollLines());
    const int32_t hNotch = lines * layout_.HorzSteps().Line, vNotch = lines * layout_.VertSteps().Line;
    if (sideways) {
      dx = -wheelX_.Distance(angle.y() != 0 ? angle.y() : angle.x(), hNotch);
    } else {
      dx = -wheelX_.Distance(angle.x(), hNotch);
      dy = -wheelY_.Distance(angle.y(), vNotch);
    }
  }
  if (dx != 0 || dy != 0) SetViewXY(layout_.ViewX + dx, layout_.ViewY + dy);
}

// While something else owns the view (comment typing takes the keys at the
// window), a click leaves the keys where they were: with the window.
void TImageBoxView::focusInEvent(QFocusEvent* e) {
  TImageViewBase::focusInEvent(e);
  if (!InputAllowed() && window() != this) window()->setFocus(Qt::OtherFocusReason);
}

void TImageBoxView::leaveEvent(QEvent* e) {
  TImageViewBase::leaveEvent(e);
  emit MouseLeave();
}
