// "Выровнять наклон" and "Убрать чёрные поля", and the same cleaning before
// the analysis run when the options ask for it.
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QProgressBar>
#include <QStringList>
#include <algorithm>

#include "MainUnit.h"
#include "PagorinApplication.h"
#include "PlatformServices.h"
#include "view/Imagebox.h"

namespace {

const char kNoAngleMessage[] =
    "Наклон строк не определён: на странице слишком мало текста. Страница не изменена.";
const char kNoBorderMessage[] = "Чёрные поля по краям страницы не найдены. Страница не изменена.";

// The cursor comes back even when a step fails.
class TWaitCursor {
 public:
  explicit TWaitCursor(TMainForm& form) : form_(form) { form_.HourOn(); }
  ~TWaitCursor() { form_.HourOff(); }
  TWaitCursor(const TWaitCursor&) = delete;
  TWaitCursor& operator=(const TWaitCursor&) = delete;

 private:
  TMainForm& form_;
};

QString Degrees(double angle) { return QLocale().toString(angle, 'f', 2) + QChar(0x00B0); }

// What the status bar says about a cleaning: short enough for its panel,
// the depth along each edge in the panel's tip.
struct TCleanupStatus {
  QString text;
  QString tip;
};

TCleanupStatus CleanupStatus(const TPageCleanup& what, const TCleanupReport& r) {
  QStringList text, tip;
  if (what.removeBorder) {
    const auto& d = r.border.depth;
    if (r.border.Found()) {
      text << QStringLiteral("Чёрные поля убраны (до %1 пикс.)").arg(*std::max_element(d.begin(), d.end()));
      tip << QStringLiteral("Чёрные поля убраны: слева %1, сверху %2, справа %3, снизу %4 пикс.")
                 .arg(d[0])
                 .arg(d[1])
                 .arg(d[2])
                 .arg(d[3]);
    } else {
      text << QStringLiteral("Чёрных полей нет");
      tip << text.back();
    }
  }
  if (what.deskew) {
    if (r.rotated) text << QStringLiteral("Наклон выровнен: %1").arg(Degrees(r.skew.angle));
    else if (r.skew.reliable) text << QStringLiteral("Наклон %1: поворот не нужен").arg(Degrees(r.skew.angle));
    else text << QStringLiteral("Наклон не определён");
    tip << text.back();
  }
  return {text.join(QStringLiteral("; ")), tip.join(QStringLiteral("; "))};
}

}  // namespace

// The page is cleaned on a copy, so the document's page is edited (and the
// edit recorded) only when a pixel changes.
TCleanupReport TMainForm::CleanDocumentPage(const TPageCleanup& what) {
  const TOverlayOff off(*this);
  TBitmap page = ViewImage->Bitmap();
  TProgressRec progress;
  progress.fOnProgress = [this](void*, int per) {
    MainProgressBar->setValue(std::clamp(per, 0, 100));
    MainProgressBar->repaint();
  };
  MainProgressBar->setValue(0);
  const TCleanupReport report = CleanPage(page, what, progress);
  MainProgressBar->setValue(0);
  if (report.Changed()) {
    {
      auto edit = ViewImage->EditPixels();
      edit->Swap(page);
    }
    ImageModifyed();
    if (report.rotated) RightPanelResize();
  }
  const TCleanupStatus status = CleanupStatus(what, report);
  ShowStatusReport(status.text, status.tip);
  return report;
}

void TMainForm::DeskewMenuClick() {
  TCleanupReport report;
  {
    const TWaitCursor wait(*this);
    report = CleanDocumentPage({.removeBorder = false, .deskew = true});
  }
  if (!report.skew.reliable)
    Platform().MessageBox(this, QMessageBox::Information, QStringLiteral("Pagorin"),
                          QString::fromUtf8(kNoAngleMessage), QMessageBox::Ok);
}

void TMainForm::RemoveBorderMenuClick() {
  TCleanupReport report;
  {
    const TWaitCursor wait(*this);
    report = CleanDocumentPage({.removeBorder = true, .deskew = false});
  }
  if (!report.border.Found())
    Platform().MessageBox(this, QMessageBox::Information, QStringLiteral("Pagorin"),
                          QString::fromUtf8(kNoBorderMessage), QMessageBox::Ok);
}

// No message here: the run goes on with the page as it is, and the status
// bar says what was found.
void TMainForm::CleanBeforeAnalysis() {
  const TPageCleanup what = CleanupBeforeAnalysis(document_->Options());
  if (what.Any()) CleanDocumentPage(what);
}
