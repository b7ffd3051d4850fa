// Pseudo-text mode, region marking and the keys image, area editing and
// comments.
#include <QAction>

#include "MainUnit.h"
#include "PagorinApplication.h"
#include "pseudotext/Overlay.h"
#include "view/Imagebox.h"

namespace {

void SetEnabled(TMainForm& f, std::initializer_list<const char*> names, bool enabled) {
  for (const char* n : names) f.Action(n)->setEnabled(enabled);
}

// A check item counts for the overlay only while it is both checked and enabled.
bool Active(const TMainForm& f, const char* name) {
  const QAction* a = f.Action(name);
  return a->isChecked() && a->isEnabled();
}

}  // namespace

void TMainForm::TextModeOn() {
  Action("TextImageMenu")->setChecked(true);
  SetEnabled(*this, {"ShowRegionsMenu", "ShowAreasMenu"}, true);
  Action("ShowRegionsMenu")->setChecked(ShowRegionsWanted);
  Action("ShowAreasMenu")->setChecked(ShowAreasWanted);
  SetEnabled(*this, {"AreaDeletePopupMenu", "ClearAreaPopupMenu", "CompressPopupMenu"}, true);
  Highlight();
}

void TMainForm::TextModeOff() {
  Action("TextImageMenu")->setChecked(false);
  SetEnabled(*this,
             {"ShowRegionsMenu", "ShowAreasMenu", "AreaDeletePopupMenu", "ClearAreaPopupMenu", "CompressPopupMenu",
              "ViewCopyToFileMenu", "ViewCopyToKeysMenu", "ViewDeleteMarkedMenu", "ViewDeselectMenu",
              "ViewInvertSelectMenu"},
             false);
  RegionList.Clear();
  AreaList.Clear();
}

void TMainForm::Highlight() {
  const THighlightFlags flags{Active(*this, "ShowRegionsMenu"), Active(*this, "ShowAreasMenu")};
  ::Highlight(*ViewImage->GetFBitmap(), RegionList, AreaList, flags);
  ViewImage->Update();
}

void TMainForm::ShowRegionsMenuClick() {
  ShowRegionsWanted = !ShowRegionsWanted;
  Action("ShowRegionsMenu")->setChecked(ShowRegionsWanted);
  if (!Action("TextImageMenu")->isChecked()) return;
  ShowRegionsRectangle(*ViewImage->GetFBitmap(), RegionList);
  ViewImage->Update();
}

void TMainForm::ShowAreasMenuClick() {
  ShowAreasWanted = !ShowAreasWanted;
  Action("ShowAreasMenu")->setChecked(ShowAreasWanted);
  if (!Action("TextImageMenu")->isChecked()) return;
  ShowAreasRectangle(*ViewImage->GetFBitmap(), AreaList);
  ViewImage->Update();
}
void TMainForm::ViewImageDblClick() { NotAvailableYet(QStringLiteral("Псевдотекст области")); }
void TMainForm::TextViewImageDblClick() { NotAvailableYet(QStringLiteral("Возврат из псевдотекста")); }
// Marking with the mouse is not built yet; presses, moves and releases on
// the page only scroll it (the view does that itself).
void TMainForm::ViewImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMainForm::ViewImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TMainForm::ViewImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMainForm::CopyToFileMenuClick() { NotAvailableYet(QStringLiteral("Копирование псевдотекста в файл")); }
void TMainForm::ViewCopyToFileMenuClick() { NotAvailableYet(QStringLiteral("Копирование отмеченного в файл")); }
void TMainForm::ViewCopyToKeysMenuClick() { NotAvailableYet(QStringLiteral("Копирование в ключи")); }
void TMainForm::ViewDeleteMarkedMenuClick() { NotAvailableYet(QStringLiteral("Удаление отмеченного")); }
void TMainForm::ViewInvertSelectMenuClick() { NotAvailableYet(QStringLiteral("Обращение отметки")); }
void TMainForm::ViewDeselectMenuClick() { NotAvailableYet(QStringLiteral("Снятие отметки")); }
void TMainForm::ViewShowKeysMenuClick() { NotAvailableYet(QStringLiteral("Просмотр ключей")); }
void TMainForm::SpeedButton1Click() { NotAvailableYet(QStringLiteral("Возврат из просмотра ключей")); }
void TMainForm::AreaDeletePopupMenuClick() { NotAvailableYet(QStringLiteral("Удаление области")); }
void TMainForm::ClearAreaPopupMenuClick() { NotAvailableYet(QStringLiteral("Очистка области")); }
void TMainForm::CompressPopupMenuClick() { NotAvailableYet(QStringLiteral("Сжатие полей")); }
void TMainForm::InsertCommentPopUpMenuClick() { NotAvailableYet(QStringLiteral("Ввод комментария")); }
void TMainForm::CommentAbortSpeedButtonClick() { NotAvailableYet(QStringLiteral("Ввод комментария")); }
void TMainForm::CommentReturnSpeedButtonClick() { NotAvailableYet(QStringLiteral("Ввод комментария")); }
void TMainForm::SelectFontSpeedButtonClick() { NotAvailableYet(QStringLiteral("Выбор шрифта комментария")); }

// Keys act only while a comment is being typed.
void TMainForm::FormKeyDown(int, Qt::KeyboardModifiers) {
  if (!CommentTyping) return;
  NotBuilt("Comment typing");
}

void TMainForm::FormKeyPress(QChar) {
  if (!CommentTyping) return;
  NotBuilt("Comment typing");
}
