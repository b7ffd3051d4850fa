#include "PagorinApplication.h"

#include <QMessageBox>
#include <QProxyStyle>
#include <QScreen>
#include <QStyle>

#include "MainUnit.h"
#include "PlatformServices.h"
#include "about.h"
#include "imageio/IOParams.h"
#include "options.h"
#include "workpane.h"

void ShowException(const QString& message) {
  Platform().MessageBox(QApplication::activeWindow(), QMessageBox::Critical, QStringLiteral("Pagorin"), message,
                        QMessageBox::Ok);
}

void RunGuarded(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()));
  } catch (...) {
    ShowException(QStringLiteral("Unknown error"));
  }
}


// Resources of a static library are registered by hand.
static void InitResources() { Q_INIT_RESOURCE(pagorin); }

namespace {
// Disabled menu items can be highlighted, so F1 gives their help topic too.
class TPagorinStyle : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* ret) const override {
    if (hint == SH_Menu_AllowActiveAndDisabled) return 1;
    return QProxyStyle::styleHint(hint, option, widget, ret);
  }
};
}  // namespace

TPagorinApplication::TPagorinApplication(int& argc, char** argv) : QApplication(argc, argv) {
  InitResources();
  setStyle(new TPagorinStyle(style()->name()));
  setApplicationName(QStringLiteral("Pagorin"));
  setApplicationVersion(QStringLiteral(PAGORIN_VERSION));
}

bool TPagorinApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

TAppForms::~TAppForms() {
  delete WorkForm;
  delete PagesDlg;
  delete AboutBox;
  delete MainForm;
}

void CreateAppForms(TAppForms& forms, const QStringList& arguments) {
  // The screen resolution is what readers assume when a file gives none.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    gSystemDPIX = int32_t(s->logicalDotsPerInchX() + 0.5);
    gSystemDPIY = int32_t(s->logicalDotsPerInchY() + 0.5);
  }
  forms.MainForm = new TMainForm(arguments);
  forms.AboutBox = new TAboutBox(forms.MainForm);
  forms.PagesDlg = new TPagesDlg(forms.MainForm);
  forms.WorkForm = new TWorkForm(forms.MainForm);
  forms.MainForm->SetSecondaryForms(forms.AboutBox, forms.PagesDlg, forms.WorkForm);
}
