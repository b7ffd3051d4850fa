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
#include "analysis/Lists.h"
#include "app/logic/DocumentIO.h"
#include "app/logic/DocumentLogic.h"
#include "view/Imagebox.h"

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

void SetEnabled(TMainForm& f, std::initializer_list<const char*> names, bool enabled) {
  for (const char* n : names) f.Action(n)->setEnabled(enabled);
}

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

// Steps 2 to 4 of Open: the view is hidden while the file loads. A load
// that fails leaves the document as it was, so the view comes back and the
// cursor is reset before the error is shown.
void LoadIntoView(TMainForm& f, const QString& name) {
  f.HourOn();
  f.ViewImage->hide();
  f.MainProgressBar->setValue(0);
  WithCleanup(
      [&] {
        const doclogic::TOpenedFile opened = doclogic::LoadDocumentImage(f.ViewImage->IO(), LocalName(name));
        f.OpenedTiffPage = opened.tiffPage;
        f.OpenedGifImage = opened.gifImage;
      },
      [&] {
        f.MainProgressBar->setValue(0);
        f.ViewImage->show();
        f.HourOff();
      });
  f.MainProgressBar->setValue(0);
}

int32_t IOBitsPerPixel(TMainForm& f) {
  const TIOParamsVals& p = f.ViewImage->GetIOParams();
  return p.BitsPerSample * p.SamplesPerPixel;
}

void EnableAfterOpen(TMainForm& f) {
  SetEnabled(f,
             {"FitToScreenSpeedButton", "FitToWidthSpeedButton", "FitToHeightSpeedButton", "RealSizeSpeedButton",
              "ZoomInSpeedButton", "ZoomOutSpeedButton", "RotateLeftSpeedButton", "RotateRightSpeedButton",
              "Rotate180SpeedButton", "FlipSpeedButton", "SaveFileAsMenu", "PrintMenu", "FitToWindowMenu",
              "FitToWidthMenu", "FitToHeightMenu", "RealViewMenu", "ZoomInMenu", "ZoomOutMenu", "Percent800Menu",
              "Percent400Menu", "Percent200Menu", "Percent100Menu", "Percent75Menu", "Percent50Menu",
              "Percent25Menu", "Rotate90LeftMenu", "Rotate90RightMenu", "Rotate180Menu", "MirrorMenu",
              "Bit1PerPixelMenu", "Bit4PerPixelMenu", "Bit8PerPixelMenu", "Bit16PerPixelMenu", "Bit24PerPixelMenu",
              "Bit32PerPixelMenu", "FilterImageMenu", "MonocolorMenu", "TextImageMenu"},
             true);
  f.ZoomComboBox->setEnabled(true);
  SetEnabled(f,
             {"SaveFileSpeedButton", "SaveFileMenu", "ReloadFileSpeedButton", "ReloadFileMenu", "ViewCopyToFileMenu",
              "ViewCopyToKeysMenu", "ViewDeleteMarkedMenu", "ViewDeselectMenu", "ViewInvertSelectMenu"},
             false);
  f.Action("ShowRegionsMenu")->setChecked(false);
  f.Action("ShowAreasMenu")->setChecked(false);
}

// Steps 8 to 16 of Open, shared with Reload.
void AfterLoad(TMainForm& f) {
  f.ViewImage->Fit();
  f.ViewMode = vmFitToScreen;
  f.ViewImage->show();
  EnableAfterOpen(f);
  f.ShowRegionsWanted = false;
  f.ShowAreasWanted = false;
  f.MarkDragActive = false;
  f.LastToggledLeft = f.LastToggledRight = f.LastToggledTop = f.LastToggledBottom = -1;

  f.TextModeOff();
  if (LoadListsFromFile(LocalName(f.DocFileName), f.AreaList, f.RegionList)) f.TextModeOn();

  f.WorkText = QString::fromStdString(doclogic::KeysFileName(f.DocFileName.toStdString()));
  f.Action("ViewShowKeysMenu")->setEnabled(false);
  if (QFileInfo(f.WorkText).isFile()) f.Action("ViewShowKeysMenu")->setEnabled(true);

  f.ShowZoom();

  f.BPPComboBox->setEnabled(true);
  if (const auto index = doclogic::DepthIndex(f.DocBitsPerPixel)) {
    const QSignalBlocker block(f.BPPComboBox);
    f.BPPComboBox->setCurrentIndex(*index);
  } else {
    Platform().MessageBox(&f, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("Not standart file format. Please select standart bits per pixel resolution"),
                          QMessageBox::Ok);
  }
  f.HourOff();
}

// Steps 2 to 9 of Save, after the overlay was taken off the pixels.
void SaveAndRestoreOverlay(TMainForm& f) {
  const doclogic::TOpenedFile opened{LocalName(f.FileOpenDialog->FileName), f.OpenedTiffPage, f.OpenedGifImage};
  bool written = false;
  // A failing writer leaves the old file and the document modified; the
  // overlay goes back on so the pixels and the menus agree again.
  WithCleanup([&] { written = doclogic::SaveDocumentImage(f.ViewImage->IO(), LocalName(f.DocFileName), opened); },
              [&] {
                f.MainProgressBar->setValue(0);
                f.Highlight();
                f.HourOff();
              });
  f.MainProgressBar->setValue(0);
  if (!written) {
    // Nothing was written: the document keeps its changes and the user is told.
    f.Highlight();
    f.HourOff();
    Platform().MessageBox(&f, QMessageBox::Warning, QStringLiteral("Pagorin"),
                          QStringLiteral("Документ не сохранён: имя файла должно иметь расширение "
                                         ".bmp, .gif, .pcx, .jpg или .tif."),
                          QMessageBox::Ok);
    return;
  }
  SaveListsToFile(LocalName(f.DocFileName), f.AreaList, f.RegionList);
  f.ImageSaved();
  f.Highlight();
  f.HourOff();
}

}  // namespace

void TMainForm::OpenFileSpeedButtonClick() {
  const QString previous = FileOpenDialog->FileName;
  if (!FileOpenDialog->Execute(this)) return;
  // A file that does not load leaves the document, and the name Reload reads, as they were.
  WithCleanup([&] { LoadIntoView(*this, FileOpenDialog->FileName); }, [&] { FileOpenDialog->FileName = previous; });
  DocBitsPerPixel = IOBitsPerPixel(*this);
  DocFileName = FileOpenDialog->FileName;
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(DocFileName.toStdString())));
  AfterLoad(*this);
}

void TMainForm::ReloadFileMenuClick() {
  LoadIntoView(*this, FileOpenDialog->FileName);
  DocBitsPerPixel = IOBitsPerPixel(*this);
  AfterLoad(*this);
}

void TMainForm::SaveFileSpeedButtonClick() {
  HourOn();
  Highlight();
  MainProgressBar->setValue(0);
  SaveAndRestoreOverlay(*this);
}

void TMainForm::SaveFileAsMenuClick() {
  MainProgressBar->setValue(0);
  if (!MainSaveDialog->Execute(this)) return;
  HourOn();
  DocFileName = MainSaveDialog->FileName;
  setWindowTitle(QString::fromStdString(doclogic::DocCaption(DocFileName.toStdString())));
  Highlight();
  SaveAndRestoreOverlay(*this);
}

void TMainForm::ImageModifyed() {
  SetEnabled(*this, {"SaveFileSpeedButton", "SaveFileMenu", "ReloadFileMenu", "ReloadFileSpeedButton"}, true);
  TextModeOff();
}

void TMainForm::ImageSaved() {
  SetEnabled(*this, {"SaveFileSpeedButton", "SaveFileMenu", "ReloadFileMenu", "ReloadFileSpeedButton"}, false);
}
