// View modes and zoom.
#include "MainUnit.h"
#include "PagorinApplication.h"

void TMainForm::FitToScreenSpeedButtonClick() { NotAvailableYet(QStringLiteral("Режим «Весь документ»")); }
void TMainForm::FitToWidthSpeedButtonClick() { NotAvailableYet(QStringLiteral("Режим «по ширине окна»")); }
void TMainForm::FitToHeightSpeedButtonClick() { NotAvailableYet(QStringLiteral("Режим «по высоте окна»")); }
void TMainForm::RealSizeSpeedButtonClick() { NotAvailableYet(QStringLiteral("Режим «Масштаб 1:1»")); }
void TMainForm::ZoomInSpeedButtonClick() { NotAvailableYet(QStringLiteral("Приближение")); }
void TMainForm::ZoomOutSpeedButtonClick() { NotAvailableYet(QStringLiteral("Отдаление")); }
void TMainForm::ZoomComboBoxChange() { NotAvailableYet(QStringLiteral("Выбор масштаба")); }
// Keys in the zoom box only matter once the zoom commands exist.
void TMainForm::ZoomComboBoxKeyDown(int) {}
void TMainForm::Percent800MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 800%")); }
void TMainForm::Percent400MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 400%")); }
void TMainForm::Percent200MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 200%")); }
void TMainForm::Percent100MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 100%")); }
void TMainForm::Percent75MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 75%")); }
void TMainForm::Percent50MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 50%")); }
void TMainForm::Percent25MenuClick() { NotAvailableYet(QStringLiteral("Масштаб 25%")); }
void TMainForm::ShowZoom() { NotBuilt("ShowZoom"); }
// Resizing the view area re-applies the view mode once the modes are built;
// until then a resize leaves the zoom alone.
void TMainForm::RightPanelResize() {}
