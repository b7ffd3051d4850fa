#include "Imageboxview.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "BitmapImage.h"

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

void TImageBoxView::Fit() {
  if (bitmap_.Width() == 0 || bitmap_.Height() == 0) return;
  SyncLayoutSize();
  SetZoom(layout_.FitZoom());
}

void TImageBoxView::SetViewXY(int32_t x, int32_t y) {
  if (x == layout_.ViewX && y == layout_.ViewY) return;
  SyncLayoutSize();
  layout_.ClampOrigin(x, y);
  layout_.ViewX = x;
  layout_.ViewY = y;
  // The thumbs follow the origin.
  layout_.HorzBar.Position = x;
  layout_.VertBar.Position = y;
  repaintNeeded_ = true;
  Paint();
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
      sb->setSingleStep(1);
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
  const int32_t target = ScrollTarget(req, cur, bar->sliderPosition(), horz ? mx : my);
  bar->setSliderPosition(std::clamp(target, 0, horz ? mx : my));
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

void TImageBoxView::EnsureCache(QImage::Format format) {
  // The source rectangle follows from these; it is not worked out on every
  // paint (its extended-precision rounding is the dearest part of a paint).
  const CacheKey key{bitmap_.Bits(), bitmap_.Generation(), layout_.BitmapWidth, layout_.BitmapHeight,
                     layout_.ZoomedWidth, layout_.ZoomedHeight, layout_.ViewX, layout_.ViewY, layout_.DrawnRect(),
                     format};
  if (!repaintNeeded_ && key == cacheKey_ && !cache_.isNull()) return;
  // Another format is made from the pixels again, not from a cache that a
  // narrower format may have rounded.
  RenderStretched(bitmap_, layout_.SourceRect(), key.dst.Width(), key.dst.Height(), cache_);
  if (format != QImage::Format_RGB32) cache_.convertTo(format);
  cache_.setDevicePixelRatio(Dpr());
  cacheKey_ = key;
  repaintNeeded_ = false;
  ++cacheBuilds_;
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
  EnsureCache(CacheFormatFor(p));
  if (cache_.isNull() || cache_.width() == 0 || cache_.height() == 0) return;
  if (Contains(exposedDev, drawn)) {
    p.drawImage(QPointF(drawn.Left / dpr, drawn.Top / dpr), cache_);
    return;
  }
  // Only the exposed part of the cache is drawn, 1:1 in device pixels.
  const TViewRect part{std::max(drawn.Left, exposedDev.Left), std::max(drawn.Top, exposedDev.Top),
                       std::min(drawn.Right, exposedDev.Right), std::min(drawn.Bottom, exposedDev.Bottom)};
  const QRectF src(part.Left - drawn.Left, part.Top - drawn.Top, part.Width(), part.Height());
  p.drawImage(toLogical(part), cache_, src);
}

void TImageBoxView::paintEvent(QPaintEvent* e) {
  loading_ = false;
  QPainter p(this);
  PaintTo(p, e->rect());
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
