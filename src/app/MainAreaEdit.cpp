// Editing an area from the page's popup menu: deleting it, clearing it,
// compressing its margins. Not built yet: each command says so.
#include "MainUnit.h"

void TMainForm::AreaDeletePopupMenuClick() { NotAvailableYet(QStringLiteral("Удаление области")); }
void TMainForm::ClearAreaPopupMenuClick() { NotAvailableYet(QStringLiteral("Очистка области")); }
void TMainForm::CompressPopupMenuClick() { NotAvailableYet(QStringLiteral("Сжатие полей")); }
