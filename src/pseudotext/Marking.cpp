#include "Marking.h"

#include <algorithm>

TMarkResult MarkRegion(TRegionList& regions, TLastToggled& last, int32_t x, int32_t y) {
  TMarkResult res;
  bool noHit = true;
  for (int32_t i = 0; i < regions.Count(); ++i) {
    TRegionRec& r = regions.At(i);
    if (r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom) {
      if (!last.SameAs(r)) {
        r.Marked = r.Marked ? 0 : 1;
        last = {r.Left, r.Top, r.Right, r.Bottom};
        res.Toggled.push_back(i);
      }
      noHit = false;
    }
    if (r.Marked) res.AnyMarked = true;
  }
  if (noHit) last.Clear();
  return res;
}

bool AnyMarked(const TRegionList& regions) {
  return std::any_of(regions.Items().begin(), regions.Items().end(), [](const TRegionRec& r) { return r.Marked; });
}

void Deselect(TRegionList& regions) {
  for (TRegionRec& r : regions.Items()) r.Marked = 0;
}

bool InvertMarks(TRegionList& regions) {
  for (TRegionRec& r : regions.Items()) r.Marked = r.Marked ? 0 : 1;
  return AnyMarked(regions);
}

namespace {

// Index of the palette entry nearest white (first one on a tie).
uint8_t NearestWhite(const std::vector<TRGB>& palette) {
  size_t best = 0;
  int bestDist = 1 << 30;
  for (size_t i = 0; i < palette.size(); ++i) {
    const int dr = 255 - palette[i].r, dg = 255 - palette[i].g, db = 255 - palette[i].b;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestDist) {
      bestDist = d;
      best = i;
    }
  }
  return uint8_t(best);
}

}  // namespace

void FillWhite(TBitmap& bmp, int64_t l, int64_t t, int64_t r, int64_t b) {
  l = std::max<int64_t>(l, 0);
  t = std::max<int64_t>(t, 0);
  r = std::min<int64_t>(r, bmp.Width());
  b = std::min<int64_t>(b, bmp.Height());
  if (l >= r || t >= b) return;
  const int bpp = bmp.BitsPerPixel();
  for (int64_t y = t; y < b; ++y) {
    uint8_t* row = bmp.ScanLine(int32_t(y));
    if (bpp == 1) {
      for (int64_t x = l; x < r;) {
        if ((x & 7) == 0 && x + 8 <= r) {
          const int64_t full = (r - x) / 8;
          std::fill(row + (x >> 3), row + (x >> 3) + full, uint8_t(0xFF));
          x += full * 8;
        } else {
          row[x >> 3] |= uint8_t(0x80 >> (x & 7));
          ++x;
        }
      }
    } else if (bpp == 4) {
      const uint8_t v = NearestWhite(bmp.palette) & 0x0F;
      for (int64_t x = l; x < r; ++x) {
        uint8_t& p = row[x >> 1];
        p = (x & 1) ? uint8_t((p & 0xF0) | v) : uint8_t((p & 0x0F) | (v << 4));
      }
    } else if (bpp == 8) {
      std::fill(row + l, row + r, NearestWhite(bmp.palette));
    } else {
      const int64_t n = bpp / 8;
      std::fill(row + l * n, row + r * n, uint8_t(0xFF));
    }
  }
  bmp.Touch();
}

int32_t DeleteMarked(TBitmap& page, TRegionList& regions) {
  for (const TRegionRec& r : regions.Items())
    if (r.Marked) FillWhite(page, r.Left, r.Top, int64_t(r.Right) + 1, int64_t(r.Bottom) + 1);
  auto& items = regions.Items();
  const auto kept = std::remove_if(items.begin(), items.end(), [](const TRegionRec& r) { return r.Marked != 0; });
  const int32_t removed = int32_t(items.end() - kept);
  items.erase(kept, items.end());
  return removed;
}

TMarkAction TMarkDrag::MouseDown(TRegionList& regions, int32_t x, int32_t y, bool left, bool shift) {
  TMarkAction a;
  if (JustDoubleClicked) JustDoubleClicked = false;  // the press of a double-click
  else a.Cursor = TMarkCursor::mcHand;
  if (shift && left) {
    MarkDragActive = true;
    a.MarkRan = true;
    a.Mark = MarkRegion(regions, Last, x, y);
  }
  return a;
}

TMarkAction TMarkDrag::MouseMove(TRegionList& regions, int32_t x, int32_t y, bool left, bool shift) {
  TMarkAction a;
  if (!MarkDragActive) return a;
  if (left && shift) {
    a.MarkRan = true;
    a.Mark = MarkRegion(regions, Last, x, y);
  } else {
    MarkDragActive = false;
  }
  return a;
}

TMarkAction TMarkDrag::MouseUp() {
  TMarkAction a;
  a.Cursor = TMarkCursor::mcArrow;
  MarkDragActive = false;
  Last.Clear();
  return a;
}
