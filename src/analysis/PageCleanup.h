// Cleaning a scanned page before anything else works on it: the scanner's
// dark bands along the edges turned white, then the text lines levelled.
// The window's commands, the analysis run's preparation and the CLI's
// flags all go through CleanPage, so they clean a page the same way.
#pragma once

#include "Options.h"
#include "ScanBorder.h"
#include "Skew.h"
#include "imaging/Bitmap.h"
#include "imaging/Imgdefs.h"

// What to do to the page.
struct TPageCleanup {
  bool removeBorder = false;
  bool deskew = false;
  bool Any() const { return removeBorder || deskew; }
};

// The cleaning the options ask for before the analysis run.
inline TPageCleanup CleanupBeforeAnalysis(const TAnalysisOptions& o) {
  return {.removeBorder = o.RemoveBorderFirst, .deskew = o.DeskewFirst};
}

// What was done.
struct TCleanupReport {
  TScanBorder border;  // empty when removeBorder was not asked for
  bool measured = false;  // deskew was asked for: `skew` holds the measurement
  TSkew skew;
  bool rotated = false;   // the page was turned by -skew.angle
  bool Changed() const { return border.Found() || rotated; }
};

// The border first, so that its bands do not count as ink when the skew is
// measured; then the deskew (turned only when the angle is reliable and at
// least kDeskewMinAngle). `progress` reports the rotation.
TCleanupReport CleanPage(TBitmap& page, const TPageCleanup& what, const TProgressRec& progress = {});
