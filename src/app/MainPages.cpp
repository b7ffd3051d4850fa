// The pages of a multi-page TIFF or GIF: going to the first, previous, next,
// last or a typed page, the navigation items and the pages band.
#include <QAction>
#include <QFile>
#include <QProgressBar>

#include "MainUnit.h"
#include "PagorinApplication.h"
#include "PlatformServices.h"
#include "app/logic/DocumentLogic.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"

void TMainForm::FirstPageClick() { ShowPage(0); }
void TMainForm::PriorPageClick() { ShowPage(document_->PageIndex() - 1); }
void TMainForm::NextPageClick() { ShowPage(document_->PageIndex() + 1); }
void TMainForm::LastPageClick() { ShowPage(document_->PageTotal() - 1); }

void TMainForm::GoToPageClick() {
  const int32_t count = document_->PageTotal();
  if (count < 2) return;
  const std::optional<int> typed = Platform().RunPageDialog(this, document_->PageIndex() + 1, count);
  if (!typed) return;
  if (*typed < 1 || *typed > count) {
    Platform().MessageBox(this, QMessageBox::Information, QStringLiteral("Pagorin"),
                          QStringLiteral("Нет страницы %1: в документе страниц %2.").arg(*typed).arg(count),
                          QMessageBox::Ok);
    return;
  }
  ShowPage(*typed - 1);
}

// The question Open and closing ask: save, don't save, cancel.
bool TMainForm::MayLeavePage() { return AskToSaveChanges(); }

// As Open and Reload: the view is hidden while the page loads, a page that
// does not load leaves the document as it was, then the steps after a load.
void TMainForm::ShowPage(int32_t page) {
  if (page < 0 || page >= document_->PageTotal() || page == document_->PageIndex()) return;
  // Not in comment mode, nor while the pseudo-text display or the keys image hides the page.
  if (pseudoText_.Comment.Editor.ModeActive() || pseudoText_.Display.Shown != TShownDisplay::sdPage) return;
  if (!MayLeavePage()) return;
  HourOn();
  ViewImage->hide();
  MainProgressBar->setValue(0);
  try {
    document_->GoToPage(page);
  } catch (...) {
    MainProgressBar->setValue(0);
    ViewImage->show();
    HourOff();
    ShowPageCommands();  // the file may have fewer pages than it had
    throw;
  }
  MainProgressBar->setValue(0);
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(document_->FileName())));
  AfterLoad();
}

void TMainForm::CopyWritten(const std::string& name) {
  document_->FileWritten(name);
  ShowPageCommands();
}

void TMainForm::ShowPageCommands() {
  const int32_t index = document_->PageIndex();
  const int32_t count = document_->PageTotal();
  const bool back = index > 0, forward = index + 1 < count, several = count > 1;
  for (TActionId id : {TActionId::FirstPageSpeedButton, TActionId::PriorPageSpeedButton, TActionId::FirstPageMenu,
                       TActionId::PriorPageMenu})
    Action(id)->setEnabled(back);
  for (TActionId id : {TActionId::NextPageSpeedButton, TActionId::LastPageSpeedButton, TActionId::NextPageMenu,
                       TActionId::LastPageMenu})
    Action(id)->setEnabled(forward);
  Action(TActionId::GoToPageSpeedButton)->setEnabled(several);
  Action(TActionId::GoToPageMenu)->setEnabled(several);
  ShowBand(bnPages, several);
}
