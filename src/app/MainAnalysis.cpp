// Image preparation and the analysis run.
#include "MainUnit.h"
#include "PagorinApplication.h"

void TMainForm::FilterSpeedButtonClick() { NotAvailableYet(QStringLiteral("Фильтрация помех")); }
void TMainForm::MonocolorMenuClick() { NotAvailableYet(QStringLiteral("Удаление цветов")); }
void TMainForm::TextImageMenuClick() { NotAvailableYet(QStringLiteral("Режим «псевдотекст»")); }
