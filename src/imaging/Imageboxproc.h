// The processing part of the image component: rotation, flipping, colour
// depth. Works on the bitmap of the host it is attached to.
#pragma once

#include <memory>
#include <vector>

#include "Bitmap.h"
#include "ImageHost.h"
#include "Imgdefs.h"

class TImageBoxProc {
 public:
  TImageBoxProc();
  ~TImageBoxProc();
  TImageBoxProc(const TImageBoxProc&) = delete;
  TImageBoxProc& operator=(const TImageBoxProc&) = delete;

  void SetAttachedImageBox(TImageHost* view);
  TImageHost* AttachedImageBox() const { return view_; }
  void SetAttachedBitmap(TBitmap* bitmap);
  TBitmap* Bitmap() const { return bitmap_; }

  bool AutoUndo = true;
  TProgressEvent OnProgress;
  TMsgLanguage MsgLanguage = msEnglish;

  // Counter-clockwise degrees.
  void Rotate(int32_t angle, bool antialias);
  void Flip(TFlipDir dir);
  // Reduce to `ncolors` colours (2 gives a 1-bit image).
  void ConvertTo(int64_t ncolors);
  void ConvertTo24Bit();
  // Distinct colours of the image, at most `maxColors`.
  std::vector<TRGB> CalcImagePalette(int32_t maxColors);

  // The one undo copy kept when AutoUndo is on.
  const TBitmap* UndoBitmap() const { return undo_.get(); }
  void SaveUndo();

  // After a change: the host's Update, then ImageChange.
  void Update();

 protected:
  TProgressRec MakeProgress();

 private:
  void Detach();
  TBitmap* bitmap_ = nullptr;
  TImageHost* view_ = nullptr;
  int changeId_ = 0;
  int freeId_ = 0;
  std::unique_ptr<TBitmap> undo_;
};
