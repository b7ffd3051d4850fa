// The pseudo-text display of an area: entered by a double click on the page
// or its popup item "Псевдотекст области", left by its own double click, its
// button "Выйти" or its popup item; its picture saved to a BMP file.
#include <QAction>
#include <QFile>

#include "Dialogs.h"
#include "MainUnit.h"
#include "WaitCursor.h"
#include "pseudotext/AreaDisplay.h"
#include "pseudotext/KeysAssembly.h"
#include "view/Imagebox.h"
#include "view/PictureImage.h"
#include "view/ScrollBox.h"

namespace {

// The main menus of the page view, hidden while another display is shown.
constexpr TActionId kPageMenus[] = {TActionId::FileMainMenu, TActionId::ViewEditMainMenu, TActionId::ViewMainMenu,
                                    TActionId::DocumentMainMenu, TActionId::OptionsMainMenu};
// The bands of the page view and the menu items that say whether each is wanted.
constexpr struct {
  int Band;
  TActionId Item;
} kPageBands[] = {{bnFile, TActionId::FilePanelMenu}, {bnView, TActionId::ViewPanelMenu},
                  {bnWork, TActionId::WorkPanelMenu}};

}  // namespace

void TMainForm::ShowDisplayInstead(int band, TShownDisplay display) {
  for (const auto& b : kPageBands)
    if (Action(b.Item)->isChecked()) ShowBand(b.Band, false);
  ShowBand(band, true);
  for (const TActionId m : kPageMenus) Action(m)->setVisible(false);
  TSavedScroll& s = pseudoText_.Scroll;
  s.SavedHorzPos = ViewScrollBox->HorzPosition();
  s.SavedVertPos = ViewScrollBox->VertPosition();
  s.SavedHorzRange = ViewScrollBox->HorzRange();
  s.SavedVertRange = ViewScrollBox->VertRange();
  ViewScrollBox->SetHorzPosition(0);
  ViewScrollBox->SetVertPosition(0);
  ViewScrollBox->SetHorzRange(0);
  ViewScrollBox->SetVertRange(0);
  pseudoText_.Display.Shown = display;
}

// The ranges come back before the positions, which a smaller range would clamp.
void TMainForm::ShowPageAgain(int band) {
  for (const auto& b : kPageBands)
    if (Action(b.Item)->isChecked()) ShowBand(b.Band, true);
  ShowBand(band, false);
  for (const TActionId m : kPageMenus) Action(m)->setVisible(true);
  const TSavedScroll& s = pseudoText_.Scroll;
  ViewScrollBox->SetHorzRange(s.SavedHorzRange);
  ViewScrollBox->SetVertRange(s.SavedVertRange);
  ViewScrollBox->SetHorzPosition(s.SavedHorzPos);
  ViewScrollBox->SetVertPosition(s.SavedVertPos);
  pseudoText_.Display.Shown = TShownDisplay::sdPage;
}

void TMainForm::ViewImageDblClick() {
  pseudoText_.Marking.DoubleClicked();
  HourOff();
  if (pseudoText_.Display.Shown != TShownDisplay::sdPage) return;
  // Without a page there is nothing to analyse.
  if (!Action(TActionId::TextImageMenu)->isEnabled()) return;
  if (!document_->TextMode()) TextImageMenuClick();

  const TAnalysis& analysis = document_->Analysis();
  const TAreaHit hit = analysis.GetAreaNumber(ViewImage->XScr2Bmp(pseudoText_.Marking.MouseX),
                                              ViewImage->YScr2Bmp(pseudoText_.Marking.MouseY));
  if (!hit.found) return;

  const TWaitCursor hour(*this);
  ViewImage->hide();
  ViewImage->setEnabled(false);
  TextViewImage->setEnabled(true);
  ShowDisplayInstead(bnText, TShownDisplay::sdPseudoText);
  Action(TActionId::TextEditMainMenu)->setVisible(true);

  try {
    ShowAreaDisplay(hit.index);
  } catch (...) {
    TextViewImageDblClick();  // the page view comes back as it was
    throw;
  }
}

// The client width the box has with the display in it: once the display is
// taller than the box, the vertical scroll bar takes its part of the width,
// and the display is laid out again for what is left, so that no letter
// goes under the bar.
void TMainForm::ShowAreaDisplay(int32_t index) {
  const TAnalysis& analysis = document_->Analysis();
  TPseudoTextDisplay display;
  {
    const TOverlayOff off(*this);  // clean pixels are copied
    const TBitmap& page = ViewImage->Bitmap();
    int32_t width = ViewScrollBox->ClientWidth();
    display = AreaPseudoTextDisplay(page, analysis, index, width);
    if (display.Kind != TPseudoTextKind::ptNatural) {
      ViewScrollBox->SetVertRange(display.VertRange);
      if (ViewScrollBox->ClientWidth() != width) {
        width = ViewScrollBox->ClientWidth();
        display = AreaPseudoTextDisplay(page, analysis, index, width);
      }
    }
  }
  ViewScrollBox->SetHorzRange(display.HorzRange);
  ViewScrollBox->SetVertRange(display.VertRange);
  const int w = display.Image.Width(), h = display.Image.Height();
  TextViewImage->Bitmap() = std::move(display.Image);
  ViewScrollBox->PlaceControl(TextViewImage, 0, 0, w, h);
  TextViewImage->Update();
  TextViewImage->show();
}

void TMainForm::TextViewImageDblClick() {
  if (pseudoText_.Display.Shown != TShownDisplay::sdPseudoText) return;
  TextViewImage->hide();
  TextViewImage->setEnabled(false);
  ViewImage->setEnabled(true);
  Action(TActionId::TextEditMainMenu)->setVisible(false);
  ShowPageAgain(bnText);
  ViewImage->show();
}

void TMainForm::CopyToFileMenuClick() {
  if (pseudoText_.Display.Shown != TShownDisplay::sdPseudoText) return;
  if (!FileSaveDialog->Execute(this)) return;
  const TWaitCursor hour(*this);
  const std::string name = QFile::encodeName(FileSaveDialog->FileName).toStdString();
  SaveBitmapBMP(TextViewImage->Bitmap(), name, document_->Params().DpiX, document_->Params().DpiY);
  CopyWritten(name);
}
