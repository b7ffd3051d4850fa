// The skew of a page's text lines, and its correction.
//
// Angles are degrees, counter-clockwise positive, as the rotation counts
// them: text lines rising to the right have a positive skew, and turning the
// page by the opposite angle makes them level.
#pragma once

#include "imaging/Bitmap.h"
#include "imaging/Imgdefs.h"

// Skews are looked for within this many degrees either way.
constexpr double kSkewRange = 7.0;
// Below this confidence the angle is "no reliable angle".
constexpr double kSkewMinConfidence = 3.0;
// Deskew leaves pages skewed by less than this alone: the lines then drift
// by less than a pixel in a thousand.
constexpr double kDeskewMinAngle = 0.05;

struct TSkew {
  // False: not enough text lines (a blank page, a photo) for a trustworthy
  // angle; `angle` is then 0.
  bool reliable = false;
  double angle = 0.0;
  // How much the best angle stands out from the others (0 for a page
  // without ink); kSkewMinConfidence and above is reliable.
  double confidence = 0.0;
};

// The skew of a 1-bit or 24-bit page (dark pixels of 24-bit pages are those
// of DarkMask). Other formats and empty pages give no reliable angle.
TSkew MeasureSkew(const TBitmap& page);

// Turns the page by -skew degrees (|skew| <= 45) with the program's
// rotation: the inverse mapping on 1 bit, the antialiased three-shear
// rotation on 24 bits, new pixels white, the size growing as the rotation
// makes it. Other formats, empty pages and a skew of 0 are left alone.
void RemoveSkew(TBitmap& page, double skew, const TProgressRec& progress = {});

// Measures the page and, when the angle is reliable and at least
// kDeskewMinAngle either way, turns it level. Returns the measurement.
TSkew Deskew(TBitmap& page, const TProgressRec& progress = {});
