// Marking regions with the mouse and the commands on the marked regions,
// the keys image among them. Not built yet: presses, moves and releases on
// the page only scroll it (the view does that itself), and each command
// says it is not available.
#include "MainUnit.h"

void TMainForm::ViewImageMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMainForm::ViewImageMouseMove(Qt::MouseButtons, Qt::KeyboardModifiers, int, int) {}
void TMainForm::ViewImageMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {}
void TMainForm::ViewCopyToFileMenuClick() { NotAvailableYet(QStringLiteral("Копирование отмеченного в файл")); }
void TMainForm::ViewCopyToKeysMenuClick() { NotAvailableYet(QStringLiteral("Копирование в ключи")); }
void TMainForm::ViewDeleteMarkedMenuClick() { NotAvailableYet(QStringLiteral("Удаление отмеченного")); }
void TMainForm::ViewInvertSelectMenuClick() { NotAvailableYet(QStringLiteral("Обращение отметки")); }
void TMainForm::ViewDeselectMenuClick() { NotAvailableYet(QStringLiteral("Снятие отметки")); }
void TMainForm::ViewShowKeysMenuClick() { NotAvailableYet(QStringLiteral("Просмотр ключей")); }
void TMainForm::SpeedButton1Click() { NotAvailableYet(QStringLiteral("Возврат из просмотра ключей")); }
