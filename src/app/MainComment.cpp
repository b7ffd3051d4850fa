// Comments typed onto the page: entering and leaving comment mode, the
// preview over the page, the keys and the input method, the font, and
// burning the lines into the page. The state machine is the core's
// TCommentEditor; it draws on the preview canvas, whose bitmap is shown in
// CommentImage, and its burn plan is drawn into the page by BurnComment
// with the same line renderer, so what is burned is what was previewed.
#include <QAction>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <cmath>
#include <new>
#include <vector>

#include "Dialogs.h"
#include "MainUnit.h"
#include "PagorinApplication.h"
#include "PlatformServices.h"
#include "textpaint/CommentPainter.h"
#include "view/BitmapImage.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"
#include "view/ScrollBox.h"
#include "view/ViewRender.h"

namespace {

// Items of the page's popup menu that belong to the normal view and are
// hidden in comment mode, and those of comment mode.
constexpr TActionId kViewPopupItems[] = {
    TActionId::TFHeightPopupMenu, TActionId::TFWidthPopUpMenu,   TActionId::FTScreenPopUpMenu,
    TActionId::RealSizePopupMenu, TActionId::TextViewPopupMenu,  TActionId::AreaDeletePopupMenu,
    TActionId::DividerPopupMenu1, TActionId::ClearAreaPopupMenu, TActionId::CompressPopupMenu};
constexpr TActionId kCommentPopupItems[] = {TActionId::RetToViewPopupMenu, TActionId::SelComFontPopupMenu,
                                            TActionId::StoreComPopupMenu};
// Main menus hidden in comment mode.
constexpr TActionId kViewMainMenus[] = {TActionId::FileMainMenu, TActionId::ViewMainMenu, TActionId::DocumentMainMenu,
                                        TActionId::OptionsMainMenu, TActionId::ViewEditMainMenu};
// Bands hidden in comment mode when their panel item is ticked.
struct TPanelBand {
  int Band;
  TActionId Item;
};
constexpr TPanelBand kPanelBands[] = {
    {bnFile, TActionId::FilePanelMenu}, {bnView, TActionId::ViewPanelMenu}, {bnWork, TActionId::WorkPanelMenu}};

QColor ToQColor(TColor c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
TColor FromQColor(const QColor& c) { return TColor(c.red()) | (TColor(c.green()) << 8) | (TColor(c.blue()) << 16); }

// The preview canvas, a child of the window so that it goes with it.
class TCommentCanvasOwner : public QObject {
 public:
  explicit TCommentCanvasOwner(QObject* parent) : QObject(parent) {}
  TCommentPreviewCanvas Canvas;
};

// Watches the page view: where its popup menu is asked for (by the mouse
// or the menu key), and, in comment mode, the double-click and Shift+press
// that would show an area's pseudo-text or mark regions on a page whose
// overlay is off.
class TPageViewWatcher : public QObject {
 public:
  TPageViewWatcher(QObject* parent, QPoint& popupPoint, const TCommentEditor& editor)
      : QObject(parent), popupPoint_(popupPoint), editor_(editor) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::ContextMenu: popupPoint_ = static_cast<QContextMenuEvent*>(e)->pos(); return false;
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) popupPoint_ = m->position().toPoint();
        return editor_.ModeActive() && m->button() == Qt::LeftButton && (m->modifiers() & Qt::ShiftModifier);
      }
      case QEvent::MouseButtonDblClick: return editor_.ModeActive();
      default: return QObject::eventFilter(watched, e);
    }
  }

 private:
  QPoint& popupPoint_;
  const TCommentEditor& editor_;
};

}  // namespace

void TMainForm::ConnectEditing() {
  ViewImage->installEventFilter(new TPageViewWatcher(this, popupPoint_, pseudoText_.Comment.Editor));
  // The preview sits over its bitmap point when the page scrolls, and
  // follows a zoom change (a fit mode refits when the window is resized).
  connect(ViewImage, &TImageBox::OnViewChange, this, [this](int kind) {
    if (!CommentEditor().ModeActive()) return;
    RunGuarded([&] {
      if (kind == 1 && ViewImage->Zoom() > 0) CommentEditor().SetScale(100.0 / ViewImage->Zoom());
      ShowCommentPreview();
    });
  });
}

TCommentPreviewCanvas& TMainForm::CommentCanvas() {
  if (!commentCanvas_) {
    commentCanvas_ = &(new TCommentCanvasOwner(this))->Canvas;
    commentCanvas_->OnRepaint = [this] { ShowCommentPreview(); };
    CommentEditor().SetCanvas(commentCanvas_);
  }
  return *commentCanvas_;
}

void TMainForm::SwitchCommentMode(bool on) {
  for (const TActionId id : kViewPopupItems) Action(id)->setVisible(!on);
  for (const TActionId id : kCommentPopupItems) Action(id)->setVisible(on);
  for (const TPanelBand& p : kPanelBands)
    if (Action(p.Item)->isChecked()) ShowBand(p.Band, !on);
  ShowBand(bnComment, on);
  ShowBand(bnFont, on);
  for (const TActionId id : kViewMainMenus) Action(id)->setVisible(!on);
}

// The preview bitmap is in page pixels and the control in view pixels: the
// bitmap is drawn into the control as the view draws the page at this zoom
// (below 100 % a block of page pixels becomes its grey or mean colour), in
// the page's depth, so the preview looks as the burned text will look. The
// blue caret, which a 1-bit page cannot hold, is drawn over it. Only the
// part of the zoomed preview over the page view is drawn and placed: at a
// high zoom the whole of it could pass what memory holds.
void TMainForm::ShowCommentPreview() {
  if (!CommentEditor().Typing()) return;
  const TCommentPreviewCanvas& canvas = CommentCanvas();
  const QImage& img = canvas.Image();
  const int32_t zw = std::max(1, canvas.ControlSize().width());
  const int32_t zh = std::max(1, canvas.ControlSize().height());

  // The comment's bitmap point in the view's device pixels (the inverse of
  // XScr2Bmp), then the part of the preview inside the view.
  const TViewLayout& l = ViewImage->Layout();
  const double dpr = ViewImage->devicePixelRatioF();
  const long double dx = (long double)CommentEditor().X() * l.Zoom / 100.0L - l.ViewX + l.OffsetX;
  const long double dy = (long double)CommentEditor().Y() * l.Zoom / 100.0L - l.ViewY + l.OffsetY;
  // The view's client area: the page and its margins, not its scroll bars.
  const long double viewW = l.ClientWidth(), viewH = l.ClientHeight();
  auto clip = [](long double v, int32_t len) { return int32_t(std::clamp<long double>(v, 0, len)); };
  const TViewRect part{clip(std::floor(-dx), zw), clip(std::floor(-dy), zh), clip(std::ceil(viewW - dx), zw),
                       clip(std::ceil(viewH - dy), zh)};
  if (part.IsEmpty()) {
    // Scrolled out of sight: nothing to draw until it comes back.
    CommentImage->hide();
    return;
  }
  commentPreviewPart_ = QPoint(part.Left, part.Top);

  TBitmap asPage(img.width(), img.height(), canvas.Monochrome() ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  QImageToBitmap(img, asPage);
  QImage zoomed(part.Width(), part.Height(), QImage::Format_RGB32);
  if (zoomed.isNull()) throw std::bad_alloc();
  RenderZoomed(asPage, zw, zh, part, reinterpret_cast<uint32_t*>(zoomed.bits()),
               size_t(zoomed.bytesPerLine()) / sizeof(uint32_t));
  if (canvas.Monochrome()) {
    const QRgb blue = qRgb(0, 0, 255);
    QRect caret;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) == (blue & 0xFFFFFF)) caret |= QRect(x, y, 1, 1);
    if (!caret.isNull()) {
      // Every drawn pixel whose block meets the caret: the columns and the
      // rows that meet it, found once per axis.
      auto meeting = [](int32_t from, int32_t to, int32_t zoomedLen, int32_t len, int lo, int hi) {
        std::vector<int32_t> hits;
        for (int32_t z = from; z < to; ++z) {
          const TZoomSpan s = ZoomSpan(z, len, zoomedLen);
          if (s.Start <= hi && s.End > lo) hits.push_back(z - from);
        }
        return hits;
      };
      const std::vector<int32_t> columns =
          meeting(part.Left, part.Right, zw, img.width(), caret.left(), caret.right());
      for (const int32_t y : meeting(part.Top, part.Bottom, zh, img.height(), caret.top(), caret.bottom())) {
        auto* row = reinterpret_cast<QRgb*>(zoomed.scanLine(y));
        for (const int32_t x : columns) row[x] = blue;
      }
    }
  }
  TBitmap& shown = CommentImage->Bitmap();
  shown.SetSize(part.Width(), part.Height(), TPixelFormat::pf24bit);
  QImageToBitmap(zoomed, shown);
  // One bitmap pixel per device pixel: the control, in widget pixels, stretches it.
  CommentImage->SetStretch(true);
  const int left = ViewImage->x() + int(std::lround((dx + part.Left) / dpr)) + ViewScrollBox->HorzPosition();
  const int top = ViewImage->y() + int(std::lround((dy + part.Top) / dpr)) + ViewScrollBox->VertPosition();
  ViewScrollBox->PlaceControl(CommentImage, left, top, std::max(1, int(std::lround(part.Width() / dpr))),
                              std::max(1, int(std::lround(part.Height() / dpr))));
  CommentImage->setEnabled(true);
  CommentImage->show();
  CommentImage->raise();
  CommentImage->Update();
}

void TMainForm::HideCommentPreview() {
  CommentImage->hide();
  CommentImage->setEnabled(false);
  CommentImage->Bitmap().SetSize(1, 1, TPixelFormat::pf24bit);
  ViewScrollBox->PlaceControl(CommentImage, 0, 0, 1, 1);
  CommentImage->Update();
}

void TMainForm::TakeCommentKeys(bool on) {
  setAttribute(Qt::WA_InputMethodEnabled, on);
  if (on) setFocus(Qt::OtherFocusReason);
  if (QInputMethod* im = QGuiApplication::inputMethod()) im->update(Qt::ImEnabled | Qt::ImCursorRectangle);
}

// "Ввести комментарий": a new comment at the point where the popup menu
// was opened. A point off the page, or a view without a document (its
// blank start-up bitmap), starts nothing.
void TMainForm::InsertCommentPopUpMenuClick() {
  const TBitmap& page = ViewImage->Bitmap();
  if (document_->SourceName().empty() || page.Empty() || ViewImage->Zoom() <= 0) return;
  const int32_t x = ViewImage->XScr2Bmp(popupPoint_.x());
  const int32_t y = ViewImage->YScr2Bmp(popupPoint_.y());
  if (x < 0 || y < 0 || x >= page.Width() || y >= page.Height()) return;
  TCommentEditor& ed = CommentEditor();
  // A 1-bit page burns black and white: the preview shows it so.
  CommentCanvas().SetMonochrome(page.BitsPerPixel() == 1);
  // The overlay comes off for the whole of comment mode.
  if (!ed.ModeActive()) Highlight();
  // The mode's menus and bands follow the editor even when drawing the
  // first preview fails (the failure is shown; the mode stays, as entered).
  const bool wasActive = ed.ModeActive();
  try {
    ed.InsertComment(x, y, page.Width(), page.Height(), 100.0 / ViewImage->Zoom());
  } catch (...) {
    if (!wasActive && ed.ModeActive()) SwitchCommentMode(true);
    TakeCommentKeys(ed.Typing());
    throw;
  }
  if (!wasActive && ed.ModeActive()) SwitchCommentMode(true);
  ShowCommentPreview();
  TakeCommentKeys(true);
}

// "Ввести" / "Сохранить комментарий": the lines in use burned into the
// page at the clicked point; comment mode stays for the next comment.
void TMainForm::CommentReturnSpeedButtonClick() {
  const std::optional<TCommentBurn> burn = CommentEditor().Store();
  if (!burn) return;
  HideCommentPreview();
  TakeCommentKeys(false);
  bool wrote = false;
  {
    auto edit = ViewImage->EditPixels();
    wrote = BurnComment(*edit, *burn);
  }
  if (!wrote) return;
  document_->MarkModified();
  SetEnabled(kUnsavedCommands, true);
}

// "Выйти" / "Вернуться в режим просмотра": a comment not stored is
// discarded; menus, bands and the overlay come back.
void TMainForm::CommentAbortSpeedButtonClick() {
  if (!CommentEditor().Leave()) return;
  HideCommentPreview();
  TakeCommentKeys(false);
  SwitchCommentMode(false);
  Highlight();
}

// "Шрифт": face, size and style from the font dialog, then the colour from
// the colour dialog (the font dialog has none). A 1-bit page burns black
// whatever the colour, so there the colour is not asked.
void TMainForm::SelectFontSpeedButtonClick() {
  if (!FontDialog->Execute(this)) return;
  TColor colour = CommentEditor().Font().Color;
  if (!ViewImage->Bitmap().Empty() && ViewImage->Bitmap().BitsPerPixel() != 1) {
    const std::optional<QColor> c = Platform().RunColorDialog(this, ToQColor(colour), QStringLiteral("Цвет шрифта"));
    if (c) colour = FromQColor(*c);
  }
  CommentEditor().SetFont(CommentFontFromQFont(FontDialog->Font, colour));
}

// Keys act only while a comment is being typed.
void TMainForm::FormKeyDown(int key, Qt::KeyboardModifiers) {
  TCommentEditor& ed = CommentEditor();
  if (!ed.Typing()) return;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: ed.KeyDown(TCommentKey::Enter); break;
    case Qt::Key_Backspace: ed.KeyDown(TCommentKey::Backspace); break;
    case Qt::Key_Up: ed.KeyDown(TCommentKey::Up); break;
    case Qt::Key_Down: ed.KeyDown(TCommentKey::Down); break;
    default: break;
  }
}

// The characters a key gives; carriage return, backspace and the other
// control characters are the editor's to leave out. Ctrl or Alt alone make
// a command, not a character (both together are AltGr on some keyboards).
void TMainForm::FormKeyPress(const QString& text, Qt::KeyboardModifiers mods) {
  TCommentEditor& ed = CommentEditor();
  if (!ed.Typing()) return;
  const bool ctrl = mods & Qt::ControlModifier, alt = mods & Qt::AltModifier;
  if (ctrl != alt) return;
  ed.TypeText(CommentText(text));
}

void TMainForm::inputMethodEvent(QInputMethodEvent* e) {
  RunGuarded([&] {
    if (CommentEditor().Typing() && !e->commitString().isEmpty())
      CommentEditor().TypeText(CommentText(e->commitString()));
  });
  e->accept();
}

QVariant TMainForm::inputMethodQuery(Qt::InputMethodQuery query) const {
  const TCommentEditor& ed = CommentEditor();
  switch (query) {
    case Qt::ImEnabled: return ed.Typing();
    case Qt::ImCursorRectangle:
      // The caret: at the preview's current line, in window coordinates.
      if (ed.Typing() && CommentImage->isVisible() && commentCanvas_) {
        const double s = ed.Scale() > 0 ? ed.Scale() : 1.0;
        const int32_t textWidth = CommentTextWidth(ed.Font(), commentCanvas_->Monochrome(), ed.Line(ed.CurrentLine()));
        // The control shows the preview from commentPreviewPart_ on.
        const QPoint at = CommentImage->mapTo(
            this, QPoint(int((textWidth + 1) / s) - commentPreviewPart_.x(),
                         int(ed.CurrentLine() * ed.LineHeight() / s) - commentPreviewPart_.y()));
        return QRect(at, QSize(std::max(1, int(4 / s)), std::max(1, int(ed.LineHeight() / s))));
      }
      return QMainWindow::inputMethodQuery(query);
    default: return QMainWindow::inputMethodQuery(query);
  }
}
