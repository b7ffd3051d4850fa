// Placeholder: attachments only. The load/save entry points are not built
// yet and say so.
#include "Imageboxio.h"

TImageBoxIO::TImageBoxIO() : params_(this) {}

TImageBoxIO::~TImageBoxIO() { Detach(); }

void TImageBoxIO::Detach() {
  TImageHost* h = view_ ? view_ : picture_;
  if (h) {
    h->RemoveBitmapChangeEvent(changeId_);
    h->RemoveFreeNotification(freeId_);
  }
  view_ = picture_ = nullptr;
}

void TImageBoxIO::SetAttachedImageBox(TImageHost* view) {
  Detach();
  view_ = view;
  bitmap_ = view ? view->GetFBitmap() : nullptr;
  if (view) {
    changeId_ = view->RegisterBitmapChangeEvent([this] { RefetchBitmap(); });
    freeId_ = view->AddFreeNotification([this] {
      view_ = nullptr;
      bitmap_ = nullptr;
    });
  }
}

void TImageBoxIO::SetAttachedTImage(TImageHost* picture) {
  Detach();
  picture_ = picture;
  bitmap_ = picture ? picture->GetFBitmap() : nullptr;
  if (picture)
    freeId_ = picture->AddFreeNotification([this] {
      picture_ = nullptr;
      bitmap_ = nullptr;
    });
}

void TImageBoxIO::SetAttachedBitmap(TBitmap* bitmap) {
  if (!bitmap && (view_ || picture_)) return;
  Detach();
  bitmap_ = bitmap;
}

void TImageBoxIO::RefetchBitmap() {
  if (view_) bitmap_ = view_->GetFBitmap();
}

TRGB TImageBoxIO::Background() const { return view_ ? view_->GetBackground() : background_; }

void TImageBoxIO::SetBackground(const TRGB& c) {
  if (view_) view_->SetBackground(c);
  else background_ = c;
}

void TImageBoxIO::Update() {
  if (view_) {
    view_->Update();
    view_->ImageChange();
  } else if (bitmap_) {
    bitmap_->Touch();
  }
}

void TImageBoxIO::Clear() {
  if (bitmap_) bitmap_->Fill(Background());
}

void TImageBoxIO::DefaultResolution(int32_t& dpiX, int32_t& dpiY) const {
  if (view_) {
    dpiX = view_->DpiX();
    dpiY = view_->DpiY();
  }
}

void TImageBoxIO::DefaultSize(int32_t& width, int32_t& height) const {
  if (bitmap_) {
    width = bitmap_->Width();
    height = bitmap_->Height();
  }
}

#define PAGORIN_NOT_BUILT(what) throw EInvalidGraphic(std::string(what) + ": not built yet")

void TImageBoxIO::LoadFromFile(const std::string&) { PAGORIN_NOT_BUILT("Opening files"); }
void TImageBoxIO::SaveToFile(const std::string&) { PAGORIN_NOT_BUILT("Saving files"); }
void TImageBoxIO::LoadFromFileBMP(const std::string&) { PAGORIN_NOT_BUILT("BMP"); }
void TImageBoxIO::LoadFromFileTIFF(const std::string&) { PAGORIN_NOT_BUILT("TIFF"); }
void TImageBoxIO::LoadFromFileGif(const std::string&) { PAGORIN_NOT_BUILT("GIF"); }
void TImageBoxIO::LoadFromFilePCX(const std::string&) { PAGORIN_NOT_BUILT("PCX"); }
void TImageBoxIO::LoadFromFileJpeg(const std::string&) { PAGORIN_NOT_BUILT("JPEG"); }
void TImageBoxIO::LoadFromFileICO(const std::string&) { PAGORIN_NOT_BUILT("ICO"); }
void TImageBoxIO::LoadFromFileCUR(const std::string&) { PAGORIN_NOT_BUILT("CUR"); }
void TImageBoxIO::LoadFromFilePNG(const std::string&) { PAGORIN_NOT_BUILT("PNG"); }
void TImageBoxIO::LoadFromFileMetafile(const std::string&) { PAGORIN_NOT_BUILT("WMF/EMF"); }
void TImageBoxIO::LoadFromStreamBMP(TStream&) { PAGORIN_NOT_BUILT("BMP"); }
void TImageBoxIO::LoadFromStreamTIFF(TStream&) { PAGORIN_NOT_BUILT("TIFF"); }
void TImageBoxIO::LoadFromStreamGif(TStream&) { PAGORIN_NOT_BUILT("GIF"); }
void TImageBoxIO::LoadFromStreamPCX(TStream&) { PAGORIN_NOT_BUILT("PCX"); }
void TImageBoxIO::LoadFromStreamJpeg(TStream&) { PAGORIN_NOT_BUILT("JPEG"); }
void TImageBoxIO::SaveToFileBMP(const std::string&) { PAGORIN_NOT_BUILT("BMP"); }
void TImageBoxIO::SaveToFileTIFF(const std::string&) { PAGORIN_NOT_BUILT("TIFF"); }
void TImageBoxIO::SaveToFileGif(const std::string&) { PAGORIN_NOT_BUILT("GIF"); }
void TImageBoxIO::SaveToFilePCX(const std::string&) { PAGORIN_NOT_BUILT("PCX"); }
void TImageBoxIO::SaveToFileJpeg(const std::string&) { PAGORIN_NOT_BUILT("JPEG"); }
void TImageBoxIO::SaveToStreamBMP(TStream&) { PAGORIN_NOT_BUILT("BMP"); }
void TImageBoxIO::SaveToStreamTIFF(TStream&) { PAGORIN_NOT_BUILT("TIFF"); }
void TImageBoxIO::SaveToStreamGif(TStream&) { PAGORIN_NOT_BUILT("GIF"); }
void TImageBoxIO::SaveToStreamPCX(TStream&) { PAGORIN_NOT_BUILT("PCX"); }
void TImageBoxIO::SaveToStreamJpeg(TStream&) { PAGORIN_NOT_BUILT("JPEG"); }
int32_t TImageBoxIO::InsertToFileTIFF(const std::string&) { PAGORIN_NOT_BUILT("TIFF"); }
int32_t TImageBoxIO::InsertToFileGif(const std::string&) { PAGORIN_NOT_BUILT("GIF"); }
TProgressRec TImageBoxIO::MakeProgress() {
  TProgressRec p;
  p.fOnProgress = OnProgress;
  p.Sender = this;
  return p;
}
void TImageBoxIO::AfterLoad(const std::string&) {}
void TImageBoxIO::PrepareSave() {}

int32_t DeleteTIFFIm(const std::string&, int32_t) { PAGORIN_NOT_BUILT("TIFF"); }
int32_t DeleteGifIm(const std::string&, int32_t) { PAGORIN_NOT_BUILT("GIF"); }
int32_t EnumTIFFIm(const std::string&) { PAGORIN_NOT_BUILT("TIFF"); }
int32_t EnumGifIm(const std::string&) { return 0; }
bool CheckAniGif(const std::string&) { return false; }
std::string FindFileFormat(const std::string&) { return ""; }
std::string FindStreamFormat(TStream&) { return ""; }
