#include "Imagebox.h"

TImageBox::TImageBox(QWidget* parent) : TImageBoxView(parent) {
  proc_ = std::make_unique<TImageBoxProc>();
  proc_->SetAttachedImageBox(this);
  proc_->AutoUndo = true;
  io_ = std::make_unique<TImageBoxIO>();
  io_->SetAttachedImageBox(this);
  SetOnProgress(nullptr);
}

TImageBox::~TImageBox() {
  NotifyFree();
  proc_.reset();
  io_.reset();
}

void TImageBox::SetMsgLanguage(TMsgLanguage l) {
  proc_->MsgLanguage = l;
  io_->MsgLanguage = l;
}

void TImageBox::SetOnProgress(TProgressEvent ev) {
  onProgress_ = std::move(ev);
  // Both parts report through the facade, which also raises Progress.
  auto forward = [this](void* sender, int per) {
    if (onProgress_) onProgress_(sender, per);
    emit Progress(per);
  };
  proc_->OnProgress = forward;
  io_->OnProgress = forward;
}

void TImageBox::Assign(const TImageBox* source) {
  if (source) io_->AssignParams(*source->io_);
  TImageBoxView::Assign(source);
}
