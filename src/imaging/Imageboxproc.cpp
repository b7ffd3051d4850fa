#include "Imageboxproc.h"

TImageBoxProc::TImageBoxProc() = default;

TImageBoxProc::~TImageBoxProc() { Detach(); }

void TImageBoxProc::Detach() {
  if (view_) {
    view_->RemoveBitmapChangeEvent(changeId_);
    view_->RemoveFreeNotification(freeId_);
  }
  view_ = nullptr;
}

void TImageBoxProc::SetAttachedImageBox(TImageHost* view) {
  Detach();
  view_ = view;
  bitmap_ = view ? view->GetFBitmap() : nullptr;
  if (view) {
    changeId_ = view->RegisterBitmapChangeEvent([this] {
      if (view_) bitmap_ = view_->GetFBitmap();
    });
    freeId_ = view->AddFreeNotification([this] {
      view_ = nullptr;
      bitmap_ = nullptr;
    });
  }
}

void TImageBoxProc::SetAttachedBitmap(TBitmap* bitmap) {
  Detach();
  bitmap_ = bitmap;
}

void TImageBoxProc::SaveUndo() {
  if (!AutoUndo || !bitmap_) return;
  undo_ = std::make_unique<TBitmap>(*bitmap_);
}

void TImageBoxProc::Update() {
  if (view_) {
    view_->Update();
    view_->ImageChange();
  } else if (bitmap_) {
    bitmap_->Touch();
  }
}

TProgressRec TImageBoxProc::MakeProgress() {
  TProgressRec p;
  p.fOnProgress = OnProgress;
  p.Sender = this;
  return p;
}

TRGB TImageBoxProc::GetReBackground() const {
  return view_ ? view_->GetBackground() : ColorToRGB(Background);
}
