// The About box: shown modelessly, hidden again by its OK button.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
  Q_OBJECT
 public:
  explicit TAboutBox(QWidget* parent = nullptr);

  QLabel* ProductName = nullptr;
  QLabel* Version = nullptr;
  QLabel* Edition = nullptr;
  QLabel* Notice = nullptr;
  QLabel* ProgramIcon = nullptr;
  QPushButton* OKButton = nullptr;
};
