// View modes and zoom.
#include <QComboBox>
#include <cmath>

#include "MainUnit.h"
#include "PagorinApplication.h"
#include "app/logic/ZoomLogic.h"
#include "view/Imagebox.h"

namespace {

const TBitmap& Page(const TMainForm& f) { return f.ViewImage->Bitmap(); }

// A percentage the page can be zoomed to without its zoomed size passing 32 bits.
int32_t Clamped(const TMainForm& f, int32_t n) { return doclogic::ClampZoom(n, Page(f).Width(), Page(f).Height()); }

// The view's outer width and its client height (without a horizontal
// scroll bar), in device pixels like the zoom itself.
int32_t FitWidthZoom(TMainForm& f) {
  f.ViewImage->Update();
  return doclogic::FitWidthZoom(f.ViewImage->Layout().OuterWidth, Page(f).Width());
}
int32_t FitHeightZoom(TMainForm& f) {
  f.ViewImage->Update();
  return doclogic::FitHeightZoom(f.ViewImage->Layout().ClientHeight(), Page(f).Height());
}

// A zoom chosen by the user: shown in the zoom box (as `shown`, or as the
// zoom itself when it had to be brought down), kept as the factor of the
// custom mode, applied.
void ApplyCustomZoom(TMainForm& f, int32_t n, const QString& shown) {
  const int32_t z = Clamped(f, n);
  f.WorkText = z == n ? shown : QString::fromStdString(doclogic::ZoomText(z));
  f.ZoomComboBox->setEditText(f.WorkText);
  f.ZoomFactor = z * 0.01;
  f.ViewMode = vmCustomZoom;
  f.ViewImage->SetZoom(z);
}
void ApplyCustomZoom(TMainForm& f, int32_t n) { ApplyCustomZoom(f, n, QString::fromStdString(doclogic::ZoomText(n))); }

int32_t ReadZoomBox(TMainForm& f) {
  const doclogic::TZoomBoxValue v = doclogic::ReadZoomBox(f.ZoomComboBox->currentText().toStdString());
  f.WorkText = QString::fromStdString(v.workText);
  return v.n;
}

void PercentItem(TMainForm& f, int32_t percent) {
  if (Page(f).Width() == 0) return;
  ApplyCustomZoom(f, percent);
}

}  // namespace

void TMainForm::FitToScreenSpeedButtonClick() {
  if (Page(*this).Width() == 0) return;
  ViewMode = vmFitToScreen;
  ViewImage->Fit();
  ShowZoom();
}

void TMainForm::RealSizeSpeedButtonClick() {
  if (Page(*this).Width() == 0) return;
  ViewMode = vmRealSize;
  ViewImage->SetZoom(100);
  ShowZoom();
}

void TMainForm::FitToWidthSpeedButtonClick() {
  if (Page(*this).Width() == 0) return;
  ViewMode = vmFitToWidth;
  ViewImage->SetZoom(FitWidthZoom(*this));
  ShowZoom();
}

void TMainForm::FitToHeightSpeedButtonClick() {
  if (Page(*this).Width() == 0) return;
  ViewMode = vmFitToHeight;
  ViewImage->SetZoom(FitHeightZoom(*this));
  ShowZoom();
}

void TMainForm::ZoomInSpeedButtonClick() {
  if (Page(*this).Width() == 0) return;
  ApplyCustomZoom(*this, doclogic::ZoomInStep(ReadZoomBox(*this)));
}

void TMainForm::ZoomOutSpeedButtonClick() {
  if (Page(*this).Width() == 0) return;
  ApplyCustomZoom(*this, doclogic::ZoomOutStep(ReadZoomBox(*this)));
}

void TMainForm::ZoomComboBoxChange() {
  if (ZoomTyping == 1) return;
  const int32_t n = ReadZoomBox(*this);
  ApplyCustomZoom(*this, n, WorkText);  // typed 150 becomes 150%
}

void TMainForm::ZoomComboBoxKeyDown(int key) {
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    ZoomTyping = 0;
    ZoomComboBoxChange();
  } else {
    ZoomTyping = 1;
  }
}

void TMainForm::Percent800MenuClick() { PercentItem(*this, 800); }
void TMainForm::Percent400MenuClick() { PercentItem(*this, 400); }
void TMainForm::Percent200MenuClick() { PercentItem(*this, 200); }
void TMainForm::Percent100MenuClick() { PercentItem(*this, 100); }
void TMainForm::Percent75MenuClick() { PercentItem(*this, 75); }
void TMainForm::Percent50MenuClick() { PercentItem(*this, 50); }
void TMainForm::Percent25MenuClick() { PercentItem(*this, 25); }

void TMainForm::ShowZoom() {
  WorkText = QString::fromStdString(doclogic::ZoomText(ViewImage->Zoom()));
  ZoomComboBox->setEditText(WorkText);
}

void TMainForm::RightPanelResize() {
  if (ViewImage->isHidden()) return;
  if (Page(*this).Width() == 0) return;
  switch (ViewMode) {
    case vmFitToScreen: ViewImage->Fit(); break;
    case vmFitToWidth: ViewImage->SetZoom(FitWidthZoom(*this)); break;
    case vmFitToHeight: ViewImage->SetZoom(FitHeightZoom(*this)); break;
    case vmCustomZoom: ViewImage->SetZoom(Clamped(*this, int32_t(std::nearbyint(ZoomFactor * 100.0)))); break;
    default: break;
  }
  ShowZoom();
}
