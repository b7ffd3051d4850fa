// The I/O part of the image component: loads and saves its target bitmap
// through one codec, chosen by extension or by content.
#pragma once

#include <string>

#include "IOParams.h"
#include "Stream.h"
#include "imaging/Bitmap.h"
#include "imaging/ImageHost.h"

class TImageBoxIO {
 public:
  TImageBoxIO();
  ~TImageBoxIO();
  TImageBoxIO(const TImageBoxIO&) = delete;
  TImageBoxIO& operator=(const TImageBoxIO&) = delete;

  // Attachments: exactly one is the source of the target bitmap.
  void SetAttachedImageBox(TImageHost* view);
  TImageHost* AttachedImageBox() const { return view_; }
  void SetAttachedTImage(TImageHost* picture);
  TImageHost* AttachedTImage() const { return picture_; }
  void SetAttachedBitmap(TBitmap* bitmap);
  TBitmap* Bitmap() const { return bitmap_; }

  TRGB Background() const;
  void SetBackground(const TRGB& c);

  TProgressEvent OnProgress;
  TMsgLanguage MsgLanguage = msEnglish;
  bool StreamHeaders = true;

  TIOParamsVals& Params() { return params_; }
  const TIOParamsVals& Params() const { return params_; }

  void AssignParams(const TImageBoxIO& other) { params_.Assign(other.params_); }
  void AssignParams(const TIOParamsVals& other) { params_.Assign(other); }
  void Update();
  void Clear();

  // By extension.
  void LoadFromFile(const std::string& name);
  void SaveToFile(const std::string& name);

  void LoadFromFileBMP(const std::string& name);
  void LoadFromFileTIFF(const std::string& name);
  void LoadFromFileGif(const std::string& name);
  void LoadFromFilePCX(const std::string& name);
  void LoadFromFileJpeg(const std::string& name);
  void LoadFromFileICO(const std::string& name);
  void LoadFromFileCUR(const std::string& name);
  void LoadFromFilePNG(const std::string& name);
  void LoadFromFileMetafile(const std::string& name);

  void LoadFromStreamBMP(TStream& stream);
  void LoadFromStreamTIFF(TStream& stream);
  void LoadFromStreamGif(TStream& stream);
  void LoadFromStreamPCX(TStream& stream);
  void LoadFromStreamJpeg(TStream& stream);

  void SaveToFileBMP(const std::string& name);
  void SaveToFileTIFF(const std::string& name);
  void SaveToFileGif(const std::string& name);
  void SaveToFilePCX(const std::string& name);
  void SaveToFileJpeg(const std::string& name);

  void SaveToStreamBMP(TStream& stream);
  void SaveToStreamTIFF(TStream& stream);
  void SaveToStreamGif(TStream& stream);
  void SaveToStreamPCX(TStream& stream);
  void SaveToStreamJpeg(TStream& stream);

  // Adds the image to an existing file; returns the number of images after.
  int32_t InsertToFileTIFF(const std::string& name);
  int32_t InsertToFileGif(const std::string& name);

  // Used by SetDefaultParams.
  void DefaultResolution(int32_t& dpiX, int32_t& dpiY) const;
  void DefaultSize(int32_t& width, int32_t& height) const;

 private:
  TProgressRec MakeProgress();
  // Load frame: FileName, the resolution to the view, Update.
  void AfterLoad(const std::string& fileName);
  void AfterStreamLoad();
  void AfterGifLoad();
  void LoadIcon(const std::string& name, bool cursor);
  // Save frame: false without a target; other pixel formats become 24-bit.
  bool PrepareSave();
  void RefetchBitmap();
  void Detach();

  TBitmap* bitmap_ = nullptr;
  TImageHost* view_ = nullptr;
  TImageHost* picture_ = nullptr;
  int changeId_ = 0;
  int freeId_ = 0;
  TRGB background_ = CreateRGB(255, 255, 255);
  TIOParamsVals params_;
};

// Unit-level functions on files.
int32_t DeleteTIFFIm(const std::string& name, int32_t index);
int32_t DeleteGifIm(const std::string& name, int32_t index);
int32_t EnumTIFFIm(const std::string& name);
int32_t EnumGifIm(const std::string& name);
bool CheckAniGif(const std::string& name);

// The extension of the file name with its dot, lower-cased; "" when it has none.
std::string LowerFileExtension(const std::string& name);

// "JPG", "GIF", "PCX", "BMP", "TIF" or "".
std::string FindFileFormat(const std::string& name);
std::string FindStreamFormat(TStream& stream);
