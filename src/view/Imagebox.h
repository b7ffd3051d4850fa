// The image component facade: the view plus its processing and I/O parts.
#pragma once

#include <memory>
#include <string>

#include "Imageboxview.h"
#include "imageio/Imageboxio.h"
#include "imaging/Imageboxproc.h"

class TImageBox : public TImageBoxView {
  Q_OBJECT
 public:
  explicit TImageBox(QWidget* parent = nullptr);
  ~TImageBox() override;

  TImageBoxProc& Proc() { return *proc_; }
  TImageBoxIO& IO() { return *io_; }

  bool AutoUndo() const { return proc_->AutoUndo; }
  void SetAutoUndo(bool b) { proc_->AutoUndo = b; }
  bool StreamHeaders() const { return io_->StreamHeaders; }
  void SetStreamHeaders(bool b) { io_->StreamHeaders = b; }
  TNColors NColors() const { return nc24bit; }
  TMsgLanguage MsgLanguage() const { return io_->MsgLanguage; }
  void SetMsgLanguage(TMsgLanguage l);
  // Stored in both parts; codecs and pixel routines report through it.
  void SetOnProgress(TProgressEvent ev);
  const TProgressEvent& OnProgress() const { return onProgress_; }

  // Not a copy: writes change what the next save does.
  TIOParamsVals& GetIOParams() { return io_->Params(); }

  void LoadFromFile(const std::string& name) { io_->LoadFromFile(name); }
  void SaveToFileBMP(const std::string& name) { io_->SaveToFileBMP(name); }
  void SaveToFileGif(const std::string& name) { io_->SaveToFileGif(name); }
  void SaveToFilePCX(const std::string& name) { io_->SaveToFilePCX(name); }
  void SaveToFileJpeg(const std::string& name) { io_->SaveToFileJpeg(name); }
  void SaveToFileTIFF(const std::string& name) { io_->SaveToFileTIFF(name); }
  void Rotate(int32_t angle, bool antialias) { proc_->Rotate(angle, antialias); }
  void Flip(TFlipDir dir) { proc_->Flip(dir); }
  void ConvertTo(int64_t ncolors) { proc_->ConvertTo(ncolors); }

  // I/O parameters of the source, then the view's copy.
  void Assign(const TImageBox* source);
  void Assign(const TImageBoxIO& source) { io_->AssignParams(source); }
  using TImageBoxView::Assign;

 signals:
  void Progress(int per);

 private:
  std::unique_ptr<TImageBoxProc> proc_;
  std::unique_ptr<TImageBoxIO> io_;
  TProgressEvent onProgress_;
};
