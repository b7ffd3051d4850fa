// Pagorin: start-up.
#include "MainUnit.h"
#include "PagorinApplication.h"

int main(int argc, char** argv) {
  TPagorinApplication app(argc, argv);
  try {
    TAppForms forms;
    CreateAppForms(forms, app.arguments().mid(1));
    forms.MainForm->show();
    app.exec();
  } catch (const std::exception& e) {
    ShowException(QString::fromUtf8(e.what()));
  }
  return 0;
}
