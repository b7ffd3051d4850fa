// Editing the page by areas from its popup menu: "Очистить область",
// "Удалить область" and "Сжать поля". The pixel and list work is the core's
// (pseudotext/AreaEdit.h); here the overlay comes off around it, the view
// mode is applied again after a change of size, and the document counts as
// changed through Save and Reload only: text mode, the lists and the marks
// of the remaining regions stay.
#include <QAction>
#include <cmath>

#include "MainUnit.h"
#include "analysis/Lists.h"
#include "pseudotext/Marking.h"
#include "view/Imagebox.h"

namespace {

// The cursor comes back even when a step fails.
struct THourglass {
  TMainForm& f;
  explicit THourglass(TMainForm& form) : f(form) { f.HourOn(); }
  ~THourglass() { f.HourOff(); }
};

}  // namespace

std::optional<int32_t> TMainForm::PopupArea() const {
  if (ViewImage->Bitmap().Empty()) return std::nullopt;
  const TAreaHit hit =
      GetAreaNumber(document_->Areas(), ViewImage->XScr2Bmp(popupPoint_.x()), ViewImage->YScr2Bmp(popupPoint_.y()));
  if (!hit.found) return std::nullopt;
  return hit.index;
}

void TMainForm::ApplyViewMode() {
  switch (view_.ViewMode) {
    case vmFitToScreen: FitToScreenSpeedButtonClick(); break;
    case vmRealSize: RealSizeSpeedButtonClick(); break;
    case vmFitToWidth: FitToWidthSpeedButtonClick(); break;
    case vmFitToHeight: FitToHeightSpeedButtonClick(); break;
    case vmCustomZoom: ApplyCustomZoom(int32_t(std::lround(view_.ZoomFactor * 100.0)), view_.WorkText); break;
    default: break;
  }
}

void TMainForm::EditAreas(const TAreaEditWork& work) {
  // The items belong to text mode; the lists are what the edit works on.
  if (!document_->TextMode()) return;
  const THourglass hour(*this);
  TAreaEditResult r;
  {
    // The overlay is drawn again for the edited lists as this scope ends.
    const TOverlayOff off(*this);
    {
      auto edit = ViewImage->EditPixels();
      r = work(*edit, document_->Regions(), document_->Areas());
    }
    if (r.resized) ApplyViewMode();
  }
  if (!r.changed) return;
  // Regions of one area are gathered again when the area is shown next.
  document_->Analysis().AreaRegionList.Clear();
  // Marked regions may have gone with the area.
  SetEnabled(kMarkingCommands, AnyMarked(document_->Regions()));
  document_->MarkModified();
  SetEnabled(kUnsavedCommands, true);
}

void TMainForm::ClearAreaPopupMenuClick() {
  const std::optional<int32_t> area = PopupArea();
  if (!area) return;
  EditAreas(
      [&](TBitmap& page, TRegionList& regions, TAreaList& areas) { return ClearArea(page, regions, areas, *area); });
}

void TMainForm::AreaDeletePopupMenuClick() {
  const std::optional<int32_t> area = PopupArea();
  if (!area) return;
  EditAreas(
      [&](TBitmap& page, TRegionList& regions, TAreaList& areas) { return DeleteArea(page, regions, areas, *area); });
}

// With every area deleted or cleared nothing bounds the margins: the page
// stays as it is.
void TMainForm::CompressPopupMenuClick() {
  if (document_->Areas().Count() == 0) return;
  EditAreas(
      [](TBitmap& page, TRegionList& regions, TAreaList& areas) { return CompressMargins(page, regions, areas); });
}
