#include "PageCleanup.h"

#include <cmath>

TCleanupReport CleanPage(TBitmap& page, const TPageCleanup& what, const TProgressRec& progress) {
  TCleanupReport report;
  if (what.removeBorder) report.border = RemoveScanBorder(page);
  if (what.deskew) {
    report.measured = true;
    report.skew = MeasureSkew(page);
    if (report.skew.reliable && std::fabs(report.skew.angle) >= kDeskewMinAngle) {
      RemoveSkew(page, report.skew.angle, progress);
      report.rotated = true;
    }
  }
  return report;
}
