// The status bar's text panels: the page's size, depth and resolution in
// the first, the page position of a multi-page document and the bitmap
// pixel under the pointer in the second.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "MainUnit.h"
#include "app/logic/DocumentLogic.h"
#include "app/logic/StatusText.h"
#include "view/Imagebox.h"

namespace {
// The longest text the second panel is made wide enough for.
const char kWidestPointerText[] = "Стр. 999 из 999  x 99999, y 99999";

void SetPanelText(QLabel* panel, const std::string& text) {
  const QString t = QString::fromStdString(text);
  if (panel->text() != t) panel->setText(t);
}
}  // namespace

void TMainForm::CreateStatusTexts() {
  // The last panel is widened: nothing follows it, so nothing else moves.
  const int frame = StatusPanel2->width() - StatusPanel2->contentsRect().width();
  const int text = StatusPanel2->fontMetrics().horizontalAdvance(QString::fromUtf8(kWidestPointerText));
  StatusPanel2->setFixedWidth(std::max(StatusPanel2->width(), text + frame + 4));
  connect(ViewImage, &TImageBox::MouseMove, this,
          [this](Qt::MouseButtons, Qt::KeyboardModifiers, int x, int y) { ViewImagePointer(x, y); });
  connect(ViewImage, &TImageBox::MouseLeave, this, [this] { ViewImagePointerLeft(); });
  // The pixel under a still pointer changes when the page scrolls or zooms.
  connect(ViewImage, &TImageBox::OnViewChange, this, [this](int) { ScheduleStatusRefresh(); });
  // A load, a turn or a depth change relays the page out; the document's
  // depth is settled after that, so the texts are made once events run.
  connect(ViewImage, &TImageBox::PageUpdated, this, [this] { ScheduleStatusRefresh(); });
}

void TMainForm::ScheduleStatusRefresh() {
  if (status_.RefreshPending) return;
  status_.RefreshPending = true;
  QTimer::singleShot(0, this, [this] { RefreshStatus(); });
}

void TMainForm::ViewImagePointer(int x, int y) {
  status_.PointerIn = true;
  status_.PointerX = x;
  status_.PointerY = y;
  RefreshStatus();
}

void TMainForm::ViewImagePointerLeft() {
  status_.PointerIn = false;
  RefreshStatus();
}

void TMainForm::ShowStatusReport(const QString& text, const QString& tip) {
  status_.Report = text;
  status_.ReportTip = tip;
  RefreshStatus();
}

void TMainForm::ClearStatusReport() {
  status_.Report.clear();
  status_.ReportTip.clear();
  RefreshStatus();
}

void TMainForm::RefreshStatus() {
  status_.RefreshPending = false;
  // A page is shown once the page commands are on (the start-up bitmap is none).
  const bool page = Action(TActionId::FitToScreenSpeedButton)->isEnabled();
  if (!page) {
    SetPanelText(StatusPanel0, {});
    SetPanelText(StatusPanel2, {});
    return;
  }
  if (!status_.Report.isEmpty()) {
    if (StatusPanel0->text() != status_.Report) StatusPanel0->setText(status_.Report);
    StatusPanel0->setToolTip(status_.ReportTip);
  } else {
    const TBitmap& bmp = ViewImage->Bitmap();
    // The depth as the colour-depth list shows it (the document's own when it lists none).
    const int depth = doclogic::DepthOfIndex(BPPComboBox->currentIndex(), document_->BitsPerPixel());
    SetPanelText(StatusPanel0,
                 doclogic::PageInfoText(bmp.Width(), bmp.Height(), depth, ViewImage->DpiX(), ViewImage->DpiY()));
    StatusPanel0->setToolTip(QString());
  }
  int32_t bx = 0, by = 0;
  const bool over = status_.PointerIn && !ViewImage->isHidden() &&
                    ViewImage->PixelAt(status_.PointerX, status_.PointerY, bx, by);
  SetPanelText(StatusPanel2, doclogic::PointerPanelText(document_->PageIndex(), document_->PageTotal(), over, bx, by));
}
