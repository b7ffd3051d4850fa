// Image preparation and the analysis run.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>

#include "Dialogs.h"
#include "MainUnit.h"
#include "PagorinApplication.h"
#include "options.h"
#include "view/Imagebox.h"
#include "workpane.h"

namespace {

// The progress window as the analysis sees it. The run reports at every
// scan step; the boxes are written and window messages let through at most
// every few hundredths, which is all a screen can show, and always at the
// phase changes and at the end.
class TWorkFormProgress : public TAnalysisProgress {
 public:
  explicit TWorkFormProgress(TWorkForm& form) : form_(form) { timer_.start(); }

  void ShowWindow() override {
    form_.show();
    form_.raise();
  }
  void SetCaption(const std::string& text) override {
    Flush();
    form_.SetCaption(QString::fromStdString(text));
  }
  void SetCount(TWorkBox box, int64_t value) override { Set(box, QString::number(value)); }
  void SetSpeed(TWorkBox box, double value) override { Set(box, FormatGeneral(value)); }
  void ResetBox(TWorkBox box) override { Set(box, QStringLiteral("0")); }
  void SetWorkDone(bool done) override {
    Flush();
    form_.WorkDone = done ? 1 : 0;
    form_.EnableOk(done);
  }
  void ProcessMessages() override {
    if (timer_.elapsed() < 40) return;
    Pump();
  }
  // Writes what changed and lets pending messages through now.
  void Pump() {
    Flush();
    QCoreApplication::processEvents();
    timer_.restart();
  }

 private:
  QLineEdit* Box(TWorkBox box) const {
    switch (box) {
      case TWorkBox::ColEntCount: return form_.ColEntCount;
      case TWorkBox::ColWorkCount: return form_.ColWorkCount;
      case TWorkBox::ColSpeed: return form_.ColSpeed;
      case TWorkBox::AllRegCount: return form_.AllRegCount;
      case TWorkBox::RegCount: return form_.RegCount;
      case TWorkBox::RegSpeed: return form_.RegSpeed;
      case TWorkBox::AllAreaCount: return form_.AllAreaCount;
      case TWorkBox::AreaCount: return form_.AreaCount;
      case TWorkBox::AreaSpeed: return form_.AreaSpeed;
    }
    return nullptr;
  }
  void Set(TWorkBox box, const QString& text) {
    pending_[int(box)] = text;
    dirty_[int(box)] = true;
  }
  void Flush() {
    for (int i = 0; i < kWorkBoxCount; ++i)
      if (dirty_[i]) {
        Box(TWorkBox(i))->setText(pending_[i]);
        dirty_[i] = false;
      }
  }

  TWorkForm& form_;
  QElapsedTimer timer_;
  QString pending_[kWorkBoxCount];
  bool dirty_[kWorkBoxCount] = {};
};

// While a run lets window messages through, the user's input is dropped:
// no click, key or shortcut can start another command on the lists and the
// page being worked on, and the main window does not close.
class TRunInputGuard : public QObject {
 public:
  explicit TRunInputGuard(QWidget* mainWindow) : main_(mainWindow) { qApp->installEventFilter(this); }
  ~TRunInputGuard() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Wheel:
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
      case QEvent::Shortcut:
      case QEvent::ShortcutOverride:
      case QEvent::ContextMenu:
      case QEvent::Drop:
      case QEvent::TouchBegin:
        return true;
      case QEvent::Close:
        if (watched == main_) {
          e->ignore();
          return true;
        }
        return false;
      default:
        return false;
    }
  }

 private:
  QWidget* main_;
};

// The page's pixels as they were; put back by Restore, or when a step fails.
class TPageSnapshot {
 public:
  explicit TPageSnapshot(TImageBox& view) : view_(view), before_(view.Bitmap()) {}
  ~TPageSnapshot() { Restore(); }
  void Restore() {
    if (done_) return;
    done_ = true;
    auto edit = view_.EditPixels();
    edit->Swap(before_);
  }

 private:
  TImageBox& view_;
  TBitmap before_;
  bool done_ = false;
};

// The cursor comes back even when a step fails.
struct THourglass {
  TMainForm& f;
  explicit THourglass(TMainForm& form) : f(form) { f.HourOn(); }
  ~THourglass() { f.HourOff(); }
};

}  // namespace

// A command that changes the pixels through the engine: the overlay comes
// off first, and the document counts as changed afterwards.
template <class Work>
void TMainForm::ChangePixels(Work work) {
  TAnalysis& analysis = document_->Analysis();
  if (analysis.Busy()) return;
  const THourglass hour(*this);
  const TOverlayOff off(*this);
  {
    auto edit = ViewImage->EditPixels();
    analysis.PreparePixelAccess(*edit);
    work(analysis);
  }
  ImageModifyed();
}

void TMainForm::FilterSpeedButtonClick() {
  ChangePixels([](TAnalysis& a) { a.ImageFilter(); });
}

void TMainForm::MonocolorMenuClick() {
  ChangePixels([](TAnalysis& a) { a.RemoveColors(); });
}

void TMainForm::TextImageMenuClick() {
  TAnalysis& analysis = document_->Analysis();
  if (analysis.Busy()) return;
  const TAnalysis::TBusyScope busy(analysis);
  const TRunInputGuard guard(this);
  const THourglass hour(*this);
  // With the preparation options on, the run and the document hold the
  // cleaned page, so the lists describe what is shown.
  CleanBeforeAnalysis();
  const TClockReading runStart = ClockReading();
  TWorkFormProgress progress(*WorkForm);
  {
    const TOverlayOff off(*this);

    // The colour phase may merge colours in the pixels. The page comes back
    // as it was before the run, not as its file holds it: re-reading the
    // file would drop a turn or a filter not saved yet (and, after Save As,
    // show another file) under lists found on the changed page.
    TPageSnapshot snapshot(*ViewImage);

    // The engine, reporting to the progress window.
    struct TDetach {
      TAnalysis& a;
      ~TDetach() { a.SetProgress(nullptr); }
    } detach{analysis};
    analysis.SetProgress(&progress);
    analysis.Run(*ViewImage->GetFBitmap());
    progress.Pump();
    // The new lists have no marks.
    SetEnabled(kMarkingCommands, false);

    // The lists go beside the document only when it has no unsaved changes;
    // otherwise the next save writes them.
    if (!document_->HasUnsavedChanges()) document_->SaveLists();

    MainProgressBar->setValue(0);
    snapshot.Restore();

    // The overlay of the new lists is drawn as the scope ends.
    if (document_->Areas().Count() > 0) EnterTextMode();
  }

  const double seconds = double(ElapsedHundredths(runStart, ClockReading())) * 0.01;
  WorkForm->SetCaption(QString::fromStdString(WorkCaptionTime(seconds, QLocale().decimalPoint().toStdString())));
  progress.Pump();
}
