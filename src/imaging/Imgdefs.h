// Shared types of the image component family: pixels, progress, errors.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

#pragma pack(push, 1)
// One 24-bit pixel as it lies in a row: blue, green, red.
struct TRGB {
  uint8_t b = 0;
  uint8_t g = 0;
  uint8_t r = 0;
  friend bool operator==(const TRGB&, const TRGB&) = default;
};
#pragma pack(pop)
static_assert(sizeof(TRGB) == 3, "TRGB must be three packed bytes");

using pRGB = TRGB*;
using PRGBArray = TRGB*;

// Grey level of a pixel: (30 r + 59 g + 11 b) div 100.
inline int GreyLevel(const TRGB& c) { return (30 * c.r + 59 * c.g + 11 * c.b) / 100; }

// Platform colour: red in the low byte, green in the next, blue in the third.
using TColor = uint32_t;
inline TRGB ColorToRGB(TColor c) {
  TRGB r;
  r.r = uint8_t(c & 0xFF);
  r.g = uint8_t((c >> 8) & 0xFF);
  r.b = uint8_t((c >> 16) & 0xFF);
  return r;
}
inline TColor RGBToColor(const TRGB& c) {
  return TColor(c.r) | (TColor(c.g) << 8) | (TColor(c.b) << 16);
}
inline TRGB CreateRGB(uint8_t r, uint8_t g, uint8_t b) {
  TRGB c;
  c.r = r;
  c.g = g;
  c.b = b;
  return c;
}

// Progress callback: (sender, percentage 0..100).
using TProgressEvent = std::function<void(void* sender, int per)>;

// Passed to codecs and pixel routines; they set `per` to 100 / units and
// report trunc(units done * per).
struct TProgressRec {
  TProgressEvent fOnProgress;
  void* Sender = nullptr;
  int32_t val = 0;
  double per = 0.0;

  void Report(int32_t unitsDone) const {
    if (fOnProgress) fOnProgress(Sender, int32_t(unitsDone * per));
  }
  void ReportPercent(int32_t percent) const {
    if (fOnProgress) fOnProgress(Sender, percent);
  }
};

enum TMsgLanguage { msEnglish, msItalian, msGerman, msSpanish };
enum TResampleFilter { rfNone, rfTriangle, rfHermite, rfBell, rfBSpline, rfLanczos3, rfMitchell };
enum TNColors { nc8bit, nc24bit };
enum TFlipDir { fdHorizontal, fdVertical };

// The graphics error kind: every codec failure.
class EInvalidGraphic : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bad index into a record array.
class EArrayError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
