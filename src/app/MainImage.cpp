// Turning, mirroring, colour depth and printing.
#include "MainUnit.h"
#include "PagorinApplication.h"

void TMainForm::RotateLeftSpeedButtonClick() { NotAvailableYet(QStringLiteral("Поворот")); }
void TMainForm::RotateRightSpeedButtonClick() { NotAvailableYet(QStringLiteral("Поворот")); }
void TMainForm::Rotate180SpeedButtonClick() { NotAvailableYet(QStringLiteral("Поворот")); }
void TMainForm::FlipSpeedButtonClick() { NotAvailableYet(QStringLiteral("Отражение")); }
void TMainForm::BPPComboBoxChange() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::Bit1PerPixelMenuClick() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::Bit4PerPixelMenuClick() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::Bit8PerPixelMenuClick() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::Bit16PerPixelMenuClick() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::Bit24PerPixelMenuClick() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::Bit32PerPixelMenuClick() { NotAvailableYet(QStringLiteral("Изменение цветового разрешения")); }
void TMainForm::PrintMenuClick() { NotAvailableYet(QStringLiteral("Печать")); }
