#include "workpane.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "options.h"

double SpeedRule(int64_t itemsBefore, int64_t elapsedHundredths) {
  return (double(itemsBefore) * 100.0 + 100.0) / (double(elapsedHundredths) + 1.0);
}

namespace {
QLineEdit* Box(QWidget* parent, const char* name) {
  auto* e = new QLineEdit(QStringLiteral("0"), parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setReadOnly(true);
  e->setFocusPolicy(Qt::NoFocus);
  QPalette pal = e->palette();
  pal.setColor(QPalette::Base, pal.color(QPalette::Button));
  e->setPalette(pal);
  e->setMinimumWidth(70);
  return e;
}
}  // namespace

TWorkForm::TWorkForm(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setObjectName(QStringLiteral("WorkForm"));
  setWindowTitle(QStringLiteral("Пожалуйста подождите, идет обработка..."));
  setFixedSize(505, 200);
  setModal(false);
  setFont(QFont(QStringLiteral("MS Sans Serif"), 8));

  auto* grid = new QGridLayout(this);
  struct Row {
    const char* first;
    QLineEdit** firstBox;
    const char* firstName;
    const char* second;
    QLineEdit** secondBox;
    const char* secondName;
    QLineEdit** speedBox;
    const char* speedName;
    const char* unit;
  };
  const Row rows[] = {
      {"Обработано цветов", &ColEntCount, "ColEntCount", "Загрублено цветов", &ColWorkCount, "ColWorkCount",
       &ColSpeed, "ColSpeed", "цв/с"},
      {"Обработано регионов", &AllRegCount, "AllRegCount", "Выделено регионов", &RegCount, "RegCount", &RegSpeed,
       "RegSpeed", "рег/с"},
      {"Обработано областей", &AllAreaCount, "AllAreaCount", "Выделено областей", &AreaCount, "AreaCount",
       &AreaSpeed, "AreaSpeed", "обл/с"},
  };
  // Each box sits under its label; the speed box has its unit beside it.
  int r = 0;
  for (const Row& row : rows) {
    grid->addWidget(new QLabel(QString::fromUtf8(row.first)), 2 * r, 0);
    *row.firstBox = Box(this, row.firstName);
    grid->addWidget(*row.firstBox, 2 * r + 1, 0);
    grid->addWidget(new QLabel(QString::fromUtf8(row.second)), 2 * r, 1);
    *row.secondBox = Box(this, row.secondName);
    grid->addWidget(*row.secondBox, 2 * r + 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Скорость ")), 2 * r, 2);
    *row.speedBox = Box(this, row.speedName);
    grid->addWidget(*row.speedBox, 2 * r + 1, 2);
    grid->addWidget(new QLabel(QString::fromUtf8(row.unit)), 2 * r + 1, 3);
    ++r;
  }
  grid->setVerticalSpacing(2);
  Button1 = new QPushButton(QStringLiteral("Ok"), this);
  Button1->setObjectName(QStringLiteral("Button1"));
  grid->addWidget(Button1, 2 * r, 0, 1, 4, Qt::AlignHCenter);
  connect(Button1, &QPushButton::clicked, this, &TWorkForm::Button1Click);
}

void TWorkForm::ResetCounters() {
  for (QLineEdit* e : {ColEntCount, ColWorkCount, ColSpeed, AllRegCount, RegCount, RegSpeed, AllAreaCount,
                       AreaCount, AreaSpeed})
    e->setText(QStringLiteral("0"));
}

void TWorkForm::SetColEntCount(uint32_t n) { ColEntCount->setText(QString::number(n)); }
void TWorkForm::SetColWorkCount(int32_t n) { ColWorkCount->setText(QString::number(n)); }
void TWorkForm::SetAllRegCount(int32_t n) { AllRegCount->setText(QString::number(n)); }
void TWorkForm::SetRegCount(int32_t n) { RegCount->setText(QString::number(n)); }
void TWorkForm::SetAllAreaCount(int32_t n) { AllAreaCount->setText(QString::number(n)); }
void TWorkForm::SetAreaCount(int32_t n) { AreaCount->setText(QString::number(n)); }
void TWorkForm::SetColSpeed(double v) { ColSpeed->setText(FormatGeneral(v)); }
void TWorkForm::SetRegSpeed(double v) { RegSpeed->setText(FormatGeneral(v)); }
void TWorkForm::SetAreaSpeed(double v) { AreaSpeed->setText(FormatGeneral(v)); }
void TWorkForm::EnableOk(bool on) { Button1->setEnabled(on); }

void TWorkForm::Button1Click() {
  if (WorkDone != 0) hide();
}
