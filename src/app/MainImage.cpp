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

namespace {

// Steps 2 to 7 of the colour-depth change.
void ChangeDepth(TMainForm& f, int depth) {
  if (!doclogic::DepthChangeNeeded(depth, f.DocBitsPerPixel)) return;
  f.Highlight();
  f.MainProgressBar->setValue(0);
  f.ViewImage->ConvertTo(doclogic::ColorsForDepth(depth));
  f.MainProgressBar->setValue(0);
  const TIOParamsVals& p = f.ViewImage->GetIOParams();
  f.DocBitsPerPixel = p.BitsPerSample * p.SamplesPerPixel;
  f.ImageModifyed();
}

void DepthMenuItem(TMainForm& f, int index) {
  {
    const QSignalBlocker block(f.BPPComboBox);
    f.BPPComboBox->setCurrentIndex(index);
  }
  ChangeDepth(f, doclogic::kDepthItems[index].depth);
}

}  // namespace

void TMainForm::RotateLeftSpeedButtonClick() {
  Highlight();
  ViewImage->Rotate(90, false);
  RightPanelResize();
  ImageModifyed();
}

void TMainForm::RotateRightSpeedButtonClick() {
  Highlight();
  ViewImage->Rotate(-90, false);
  RightPanelResize();
  ImageModifyed();
}

void TMainForm::Rotate180SpeedButtonClick() {
  Highlight();
  ViewImage->Rotate(180, false);
  ImageModifyed();
}

void TMainForm::FlipSpeedButtonClick() {
  Highlight();
  ViewImage->Flip(fdVertical);
  ImageModifyed();
}

void TMainForm::BPPComboBoxChange() {
  ChangeDepth(*this, doclogic::DepthOfIndex(BPPComboBox->currentIndex(), DocBitsPerPixel));
}

void TMainForm::Bit1PerPixelMenuClick() { DepthMenuItem(*this, 0); }
void TMainForm::Bit4PerPixelMenuClick() { DepthMenuItem(*this, 1); }
void TMainForm::Bit8PerPixelMenuClick() { DepthMenuItem(*this, 2); }
void TMainForm::Bit16PerPixelMenuClick() { DepthMenuItem(*this, 3); }
void TMainForm::Bit24PerPixelMenuClick() { DepthMenuItem(*this, 4); }
void TMainForm::Bit32PerPixelMenuClick() { DepthMenuItem(*this, 5); }

void TMainForm::PrintMenuClick() {
  QPrinter printer(QPrinter::HighResolution);
  // The job takes the document's file name: a print to file is offered as page.pdf.
  printer.setDocName(QString::fromStdString(doclogic::FileNamePart(DocFileName.toStdString())));
  if (!PrintDialog->Execute(this, printer)) return;
  const TBitmap& page = ViewImage->Bitmap();
  const doclogic::TPrintPlacement at = doclogic::PrintPlacement(page.Width(), page.Height(), printer.width(), printer.height());
  QPainter painter;
  if (!painter.begin(&printer)) throw std::runtime_error("Не удалось начать печать");
  // The right and bottom edges of the placement are exclusive.
  if (at.w > 1 && at.h > 1) painter.drawImage(QRect(at.left, at.top, at.w - 1, at.h - 1), BitmapToQImage(page));
  if (!painter.end()) throw std::runtime_error("Печать не завершена");
}
