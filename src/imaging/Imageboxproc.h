// The processing part of the image component: rotation, flipping, colour
// depth. Works on the bitmap of the host it is attached to.
//
// The free routines below it work on bitmaps directly, so codecs can use
// them without a processing part.
#pragma once

#include <memory>
#include <vector>

#include "Bitmap.h"
#include "CopyRoutines.h"
#include "ImageHost.h"
#include "Imgdefs.h"
#include "Imgutils.h"
#include "Neurquant.h"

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
  // Own background colour, used when no view is attached (and, as a bit,
  // by the 1-bit rotation).
  TColor Background = 0;

  // Counter-clockwise degrees. Quarter turns are exact; other angles use
  // the three-shear rotation (24-bit) or inverse mapping (1-bit).
  void Rotate(int32_t angle, bool antialias);
  void Flip(TFlipDir dir);
  // Reduces a 24-bit image to at most `ncolors` colours; it stays 24-bit.
  // Does nothing to a 1-bit image.
  void ConvertTo(int64_t ncolors);
  // A 1-bit image becomes 24-bit.
  void ConvertTo24Bit();
  // The quantizer's palette of `ncolors` entries for a 24-bit image; empty
  // for any other.
  std::vector<TRGB> CalcImagePalette(int32_t ncolors);

  // The view's background colour when attached, else the own one.
  TRGB GetReBackground() const;

  // The one undo copy kept when AutoUndo is on.
  const TBitmap* UndoBitmap() const { return undo_.get(); }
  void SaveUndo();

  // After a change: the host's Update, then ImageChange.
  void Update();

 protected:
  TProgressRec MakeProgress();

 private:
  void Detach();
  void Rotate24(int32_t angle, bool antialias);
  TBitmap* bitmap_ = nullptr;
  TImageHost* view_ = nullptr;
  int changeId_ = 0;
  int freeId_ = 0;
  std::unique_ptr<TBitmap> undo_;
};

// ---- colour depth ----

// Reduces a 24-bit bitmap in place to at most `ncolors` colours. Counts
// above 256 first look whether the image already fits; past 4096 colours
// each channel is cut to the bits the count allows, and from 2^24 on
// nothing is reduced. Other bitmaps are left alone.
void _ConvertTo(TBitmap& bmp, int64_t ncolors, void* sender, const TProgressEvent& onProgress);
// A 1-bit copy of a 24-bit bitmap of exactly two colours, bit 0 the darker
// (`colour0`), or null for one colour, three or more, or another format.
std::unique_ptr<TBitmap> _ConvertTo1bit(const TBitmap& bmp, TRGB& colour0, TRGB& colour1);
// Destination becomes the 24-bit expansion of a 1-bit source (set bit white).
void _Conv1to24(const TBitmap& src, TBitmap& dst, const TProgressRec& progress);
// Distinct colours in the inclusive rectangle (0 for a 1-bit bitmap).
int32_t _GetImageNumColors(const TBitmap& bmp, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// rnd((30 r + 59 g + 11 b) / 100), halves to even.
int32_t _RoundedGrey(const TRGB& c);

// ---- rotation ----

// 24-bit quarter turns: counter-clockwise and clockwise.
void _Rot90(const TBitmap& src, TBitmap& dst);
void _Rot90o(const TBitmap& src, TBitmap& dst);
// Rotates a 1-bit bitmap in place by inverse mapping (counter-clockwise
// degrees); pixels from outside the source take `bgBit`.
void _rotate1bit(TBitmap& bmp, double angle, int bgBit, TProgressRec& progress);
// The plain inverse mapping for every angle; _rotate1bit moves the bits of
// exact quarter turns faster, with the same result.
void _rotate1bitByMapping(TBitmap& bmp, double angle, int bgBit, TProgressRec& progress);
// Three-shear rotation of a 24-bit source by 0 < |angle| <= 45 degrees
// into `dst`, whose new pixels are `background`.
void _ShearRotate(const TBitmap& src, TBitmap& dst, int32_t angle, bool antialias, const TRGB& background,
                  TProgressRec& progress);
// The same for any angle 0 < |angle| <= 45 degrees, fractions included.
void _ShearRotateBy(const TBitmap& src, TBitmap& dst, double angle, bool antialias, const TRGB& background,
                    TProgressRec& progress);
// Mirrors a bitmap's rows (fdHorizontal) or row order (fdVertical) in place.
void _FlipBitmap(TBitmap& bmp, TFlipDir dir);
