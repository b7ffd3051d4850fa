// View modes and zoom.
#include <QComboBox>
#include <cmath>

#include "MainUnit.h"
#include "PagorinApplication.h"
#include "app/logic/ZoomLogic.h"
#include "view/Imagebox.h"

// A percentage the page can be zoomed to without its zoomed size passing 32 bits.
int32_t TMainForm::ClampedZoom(int32_t n) const {
  const TBitmap& page = ViewImage->Bitmap();
  return doclogic::ClampZoom(n, page.Width(), page.Height());
}

// The view's outer width and its client height (without a horizontal
// scroll bar), in device pixels like the zoom itself.
int32_t TMainForm::FitWidthZoom() {
  ViewImage->Update();
  return doclogic::FitWidthZoom(ViewImage->Layout().OuterWidth, ViewImage->Bitmap().Width());
}
int32_t TMainForm::FitHeightZoom() {
  ViewImage->Update();
  return doclogic::FitHeightZoom(ViewImage->Layout().ClientHeight(), ViewImage->Bitmap().Height());
}

// A zoom chosen by the user: shown in the zoom box (as `shown`, or as the
// zoom itself when it had to be brought down), kept as the factor of the
// custom mode, applied around the point at the centre of the view.
void TMainForm::ApplyCustomZoom(int32_t n, const QString& shown) {
  const int32_t z = ClampedZoom(n);
  view_.WorkText = z == n ? shown : QString::fromStdString(doclogic::ZoomText(z));
  ZoomComboBox->setEditText(view_.WorkText);
  view_.ZoomFactor = z * 0.01;
  view_.ViewMode = vmCustomZoom;
  ViewImage->SetZoomAtCentre(z);
}
void TMainForm::ApplyCustomZoom(int32_t n) { ApplyCustomZoom(n, QString::fromStdString(doclogic::ZoomText(n))); }

int32_t TMainForm::ReadZoomBox() {
  const doclogic::TZoomBoxValue v = doclogic::ReadZoomBox(ZoomComboBox->currentText().toStdString());
  view_.WorkText = QString::fromStdString(v.workText);
  return v.n;
}

void TMainForm::PercentItem(int32_t percent) {
  if (ViewImage->Bitmap().Width() == 0) return;
  ApplyCustomZoom(percent);
}

void TMainForm::FitToScreenSpeedButtonClick() {
  if (ViewImage->Bitmap().Width() == 0) return;
  view_.ViewMode = vmFitToScreen;
  ViewImage->Fit();
  ShowZoom();
}

void TMainForm::RealSizeSpeedButtonClick() {
  if (ViewImage->Bitmap().Width() == 0) return;
  view_.ViewMode = vmRealSize;
  ViewImage->SetZoomAtCentre(100);
  ShowZoom();
}

void TMainForm::FitToWidthSpeedButtonClick() {
  if (ViewImage->Bitmap().Width() == 0) return;
  view_.ViewMode = vmFitToWidth;
  ViewImage->SetZoomAtCentre(FitWidthZoom());
  ShowZoom();
}

void TMainForm::FitToHeightSpeedButtonClick() {
  if (ViewImage->Bitmap().Width() == 0) return;
  view_.ViewMode = vmFitToHeight;
  ViewImage->SetZoomAtCentre(FitHeightZoom());
  ShowZoom();
}

void TMainForm::ZoomInSpeedButtonClick() {
  if (ViewImage->Bitmap().Width() == 0) return;
  ApplyCustomZoom(doclogic::ZoomInStep(ReadZoomBox()));
}

void TMainForm::ZoomOutSpeedButtonClick() {
  if (ViewImage->Bitmap().Width() == 0) return;
  ApplyCustomZoom(doclogic::ZoomOutStep(ReadZoomBox()));
}

void TMainForm::ZoomComboBoxChange() {
  if (view_.ZoomTyping == 1) return;
  const int32_t n = ReadZoomBox();
  ApplyCustomZoom(n, view_.WorkText);  // typed 150 becomes 150%
}

void TMainForm::ZoomComboBoxKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    view_.ZoomTyping = 0;
    ZoomComboBoxChange();
  } else {
    view_.ZoomTyping = 1;
  }
}

void TMainForm::Percent800MenuClick() { PercentItem(800); }
void TMainForm::Percent400MenuClick() { PercentItem(400); }
void TMainForm::Percent200MenuClick() { PercentItem(200); }
void TMainForm::Percent100MenuClick() { PercentItem(100); }
void TMainForm::Percent75MenuClick() { PercentItem(75); }
void TMainForm::Percent50MenuClick() { PercentItem(50); }
void TMainForm::Percent25MenuClick() { PercentItem(25); }

void TMainForm::ShowZoom() {
  view_.WorkText = QString::fromStdString(doclogic::ZoomText(ViewImage->Zoom()));
  ZoomComboBox->setEditText(view_.WorkText);
}

void TMainForm::RightPanelResize() {
  if (ViewImage->isHidden() || !document_->HasPage()) return;
  if (ViewImage->Bitmap().Width() == 0) return;
  switch (view_.ViewMode) {
    case vmFitToScreen: ViewImage->Fit(); break;
    case vmFitToWidth: ViewImage->SetZoom(FitWidthZoom()); break;
    case vmFitToHeight: ViewImage->SetZoom(FitHeightZoom()); break;
    case vmCustomZoom: ViewImage->SetZoom(ClampedZoom(int32_t(std::nearbyint(view_.ZoomFactor * 100.0)))); break;
    default: break;
  }
  ShowZoom();
}

// ---------------------------------------------------------------- wheel and keys

bool TMainForm::PageViewTakesInput() const {
  return pseudoText_.Display.Shown == TShownDisplay::sdPage && !pseudoText_.Comment.Editor.ModeActive();
}

// Ctrl+wheel: through the zoom steps, the bitmap point under the pointer
// staying under it; the zoom becomes the custom zoom, as a chosen one does.
void TMainForm::ViewImageWheelZoom(int notches, int x, int y) {
  if (ViewImage->Bitmap().Width() == 0 || !PageViewTakesInput() || document_->Analysis().Busy()) return;
  if (!Action(TActionId::ZoomInSpeedButton)->isEnabled()) return;  // no page loaded
  const int32_t z = ClampedZoom(doclogic::WheelZoomStep(ViewImage->Zoom(), notches));
  if (z == ViewImage->Zoom()) return;
  view_.ZoomFactor = z * 0.01;
  view_.ViewMode = vmCustomZoom;
  ViewImage->SetZoomAt(z, x, y);
  ShowZoom();
}

void TMainForm::ConnectViewInteraction() {
  ViewImage->SetInputGate([this] { return PageViewTakesInput(); });
  connect(ViewImage, &TImageBox::WheelZoom, this,
          [this](int notches, int x, int y) { RunGuarded([&] { ViewImageWheelZoom(notches, x, y); }); });
  CreateStatusTexts();
}
