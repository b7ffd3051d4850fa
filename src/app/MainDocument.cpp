// Open, reload and save, and the two state changes every edit reports.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <QSignalBlocker>

#include "Dialogs.h"
#include "MainUnit.h"
#include "PagorinApplication.h"
#include "PlatformServices.h"
#include "app/logic/DocumentLogic.h"
#include "view/Imagebox.h"

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// Runs `fn`; whatever it throws, `cleanup` runs first.
template <class Fn, class Cleanup>
void WithCleanup(Fn fn, Cleanup cleanup) {
  try {
    fn();
  } catch (...) {
    cleanup();
    throw;
  }
}

}  // namespace

// The view is hidden while the file loads. A load that fails leaves the
// document as it was, so the view comes back and the cursor is reset before
// the error is shown. `open` makes the file the one the document is saved to.
void TMainForm::LoadIntoView(const QString& name, bool open) {
  HourOn();
  ViewImage->hide();
  MainProgressBar->setValue(0);
  WithCleanup(
      [&] {
        if (open) document_->OpenPage(LocalName(name), 0);  // a multi-page file opens on its first page
        else document_->Load(LocalName(name));
      },
      [&] {
        MainProgressBar->setValue(0);
        ViewImage->show();
        HourOff();
      });
  MainProgressBar->setValue(0);
}

// What Open and Reload do once the page is in: the page fitted, the menus of
// a fresh document, the lists beside the file, the colour-depth list.
void TMainForm::AfterLoad() {
  ViewImage->Fit();
  view_.ViewMode = vmFitToScreen;
  ViewImage->show();
  SetEnabled(kPageCommands, true);
  ZoomComboBox->setEnabled(true);
  SetEnabled(kUnsavedCommands, false);
  SetEnabled(kMarkingCommands, false);
  Action(TActionId::ShowRegionsMenu)->setChecked(false);
  Action(TActionId::ShowAreasMenu)->setChecked(false);
  pseudoText_.ResetForNewPage();
  ShowPageCommands();
  ShowUndoCommands();

  TextModeOff();
  if (document_->LoadLists()) TextModeOn();

  const QString keys = QString::fromStdString(document_->KeysFileName());
  Action(TActionId::ViewShowKeysMenu)->setEnabled(QFileInfo(keys).isFile());

  ShowZoom();

  BPPComboBox->setEnabled(true);
  if (const auto index = doclogic::DepthIndex(document_->BitsPerPixel())) {
    const QSignalBlocker block(BPPComboBox);
    BPPComboBox->setCurrentIndex(*index);
  } else {
    Platform().MessageBox(this, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("Not standart file format. Please select standart bits per pixel resolution"),
                          QMessageBox::Ok);
  }
  HourOff();
}

// Writes the document with the overlay off the pixels. A failing writer
// leaves the old file and the document modified; the overlay goes back on
// either way, so the pixels and the menus agree again.
bool TMainForm::SaveDocument() {
  bool written = false;
  WithCleanup(
      [&] {
        const TOverlayOff off(*this);
        MainProgressBar->setValue(0);
        WithCleanup([&] { written = document_->Save(); }, [&] { MainProgressBar->setValue(0); });
        MainProgressBar->setValue(0);
        if (written) ImageSaved();
      },
      [&] { HourOff(); });
  HourOff();
  if (!written) {
    // Nothing was written: the document keeps its changes and the user is told.
    Platform().MessageBox(this, QMessageBox::Warning, QStringLiteral("Pagorin"),
                          QStringLiteral("Документ не сохранён: имя файла должно иметь расширение "
                                         ".bmp, .gif, .pcx, .jpg или .tif."),
                          QMessageBox::Ok);
  }
  return written;
}

void TMainForm::OpenFileSpeedButtonClick() {
  const QString previous = FileOpenDialog->FileName;
  if (!FileOpenDialog->Execute(this)) return;
  // A file that does not load leaves the document, and the name Reload reads, as they were.
  WithCleanup([&] { LoadIntoView(FileOpenDialog->FileName, true); }, [&] { FileOpenDialog->FileName = previous; });
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(FileOpenDialog->FileName.toStdString())));
  AfterLoad();
}

void TMainForm::ReloadFileMenuClick() {
  LoadIntoView(FileOpenDialog->FileName, false);
  AfterLoad();
}

void TMainForm::SaveFileSpeedButtonClick() {
  HourOn();
  SaveDocument();
}

void TMainForm::SaveFileAsMenuClick() {
  MainProgressBar->setValue(0);
  if (!MainSaveDialog->Execute(this)) return;
  HourOn();
  // A Save As that writes nothing (a folder that cannot be written, a name
  // without a known extension) keeps the name the document had, so Save,
  // the list files and the keys image still go where they went before.
  const std::string previousName = document_->FileName();
  const QString previousCaption = windowTitle();
  const auto restore = [&] {
    document_->SetFileName(previousName);
    setWindowTitle(previousCaption);
  };
  document_->SetFileName(LocalName(MainSaveDialog->FileName));
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(MainSaveDialog->FileName.toStdString())));
  bool written = false;
  WithCleanup([&] { written = SaveDocument(); }, restore);
  if (!written) restore();
}

void TMainForm::ImageModifyed() {
  document_->MarkModified();
  SetEnabled(kUnsavedCommands, true);
  TextModeOff();
}

void TMainForm::ImageSaved() {
  document_->MarkSaved();
  SetEnabled(kUnsavedCommands, false);
}
