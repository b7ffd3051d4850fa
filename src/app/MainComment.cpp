// Comments typed onto the page: entering and leaving comment mode, the
// font, the keys typed. Not built yet: each command says so.
#include "MainUnit.h"

void TMainForm::InsertCommentPopUpMenuClick() { NotAvailableYet(QStringLiteral("Ввод комментария")); }
void TMainForm::CommentAbortSpeedButtonClick() { NotAvailableYet(QStringLiteral("Ввод комментария")); }
void TMainForm::CommentReturnSpeedButtonClick() { NotAvailableYet(QStringLiteral("Ввод комментария")); }
void TMainForm::SelectFontSpeedButtonClick() { NotAvailableYet(QStringLiteral("Выбор шрифта комментария")); }

// Keys act only while a comment is being typed, which no command starts yet.
void TMainForm::FormKeyDown(int, Qt::KeyboardModifiers) {}
void TMainForm::FormKeyPress(QChar) {}
