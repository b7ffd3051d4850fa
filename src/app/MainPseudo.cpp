// Pseudo-text mode and the overlay of outlines on the page.
#include <QAction>

#include "MainUnit.h"
#include "PagorinApplication.h"
#include "view/Imagebox.h"

void TMainForm::EnterTextMode() {
  document_->EnterTextMode();
  Action(TActionId::TextImageMenu)->setChecked(true);
  SetEnabled(kTextModeCommands, true);
  Action(TActionId::ShowRegionsMenu)->setChecked(pseudoText_.Overlay.ShowRegionsWanted);
  Action(TActionId::ShowAreasMenu)->setChecked(pseudoText_.Overlay.ShowAreasWanted);
  SetEnabled(kAreaEditCommands, true);
}

void TMainForm::TextModeOn() {
  EnterTextMode();
  Highlight();
}

void TMainForm::TextModeOff() {
  Action(TActionId::TextImageMenu)->setChecked(false);
  SetEnabled(kTextModeCommands, false);
  SetEnabled(kAreaEditCommands, false);
  SetEnabled(kMarkingCommands, false);
  document_->LeaveTextMode();
}

// An outline item counts only while pseudo-text mode is on and the user
// wants it; the menu items show exactly that.
THighlightFlags TMainForm::HighlightFlags() const {
  // Comment mode keeps the page clean, so comments burn into clean pixels.
  const bool on = document_->TextMode() && !pseudoText_.Comment.Editor.ModeActive();
  return {on && pseudoText_.Overlay.ShowRegionsWanted, on && pseudoText_.Overlay.ShowAreasWanted};
}

void TMainForm::Highlight() {
  // The overlay stays off the page for the whole of comment mode.
  if (pseudoText_.Comment.Editor.ModeActive()) return;
  auto edit = ViewImage->EditPixels();
  ::Highlight(*edit, document_->Regions(), document_->Areas(), HighlightFlags());
}

TBitmap TMainForm::PageWithoutOverlay() const {
  TBitmap page = ViewImage->Bitmap();
  if (pseudoText_.Comment.Editor.ModeActive()) return page;  // clean throughout comment mode
  ::Highlight(page, document_->Regions(), document_->Areas(), HighlightFlags());
  return page;
}

void TMainForm::ShowRegionsMenuClick() {
  pseudoText_.Overlay.ShowRegionsWanted = !pseudoText_.Overlay.ShowRegionsWanted;
  Action(TActionId::ShowRegionsMenu)->setChecked(pseudoText_.Overlay.ShowRegionsWanted);
  if (!document_->TextMode() || pseudoText_.Comment.Editor.ModeActive()) return;
  auto edit = ViewImage->EditPixels();
  ShowRegionsRectangle(*edit, document_->Regions());
}

void TMainForm::ShowAreasMenuClick() {
  pseudoText_.Overlay.ShowAreasWanted = !pseudoText_.Overlay.ShowAreasWanted;
  Action(TActionId::ShowAreasMenu)->setChecked(pseudoText_.Overlay.ShowAreasWanted);
  if (!document_->TextMode() || pseudoText_.Comment.Editor.ModeActive()) return;
  auto edit = ViewImage->EditPixels();
  ShowAreasRectangle(*edit, document_->Areas());
}
