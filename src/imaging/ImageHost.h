// What the processing and I/O parts of the image component see of the view
// that owns the bitmap. The Qt view implements it; the command-line tool and
// the tests use TPlainImageHost.
#pragma once

#include <functional>
#include <vector>

#include "Bitmap.h"
#include "Imgdefs.h"

class TImageHost {
 public:
  using TBitmapChangeEvent = std::function<void()>;
  virtual ~TImageHost();

  virtual TBitmap* GetFBitmap() = 0;
  // Recompute the layout and repaint.
  virtual void Update() = 0;
  // Raise OnImageChange.
  virtual void ImageChange() = 0;
  // Resolution found by a reader.
  virtual void SetDpi(int32_t dpiX, int32_t dpiY) { dpiX_ = dpiX; dpiY_ = dpiY; }
  int32_t DpiX() const { return dpiX_; }
  int32_t DpiY() const { return dpiY_; }
  virtual TRGB GetBackground() const { return background_; }
  virtual void SetBackground(const TRGB& c) { background_ = c; }

  // Callbacks run in registration order by CallBitmapChangeEvents.
  int RegisterBitmapChangeEvent(TBitmapChangeEvent ev);
  void RemoveBitmapChangeEvent(int id);
  void CallBitmapChangeEvents();
  // Told when the host goes away, so attached parts drop their references.
  int AddFreeNotification(std::function<void()> ev);
  void RemoveFreeNotification(int id);

 protected:
  // Derived destructors call this first, while the object is still whole.
  void NotifyFree();

 private:
  struct Entry {
    int id;
    std::function<void()> fn;
  };
  std::vector<Entry> changeEvents_;
  std::vector<Entry> freeEvents_;
  int nextId_ = 1;
  int32_t dpiX_ = 0;
  int32_t dpiY_ = 0;
  TRGB background_ = CreateRGB(255, 255, 255);
};

// A host without a window: owns its bitmap, counts updates.
class TPlainImageHost : public TImageHost {
 public:
  TPlainImageHost() = default;
  ~TPlainImageHost() override { NotifyFree(); }
  TBitmap* GetFBitmap() override { return &bitmap_; }
  void Update() override { ++updates; }
  void ImageChange() override { ++imageChanges; }
  int updates = 0;
  int imageChanges = 0;

 private:
  TBitmap bitmap_;
};
