// Marking regions with the mouse (Shift and the left button held over the
// page) and the commands on the marked regions: clearing, inverting and
// deleting the marks, copying the marked regions to a BMP file or to the
// document's keys image, and viewing the keys image in place of the page.
#include <QAction>
#include <QFile>
#include <QFileInfo>

#include "Dialogs.h"
#include "MainUnit.h"
#include "PlatformServices.h"
#include "WaitCursor.h"
#include "imageio/Imageboxio.h"
#include "imageio/Stream.h"
#include "imaging/ImageHost.h"
#include "pseudotext/KeysAssembly.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"
#include "view/ScrollBox.h"

namespace {

std::string LocalName(const QString& name) { return QFile::encodeName(name).toStdString(); }

// The keys image as the reader finds it; an empty bitmap and the reason
// when the file is gone or does not read.
TBitmap ReadKeysImage(const std::string& name, QString& why) {
  TPlainImageHost host;
  TImageBoxIO reader;
  reader.SetAttachedImageBox(&host);
  try {
    if (!FileExists(name)) {
      why = QStringLiteral("файл не найден");
      return {};
    }
    reader.LoadFromFileBMP(name);
  } catch (const std::exception& e) {
    why = QString::fromStdString(e.what());
    return {};
  }
  TBitmap out;
  out.Swap(*host.GetFBitmap());
  if (out.Empty()) why = QStringLiteral("файл не содержит изображения");
  return out;
}

}  // namespace

// ---------------------------------------------------------------- the mouse

void TMainForm::ApplyMarkAction(const TMarkAction& action) {
  if (action.Cursor == TMarkCursor::mcHand) Platform().SetCursor(Qt::PointingHandCursor);
  else if (action.Cursor == TMarkCursor::mcArrow) Platform().SetCursor(Qt::ArrowCursor);
  if (!action.MarkRan) return;
  if (!action.Mark.Toggled.empty()) {
    // Each toggled region's own block, inverted on the page with the rest
    // of the overlay in place; the view repaints once.
    auto edit = ViewImage->EditPixels();
    const TRegionList& regions = document_->Regions();
    for (const int32_t i : action.Mark.Toggled) {
      const TRegionRec& r = regions[i];
      ShowMarkRegion(*edit, r.Left, r.Top, r.Bottom, r.Right);
    }
  }
  SetEnabled(kMarkingCommands, action.Mark.AnyMarked);
}

void TMainForm::ViewImageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, int x, int y) {
  TMarkingState& m = pseudoText_.Marking;
  const TMarkAction action = m.MouseDown(document_->Regions(), ViewImage->XScr2Bmp(x), ViewImage->YScr2Bmp(y),
                                         button == Qt::LeftButton, mods.testFlag(Qt::ShiftModifier));
  // A marking drag does not pan the page: the page following the pointer
  // would keep it over the first letter. The view hears of the press after
  // this handler, so it does not start panning.
  ViewImage->SetMouseInteract(action.MarkRan ? TMouseInteract(0) : MouseInteractOf(miScroll));
  ApplyMarkAction(action);
}

void TMainForm::ViewImageMouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods, int x, int y) {
  TMarkingState& m = pseudoText_.Marking;
  m.MouseX = x;
  m.MouseY = y;
  if (!m.MarkDragActive) return;
  ApplyMarkAction(m.MouseMove(document_->Regions(), ViewImage->XScr2Bmp(x), ViewImage->YScr2Bmp(y),
                              buttons.testFlag(Qt::LeftButton), mods.testFlag(Qt::ShiftModifier)));
}

void TMainForm::ViewImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
  ApplyMarkAction(pseudoText_.Marking.MouseUp());
  ViewImage->SetMouseInteract(MouseInteractOf(miScroll));
}

// ---------------------------------------------------------------- the marks as a whole

void TMainForm::ViewDeselectMenuClick() {
  const TWaitCursor hour(*this);
  const TOverlayOff off(*this);
  Deselect(document_->Regions());
  SetEnabled(kMarkingCommands, false);
}

void TMainForm::ViewInvertSelectMenuClick() {
  const TWaitCursor hour(*this);
  const TOverlayOff off(*this);
  SetEnabled(kMarkingCommands, InvertMarks(document_->Regions()));
}

// The page changes but stays in pseudo-text mode with its areas: only Save
// and Reload learn of the change.
void TMainForm::ViewDeleteMarkedMenuClick() {
  const TWaitCursor hour(*this);
  const TOverlayOff off(*this);
  {
    auto edit = ViewImage->EditPixels();
    DeleteMarked(*edit, document_->Regions());
  }
  document_->MarkModified();
  SetEnabled(kUnsavedCommands, true);
  SetEnabled(kMarkingCommands, false);
}

// ---------------------------------------------------------------- copies

void TMainForm::ResetTmpImage() {
  TmpImage->hide();
  TmpImage->setEnabled(false);
  TmpImage->Bitmap().SetSize(1, 1, TmpImage->Bitmap().PixelFormat());
  ViewScrollBox->PlaceControl(TmpImage, 0, 0, 1, 1);
  TmpImage->Update();
}

void TMainForm::ViewCopyToFileMenuClick() {
  TBitmap picture;
  {
    const TWaitCursor hour(*this);
    const TOverlayOff off(*this);  // marks are copied as the page has them, not inverted
    picture = AssembleMarkedRegions(ViewImage->Bitmap(), document_->Regions(), TAssemblyRule::arLines,
                                    document_->Options().SpV);
  }
  ResetTmpImage();
  if (!FileSaveDialog->Execute(this)) return;
  const TWaitCursor hour(*this);
  const std::string name = LocalName(FileSaveDialog->FileName);
  SaveBitmapBMP(picture, name, document_->Params().DpiX, document_->Params().DpiY);
  CopyWritten(name);
}

void TMainForm::ViewCopyToKeysMenuClick() {
  const TWaitCursor hour(*this);
  TBitmap picture;
  {
    const TOverlayOff off(*this);
    picture = AssembleMarkedRegions(ViewImage->Bitmap(), document_->Regions(), TAssemblyRule::arWords,
                                    document_->Options().SpV);
  }
  ResetTmpImage();
  // The whole file is replaced, without asking.
  SaveBitmapBMP(picture, document_->KeysFileName(), document_->Params().DpiX, document_->Params().DpiY);
  CopyWritten(document_->KeysFileName());
  Action(TActionId::ViewShowKeysMenu)->setEnabled(true);
}

// ---------------------------------------------------------------- the keys view

// A keys image that is gone or does not read leaves the page view as it was
// and says so; a file that is gone disables the command until one is written.
void TMainForm::ViewShowKeysMenuClick() {
  if (pseudoText_.Display.Shown != TShownDisplay::sdPage) return;
  const std::string name = document_->KeysFileName();
  QString why;
  TBitmap keys = ReadKeysImage(name, why);
  if (keys.Empty()) {
    if (!QFileInfo(QFile::decodeName(name.c_str())).isFile()) Action(TActionId::ViewShowKeysMenu)->setEnabled(false);
    Platform().MessageBox(this, QMessageBox::Warning, QStringLiteral("Pagorin"),
                          QStringLiteral("Не удалось открыть файл с ключевыми словами \"%1\": %2.")
                              .arg(QFile::decodeName(name.c_str()), why),
                          QMessageBox::Ok);
    return;
  }
  const TWaitCursor hour(*this);
  ViewImage->hide();
  ViewImage->setEnabled(false);
  TmpImage->setEnabled(true);
  ShowDisplayInstead(bnKeys, TShownDisplay::sdKeys);
  const int w = keys.Width(), h = keys.Height();
  TmpImage->Bitmap() = std::move(keys);
  ViewScrollBox->PlaceControl(TmpImage, 0, 0, w, h);
  ViewScrollBox->SetHorzRange(w);
  ViewScrollBox->SetVertRange(h);
  TmpImage->Update();
  TmpImage->show();
}

void TMainForm::SpeedButton1Click() {
  if (pseudoText_.Display.Shown != TShownDisplay::sdKeys) return;
  const TWaitCursor hour(*this);
  TmpImage->hide();
  TmpImage->setEnabled(false);
  ViewImage->setEnabled(true);
  ShowPageAgain(bnKeys);
  ViewImage->show();
}
