// The pseudo-text display of an area: entered by a double click on the page
// or its popup item, left by its own double click or button; its text copied
// to a file. Not built yet: each command says so.
#include "MainUnit.h"

void TMainForm::ViewImageDblClick() { NotAvailableYet(QStringLiteral("Псевдотекст области")); }
void TMainForm::TextViewImageDblClick() { NotAvailableYet(QStringLiteral("Возврат из псевдотекста")); }
void TMainForm::CopyToFileMenuClick() { NotAvailableYet(QStringLiteral("Копирование псевдотекста в файл")); }
