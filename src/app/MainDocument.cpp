// Open, reload and save, and the two state changes every edit reports.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QUrl>
#include <stdexcept>

#include "Dialogs.h"
#include "MainUnit.h"
#include "PagorinApplication.h"
#include "PlatformServices.h"
#include "app/logic/DocumentLogic.h"
#include "view/Imagebox.h"

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }
QString FromLocal(const std::string& name) { return QFile::decodeName(QByteArray::fromStdString(name)); }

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

// Says that nothing was written to `name`: its extension has no writer.
void RefuseSaveName(QWidget* parent, const QString& name) {
  Platform().MessageBox(parent, QMessageBox::Warning, QStringLiteral("Pagorin"),
                        QStringLiteral("Документ не сохранён в файл \"%1\": имя файла должно иметь расширение "
                                       ".bmp, .gif, .pcx, .jpg или .tif.")
                            .arg(QDir::toNativeSeparators(name)),
                        QMessageBox::Ok);
}

}  // namespace

// The view is hidden while the file loads. A load that fails leaves the
// document as it was, so the view comes back and the cursor is reset before
// the error is shown. `open` makes the file the one the document is saved to.
void TMainForm::LoadIntoView(const QString& name, bool open) {
  HourOn();
  ViewImage->hide();
  MainProgressBar->setValue(0);
  try {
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
  } catch (const std::exception& e) {
    // The codec's text stays as it is; the message says which file it is about.
    throw std::runtime_error(
        doclogic::FileMessage("Не удалось открыть файл", LocalName(QDir::toNativeSeparators(name)), e.what()));
  }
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
  ClearStatusReport();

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
  if (!written) RefuseSaveName(this, FromLocal(document_->FileName()));
  return written;
}

bool TMainForm::AskToSaveChanges() {
  if (!document_->HasUnsavedChanges()) return true;
  const QString name = QFileInfo(FromLocal(document_->FileName())).fileName();
  const auto answer = Platform().MessageBox(
      this, QMessageBox::Warning, QStringLiteral("Warning"),
      QStringLiteral("Документ \"%1\" изменён. Сохранить изменения?").arg(name),
      QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
  if (answer == QMessageBox::Discard) return true;
  if (answer != QMessageBox::Save) return false;  // Cancel, Escape, the box closed
  HourOn();
  return SaveDocument();
}

void TMainForm::OpenDocument(const QString& name) {
  if (!AskToSaveChanges()) return;
  const QString previous = FileOpenDialog->FileName;
  FileOpenDialog->FileName = name;
  // A file that does not load leaves the document, and the name Reload reads, as they were.
  WithCleanup([&] { LoadIntoView(name, true); }, [&] { FileOpenDialog->FileName = previous; });
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(name.toStdString())));
  AfterLoad();
}

void TMainForm::OpenFileSpeedButtonClick() {
  const QString previous = FileOpenDialog->FileName;
  if (!FileOpenDialog->Execute(this)) return;
  const QString chosen = FileOpenDialog->FileName;
  FileOpenDialog->FileName = previous;
  OpenDocument(chosen);
}

bool TMainForm::OpenAllowed() const {
  return !document_->Analysis().Busy() && Action(TActionId::FileMainMenu)->isVisible() &&
         Action(TActionId::OpenFileMenu)->isEnabled();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* e) {
  const QMimeData* data = e->mimeData();
  if (OpenAllowed() && data && data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile())
    e->acceptProposedAction();
  else
    e->ignore();
}

// The first of several files is opened; a folder or a file that cannot be
// read gives the errors Open gives.
void TMainForm::dropEvent(QDropEvent* e) {
  const QMimeData* data = e->mimeData();
  if (!OpenAllowed() || !data || !data->hasUrls() || data->urls().isEmpty() || !data->urls().first().isLocalFile()) {
    e->ignore();
    return;
  }
  e->acceptProposedAction();
  const QString name = data->urls().first().toLocalFile();
  RunGuarded([&] { OpenDocument(name); });
}

void TMainForm::ReloadFileMenuClick() {
  LoadIntoView(FileOpenDialog->FileName, false);
  AfterLoad();
}

void TMainForm::SaveFileSpeedButtonClick() {
  HourOn();
  SaveDocument();
}

// The dialog starts in the document's folder with its name. A name the
// save table has no writer for is refused before anything changes; a
// failed write puts the old name and caption back.
void TMainForm::SaveFileAsMenuClick() {
  MainProgressBar->setValue(0);
  if (!document_->FileName().empty()) MainSaveDialog->FileName = FromLocal(document_->FileName());
  if (!MainSaveDialog->Execute(this)) return;
  const QString chosen = MainSaveDialog->FileName;
  if (DocSaveFormat(LocalName(chosen)) == TDocFormat::dfNone) {
    RefuseSaveName(this, chosen);
    return;
  }
  HourOn();
  const std::string oldName = document_->FileName();
  const QString oldCaption = windowTitle();
  document_->SetFileName(LocalName(chosen));
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(chosen.toStdString())));
  bool written = false;
  WithCleanup([&] { written = SaveDocument(); }, [&] {
    document_->SetFileName(oldName);
    setWindowTitle(oldCaption);
  });
  if (!written) {
    document_->SetFileName(oldName);
    setWindowTitle(oldCaption);
  }
}

void TMainForm::ImageModifyed() {
  // The command's progress is over: the bar does not stay full.
  MainProgressBar->setValue(0);
  document_->MarkModified();
  SetEnabled(kUnsavedCommands, true);
  TextModeOff();
}

void TMainForm::ImageSaved() {
  document_->MarkSaved();
  SetEnabled(kUnsavedCommands, false);
  // Saved over its own file, a document may have fewer pages now.
  ShowPageCommands();
}
