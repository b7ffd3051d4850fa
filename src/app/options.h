// The options dialog of pseudo-text mode: two pages of number edits bound
// to the six options the main window keeps, and a page of check boxes for
// the cleaning before the analysis.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QKeyEvent;
class QTabWidget;

// Where the six options live; the main window fills it.
struct TOptionRefs {
  double* SpY = nullptr;
  double* SpGY = nullptr;
  double* SpX = nullptr;
  double* SpChar = nullptr;
  double* SpV = nullptr;
  double* FontSize = nullptr;
  // The page "Подготовка": cleaning before the analysis run.
  bool* DeskewFirst = nullptr;
  bool* RemoveBorderFirst = nullptr;
};

// The locale's general number format (as the edits and the speeds show numbers).
QString FormatGeneral(double v);
// Text to number with the locale's decimal separator; throws the conversion
// error "'<text>' is not a valid floating point value".
double ParseLocaleFloat(const QString& text);

class TPagesDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TPagesDlg(QWidget* parent = nullptr);

  void Bind(const TOptionRefs& refs) { refs_ = refs; }
  const TOptionRefs& Bound() const { return refs_; }

  // Fills every edit with its option's current value.
  void FormActivate();
  void OKBtnClick();
  void CancelBtnClick();

  QTabWidget* PageControl = nullptr;
  QLineEdit* SpYEdit = nullptr;
  QLineEdit* SpGYEdit = nullptr;
  QLineEdit* SpXEdit = nullptr;
  QLineEdit* SpCharEdit = nullptr;
  QLineEdit* SpVEdit = nullptr;
  QLineEdit* FontSizeEdit = nullptr;
  QCheckBox* DeskewCheckBox = nullptr;
  QCheckBox* RemoveBorderCheckBox = nullptr;
  QPushButton* OKBtn = nullptr;
  QPushButton* CancelBtn = nullptr;

 protected:
  bool event(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  TOptionRefs refs_;
};
