#include "options.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <stdexcept>

#include "PagorinApplication.h"
#include "analysis/AnalysisProgress.h"
#include "PlatformServices.h"

QString FormatGeneral(double v) {
  // The core's general format (no thousands separators, so the edits read
  // back what they show) with this locale's decimal point.
  return QString::fromStdString(FloatToStrGeneral(v, QLocale().decimalPoint().toStdString()));
}

double ParseLocaleFloat(const QString& text) {
  QLocale loc;
  loc.setNumberOptions(QLocale::RejectGroupSeparator);
  bool ok = false;
  const double v = loc.toDouble(text.trimmed(), &ok);
  if (!ok) throw std::runtime_error(("'" + text + "' is not a valid floating point value").toStdString());
  return v;
}

namespace {
QLineEdit* AddEdit(QFormLayout* form, const char* name, const QString& label) {
  auto* edit = new QLineEdit;
  edit->setObjectName(QString::fromLatin1(name));
  auto* lab = new QLabel(label);
  lab->setWordWrap(true);
  lab->setBuddy(edit);
  form->addRow(lab, edit);
  return edit;
}
}  // namespace

TPagesDlg::TPagesDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("PagesDlg"));
  setProperty("helpContext", 23);
  setWindowTitle(QStringLiteral("Опции режима \"псевдотекст\""));
  setFixedSize(436, 300);
  setModal(false);

  PageControl = new QTabWidget(this);
  PageControl->setObjectName(QStringLiteral("PageControl1"));
  PageControl->setGeometry(8, 8, 420, 244);

  auto* analysis = new QWidget;
  analysis->setObjectName(QStringLiteral("TabSheet1"));
  auto* form1 = new QFormLayout(analysis);
  SpYEdit = AddEdit(form1, "SpYEdit", QStringLiteral("Вертикальный пробел между областями (симв.)"));
  SpGYEdit = AddEdit(form1, "SpGYEdit", QStringLiteral("Вертикальный пробел между разделами (симв.)"));
  SpXEdit = AddEdit(form1, "SpXEdit", QStringLiteral("Горизонтальный пробел между колонками (симв.)"));
  SpCharEdit = AddEdit(form1, "SpCharEdit", QStringLiteral("Дисперсия высоты буквы в строке"));
  PageControl->addTab(analysis, QStringLiteral("Анализ"));

  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("TabSheet2"));
  auto* form2 = new QFormLayout(view);
  SpVEdit = AddEdit(form2, "SpVEdit", QStringLiteral("Межстрочный интервал вывода \"псевдотекста\""));
  FontSizeEdit = AddEdit(form2, "FontSizeEdit", QStringLiteral("Размер шрифта \"псевдотекста\" в пикселах"));
  PageControl->addTab(view, QStringLiteral("Просмотр"));

  auto* preparation = new QWidget;
  preparation->setObjectName(QStringLiteral("TabSheet3"));
  auto* column = new QVBoxLayout(preparation);
  DeskewCheckBox = new QCheckBox(QStringLiteral("Выравнивать наклон перед анализом"));
  DeskewCheckBox->setObjectName(QStringLiteral("DeskewCheckBox"));
  RemoveBorderCheckBox = new QCheckBox(QStringLiteral("Убирать чёрные поля перед анализом"));
  RemoveBorderCheckBox->setObjectName(QStringLiteral("RemoveBorderCheckBox"));
  column->addWidget(DeskewCheckBox);
  column->addWidget(RemoveBorderCheckBox);
  column->addStretch(1);
  PageControl->addTab(preparation, QStringLiteral("Подготовка"));

  OKBtn = new QPushButton(QStringLiteral("OK"), this);
  OKBtn->setObjectName(QStringLiteral("OKBtn"));
  OKBtn->setDefault(true);
  OKBtn->setGeometry(268, 264, 75, 25);
  CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
  CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
  CancelBtn->setGeometry(352, 264, 75, 25);
  connect(OKBtn, &QPushButton::clicked, this, [this] { RunGuarded([this] { OKBtnClick(); }); });
  connect(CancelBtn, &QPushButton::clicked, this, &TPagesDlg::CancelBtnClick);
}

bool TPagesDlg::event(QEvent* e) {
  if (e->type() == QEvent::WindowActivate) FormActivate();
  return QDialog::event(e);
}

// The dialog's help context.
void TPagesDlg::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_F1) {
    Platform().ShowHelp(QCoreApplication::applicationDirPath() + QStringLiteral("/Pagorin.hlp"), 23);
    return;
  }
  QDialog::keyPressEvent(e);
}

void TPagesDlg::FormActivate() {
  auto fill = [](QLineEdit* e, const double* v) {
    if (v) e->setText(FormatGeneral(*v));
  };
  fill(SpYEdit, refs_.SpY);
  fill(SpGYEdit, refs_.SpGY);
  fill(SpXEdit, refs_.SpX);
  fill(SpCharEdit, refs_.SpChar);
  fill(SpVEdit, refs_.SpV);
  fill(FontSizeEdit, refs_.FontSize);
  auto tick = [](QCheckBox* box, const bool* v) {
    if (v) box->setChecked(*v);
  };
  tick(DeskewCheckBox, refs_.DeskewFirst);
  tick(RemoveBorderCheckBox, refs_.RemoveBorderFirst);
}

void TPagesDlg::OKBtnClick() {
  // In this order; a text that fails stops here with the earlier ones taken.
  const std::pair<QLineEdit*, double*> order[] = {{SpYEdit, refs_.SpY},     {SpGYEdit, refs_.SpGY},
                                                  {SpCharEdit, refs_.SpChar}, {SpXEdit, refs_.SpX},
                                                  {SpVEdit, refs_.SpV},     {FontSizeEdit, refs_.FontSize}};
  for (const auto& [edit, target] : order) {
    const double v = ParseLocaleFloat(edit->text());
    if (target && v > 0) *target = v;
  }
  // The check boxes once every text was read.
  if (refs_.DeskewFirst) *refs_.DeskewFirst = DeskewCheckBox->isChecked();
  if (refs_.RemoveBorderFirst) *refs_.RemoveBorderFirst = RemoveBorderCheckBox->isChecked();
  hide();
}

void TPagesDlg::CancelBtnClick() { hide(); }
