// Open, reload and save, and the two state changes every edit reports.
#include "MainUnit.h"
#include "PagorinApplication.h"

void TMainForm::OpenFileSpeedButtonClick() { NotAvailableYet(QStringLiteral("Открытие документов")); }

void TMainForm::ReloadFileMenuClick() { NotAvailableYet(QStringLiteral("Перезагрузка документа")); }

void TMainForm::SaveFileSpeedButtonClick() { NotAvailableYet(QStringLiteral("Сохранение документа")); }

void TMainForm::SaveFileAsMenuClick() { NotAvailableYet(QStringLiteral("Сохранение документа")); }

void TMainForm::ImageModifyed() { NotBuilt("ImageModifyed"); }

void TMainForm::ImageSaved() { NotBuilt("ImageSaved"); }
