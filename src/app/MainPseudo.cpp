// Pseudo-text mode, region marking and the keys image, area editing and
// comments.
#include "MainUnit.h"
#include "PagorinApplication.h"

void TMainForm::TextModeOn() { NotBuilt("TextModeOn"); }
void TMainForm::TextModeOff() { NotBuilt("TextModeOff"); }
void TMainForm::Highlight() { NotBuilt("Highlight"); }
void TMainForm::ShowRegionsMenuClick() { NotAvailableYet(QStringLiteral("Подсветка регионов")); }
void TMainForm::ShowAreasMenuClick() { NotAvailableYet(QStringLiteral("Подсветка областей")); }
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
