// Qt's own dialogs speak Russian inside the program, under any locale: the
// open dialog and the buttons of the unsaved-changes question. With
// PAGORIN_SHOT_DIR set, each is also grabbed to a PNG there to be looked at.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "AppEnvironment.h"

namespace {

void Shot(QWidget& w, const char* name) {
  const QByteArray dir = qgetenv("PAGORIN_SHOT_DIR");
  if (dir.isEmpty()) return;
  QDir().mkpath(QString::fromLocal8Bit(dir));
  w.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(name));
}

QStringList ButtonTexts(const QWidget& w) {
  QStringList texts;
  for (const QAbstractButton* b : w.findChildren<QAbstractButton*>())
    if (b->isVisible()) texts << b->text().remove(QLatin1Char('&'));
  return texts;
}

}  // namespace

TEST(RussianDialogs, TheUnsavedChangesQuestionHasRussianButtons) {
  TestApp();
  for (const QLocale& locale : {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Russian)}) {
    const TLocaleScope scope(locale);
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Pagorin"),
                    QStringLiteral("Документ \"page.tif\" изменён. Сохранить изменения?"),
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.show();
    QApplication::processEvents();
    const QStringList texts = ButtonTexts(box);
    EXPECT_TRUE(texts.contains(QStringLiteral("Сохранить"))) << texts.join(',').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << texts.join(',').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Cancel"))) << texts.join(',').toStdString();
    EXPECT_FALSE(texts.contains(QStringLiteral("Save"))) << texts.join(',').toStdString();
    if (locale.language() == QLocale::Russian) Shot(box, "message-box.png");
    box.hide();
  }
}

TEST(RussianDialogs, TheOpenDialogIsRussian) {
  TestApp();
  const TLocaleScope scope{QLocale(QLocale::Russian)};
  QFileDialog dlg(nullptr, QString(), QDir::tempPath());
  dlg.setOption(QFileDialog::DontUseNativeDialog);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setFileMode(QFileDialog::ExistingFile);
  dlg.setNameFilter(QStringLiteral("All supported formats (*.BMP *.bmp *.TIF *.tif)"));
  dlg.resize(640, 420);
  dlg.show();
  QApplication::processEvents();
  const QStringList texts = ButtonTexts(dlg);
  EXPECT_TRUE(texts.contains(QStringLiteral("Открыть"))) << texts.join(',').toStdString();
  EXPECT_TRUE(texts.contains(QStringLiteral("Отмена"))) << texts.join(',').toStdString();
  QStringList labels;
  for (const QLabel* l : dlg.findChildren<QLabel*>()) labels << l->text();
  EXPECT_TRUE(labels.join(' ').contains(QStringLiteral("Имя файла"))) << labels.join('|').toStdString();
  Shot(dlg, "open-dialog.png");
  dlg.hide();
}
