// Helpers of the area-editing and comment window tests: pages of small
// distinct letters with their lists written beside them, so the window
// opens them in text mode with known areas; right clicks at bitmap points.
#pragma once

#include <QMouseEvent>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DocumentTestSupport.h"
#include "analysis/Lists.h"

namespace edittest {

struct TRect {
  int32_t l, t, r, b;  // inclusive
};

// A white 1-bit page with a block of letters in every rectangle: each
// letter an 8 x 11 outline with a dot inside placed by its number, so no
// two letters near each other look alike. The regions are the letters,
// the areas the blocks (their letters' bounding boxes).
struct TLetterPage {
  TBitmap Page;
  TRegionList Regions;
  TAreaList Areas;
};

inline TLetterPage LetterPage(int32_t w, int32_t h, const std::vector<TRect>& blocks) {
  TLetterPage p;
  p.Page = TBitmap(w, h, TPixelFormat::pf1bit);
  p.Page.Fill1(true);
  int n = 0;
  for (const TRect& blk : blocks) {
    TAreaRec a;
    a.Left = INT32_MAX, a.Top = INT32_MAX, a.Right = -1, a.Bottom = -1;
    for (int32_t t = blk.t; t + 10 <= blk.b; t += 16)
      for (int32_t l = blk.l; l + 7 <= blk.r; l += 11, ++n) {
        for (int32_t y = t; y <= t + 10; ++y)
          for (int32_t x = l; x <= l + 7; ++x)
            if (x == l || x == l + 7 || y == t || y == t + 10) p.Page.SetBit(x, y, false);
        p.Page.SetBit(l + 1 + n % 6, t + 1 + (n / 6) % 9, false);
        TRegionRec r;
        r.Left = l, r.Top = t, r.Right = l + 7, r.Bottom = t + 10;
        r.CharWidth = 8, r.CharHeight = 11, r.BackColor = 1;
        p.Regions.Add(r);
        a.Left = std::min(a.Left, l), a.Top = std::min(a.Top, t);
        a.Right = std::max(a.Right, l + 7), a.Bottom = std::max(a.Bottom, t + 10);
        ++a.RegionCount;
      }
    a.CharWidth = 8, a.CharHeight = 11;
    p.Areas.Add(a);
  }
  return p;
}

// Writes the page as a 1-bit BMP with its lists beside it.
inline void WriteLetterPage(const std::filesystem::path& file, const TLetterPage& p) {
  doctest::WriteBmp(file, p.Page, 1);
  ASSERT_TRUE(SaveListsToFile(file.string(), p.Areas, p.Regions));
}

inline TImageBox& View(TMainForm& f) { return *Part<TImageBox>(f, "ViewImage"); }

// The view's widget point of a bitmap point (offscreen: one device pixel
// per widget pixel).
inline QPoint WidgetPoint(TMainForm& f, int32_t x, int32_t y) {
  const TViewLayout& l = View(f).Layout();
  const QPoint p(int(int64_t(x) * l.Zoom / 100 - l.ViewX + l.OffsetX),
                 int(int64_t(y) * l.Zoom / 100 - l.ViewY + l.OffsetY));
  EXPECT_EQ(View(f).XScr2Bmp(p.x()), x);
  EXPECT_EQ(View(f).YScr2Bmp(p.y()), y);
  return p;
}

// A right click on the view at a widget point, as opens its popup menu.
inline void RightClickWidget(TMainForm& f, QPoint p) {
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), View(f).mapToGlobal(QPointF(p)), Qt::RightButton,
                    Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(&View(f), &press);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), View(f).mapToGlobal(QPointF(p)), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&View(f), &release);
}
inline void RightClickAt(TMainForm& f, int32_t x, int32_t y) { RightClickWidget(f, WidgetPoint(f, x, y)); }

// Pixels of the rectangle of `a` in one page equal those of `b` in another.
inline bool SameBlock(const TBitmap& pa, const TRect& a, const TBitmap& pb, const TRect& b) {
  if (a.r - a.l != b.r - b.l || a.b - a.t != b.b - b.t) return false;
  for (int32_t y = 0; y <= a.b - a.t; ++y)
    for (int32_t x = 0; x <= a.r - a.l; ++x)
      if (pa.GetBit(a.l + x, a.t + y) != pb.GetBit(b.l + x, b.t + y)) return false;
  return true;
}

template <class R>
TRect RectOf(const R& r) {
  return {r.Left, r.Top, r.Right, r.Bottom};
}

}  // namespace edittest
