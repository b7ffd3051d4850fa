#include "PagorinApplication.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QTranslator>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>

#include "DeferredIcon.h"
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
  // Every tool bar asks for its extension button's icon when it is made; the
  // bands never overflow at start, so the icon is read when first drawn.
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const override {
    if (icon != SP_ToolBarHorizontalExtensionButton && icon != SP_ToolBarVerticalExtensionButton)
      return QProxyStyle::standardIcon(icon, option, widget);
    QStyleOption o;
    o.direction = option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    return DeferredIcon([base = QPointer<QStyle>(baseStyle()), icon, o] {
      return base ? base->standardIcon(icon, &o, nullptr) : QIcon();
    });
  }
};
}  // namespace

bool LoadQtRussian(QCoreApplication& app) {
  auto* translator = new QTranslator(&app);
  if (translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator))
    return true;
  delete translator;
  return false;
}

TPagorinApplication::TPagorinApplication(int& argc, char** argv) : QApplication(argc, argv) {
  InitResources();
  // The program speaks Russian whatever the locale, and so do Qt's own
  // dialogs and buttons (the translations come with qt6-translations-l10n).
  qtRussian_ = LoadQtRussian(*this);
  if (!qtRussian_) qWarning("Pagorin: Qt's Russian translations (qtbase_ru.qm) are not installed");
  setStyle(new TPagorinStyle(style()->name()));
  setApplicationName(QStringLiteral("Pagorin"));
  setApplicationVersion(QStringLiteral(PAGORIN_VERSION));
}

bool TPagorinApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

TAppForms::~TAppForms() { delete MainForm; }

void CreateAppForms(TAppForms& forms, const QStringList& arguments) {
  // The screen resolution is what readers assume when a file gives none.
  if (const QScreen* s = QGuiApplication::primaryScreen()) {
    gSystemDPIX = int32_t(s->logicalDotsPerInchX() + 0.5);
    gSystemDPIY = int32_t(s->logicalDotsPerInchY() + 0.5);
  }
  forms.MainForm = new TMainForm(arguments);
  // The main window makes the others when they are first used.
  forms.MainForm->SetSecondaryForms(forms.AboutBox, forms.PagesDlg, forms.WorkForm);
}
