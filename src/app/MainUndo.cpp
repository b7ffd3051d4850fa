// Undo and redo of the commands that change the page. Recording needs no
// code in the commands: TOverlayOff keeps the state as a command starts and
// the document puts it into its history when the command marks it modified.
#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>
#include <algorithm>

#include "MainUnit.h"
#include "app/logic/DocumentLogic.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"

void TMainForm::BeginUndoStep() { document_->BeginEdit(pseudoText_.Overlay); }

void TMainForm::EndUndoStep() {
  document_->EndEdit();
  ShowUndoCommands();
}

void TMainForm::ShowUndoCommands() {
  Action(TActionId::UndoMenu)->setEnabled(document_->History().CanUndo());
  Action(TActionId::RedoMenu)->setEnabled(document_->History().CanRedo());
}

void TMainForm::UndoMenuClick() { StepHistory(true); }
void TMainForm::RedoMenuClick() { StepHistory(false); }

// The page goes back (or forward) to a recorded state with the overlay off;
// the overlay of that state is drawn again, and the menus, the depth list
// and the save commands follow the state.
void TMainForm::StepHistory(bool back) {
  // Not in comment mode, nor while the pseudo-text display or the keys image hides the page.
  if (pseudoText_.Comment.Editor.ModeActive() || pseudoText_.Display.Shown != TShownDisplay::sdPage) return;
  if (back ? !document_->History().CanUndo() : !document_->History().CanRedo()) return;
  {
    Highlight();
    struct TOverlayBack {
      TMainForm& f;
      ~TOverlayBack() { f.Highlight(); }
    } overlayBack{*this};
    auto edit = ViewImage->EditPixels();
    if (back) document_->Undo(pseudoText_.Overlay);
    else document_->Redo(pseudoText_.Overlay);
  }

  const bool text = document_->TextMode();
  Action(TActionId::TextImageMenu)->setChecked(text);
  SetEnabled(kTextModeCommands, text);
  SetEnabled(kAreaEditCommands, text);
  Action(TActionId::ShowRegionsMenu)->setChecked(pseudoText_.Overlay.ShowRegionsWanted);
  Action(TActionId::ShowAreasMenu)->setChecked(pseudoText_.Overlay.ShowAreasWanted);
  const auto& regions = document_->Regions().Items();
  const bool marked = std::any_of(regions.begin(), regions.end(), [](const TRegionRec& r) { return r.Marked != 0; });
  SetEnabled(kMarkingCommands, text && marked);
  pseudoText_.Marking.Reset();
  SetEnabled(kUnsavedCommands, document_->HasUnsavedChanges());
  if (const auto index = doclogic::DepthIndex(document_->BitsPerPixel())) {
    const QSignalBlocker block(BPPComboBox);
    BPPComboBox->setCurrentIndex(*index);
  }
  RightPanelResize();
  ShowUndoCommands();
}
