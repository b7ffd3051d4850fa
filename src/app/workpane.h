// The progress window of the analysis run: three rows of counters and
// speeds, a caption that names the phase, and an "Ok" button that hides it
// once the run is done.
#pragma once

#include <QDialog>
#include <cstdint>

class QLineEdit;
class QPushButton;

class TWorkForm : public QDialog {
  Q_OBJECT
 public:
  explicit TWorkForm(QWidget* parent = nullptr);

  // Nonzero once the current run has finished.
  int32_t WorkDone = 0;

  void SetCaption(const QString& caption) { setWindowTitle(caption); }
  QString Caption() const { return windowTitle(); }
  // Every box back to "0".
  void ResetCounters();
  void SetColEntCount(uint32_t n);
  void SetColWorkCount(int32_t n);
  void SetAllRegCount(int32_t n);
  void SetRegCount(int32_t n);
  void SetAllAreaCount(int32_t n);
  void SetAreaCount(int32_t n);
  void SetColSpeed(double itemsPerSecond);
  void SetRegSpeed(double itemsPerSecond);
  void SetAreaSpeed(double itemsPerSecond);
  void EnableOk(bool on);

  void Button1Click();

  QLineEdit* ColEntCount = nullptr;
  QLineEdit* ColWorkCount = nullptr;
  QLineEdit* ColSpeed = nullptr;
  QLineEdit* AllRegCount = nullptr;
  QLineEdit* RegCount = nullptr;
  QLineEdit* RegSpeed = nullptr;
  QLineEdit* AllAreaCount = nullptr;
  QLineEdit* AreaCount = nullptr;
  QLineEdit* AreaSpeed = nullptr;
  QPushButton* Button1 = nullptr;

 protected:
  void reject() override {}  // Escape does not close it; only "Ok" does
};

// Items per second by the speed rule: (n * 100 + 100) / (hundredths + 1).
double SpeedRule(int64_t itemsBefore, int64_t elapsedHundredths);
