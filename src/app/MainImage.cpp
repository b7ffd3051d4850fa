// Turning, mirroring, colour depth and printing.
#include <QComboBox>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <stdexcept>

#include "Dialogs.h"
#include "MainUnit.h"
#include "PagorinApplication.h"
#include "app/logic/DocumentLogic.h"
#include "view/BitmapImage.h"
#include "view/Imagebox.h"

// A depth other than the document's: the page converted with the overlay
// off, the depth taken from the converted page, the document modified.
void TMainForm::ChangeDepth(int depth) {
  if (!doclogic::DepthChangeNeeded(depth, document_->BitsPerPixel())) return;
  const TOverlayOff off(*this);
  MainProgressBar->setValue(0);
  ViewImage->ConvertTo(doclogic::ColorsForDepth(depth));
  MainProgressBar->setValue(0);
  document_->TakeDepthFromParams();
  ImageModifyed();
}

void TMainForm::DepthMenuItem(int index) {
  {
    const QSignalBlocker block(BPPComboBox);
    BPPComboBox->setCurrentIndex(index);
  }
  ChangeDepth(doclogic::kDepthItems[index].depth);
}

void TMainForm::RotateLeftSpeedButtonClick() {
  const TOverlayOff off(*this);
  ViewImage->Rotate(90, false);
  RightPanelResize();
  ImageModifyed();
}

void TMainForm::RotateRightSpeedButtonClick() {
  const TOverlayOff off(*this);
  ViewImage->Rotate(-90, false);
  RightPanelResize();
  ImageModifyed();
}

void TMainForm::Rotate180SpeedButtonClick() {
  const TOverlayOff off(*this);
  ViewImage->Rotate(180, false);
  ImageModifyed();
}

void TMainForm::FlipSpeedButtonClick() {
  const TOverlayOff off(*this);
  ViewImage->Flip(fdVertical);
  ImageModifyed();
}

void TMainForm::BPPComboBoxChange() {
  ChangeDepth(doclogic::DepthOfIndex(BPPComboBox->currentIndex(), document_->BitsPerPixel()));
}

void TMainForm::Bit1PerPixelMenuClick() { DepthMenuItem(0); }
void TMainForm::Bit4PerPixelMenuClick() { DepthMenuItem(1); }
void TMainForm::Bit8PerPixelMenuClick() { DepthMenuItem(2); }
void TMainForm::Bit16PerPixelMenuClick() { DepthMenuItem(3); }
void TMainForm::Bit24PerPixelMenuClick() { DepthMenuItem(4); }
void TMainForm::Bit32PerPixelMenuClick() { DepthMenuItem(5); }

void TMainForm::PrintMenuClick() {
  QPrinter printer(QPrinter::HighResolution);
  // The job takes the document's file name: a print to file is offered as page.pdf.
  printer.setDocName(QString::fromStdString(doclogic::FileNamePart(document_->FileName())));
  if (!PrintDialog->Execute(this, printer)) return;
  const TBitmap& page = ViewImage->Bitmap();
  const doclogic::TPrintPlacement at = doclogic::PrintPlacement(page.Width(), page.Height(), printer.width(), printer.height());
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("Не удалось начать печать");
  // The right and bottom edges of the placement are exclusive.
  if (at.w > 1 && at.h > 1) painter.drawImage(QRect(at.left, at.top, at.w - 1, at.h - 1), BitmapToQImage(page));
  if (!painter.end()) throw std::runtime_error("Печать не завершена");
}
