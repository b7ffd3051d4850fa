#include "AreaEdit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "PagePixels.h"
#include "analysis/Lists.h"
#include "imaging/CopyRoutines.h"

namespace {

// A blank page of the source's depth (and palette) in another size.
TBitmap BlankLike(const TBitmap& src, int32_t width, int32_t height) {
  TBitmap out;
  if (src.PixelFormat() == TPixelFormat::pfOther) {
    out.SetSizeOther(width, height, src.BitsPerPixel());
    out.palette = src.palette;
  } else {
    out.SetSize(width, height, src.PixelFormat());
  }
  return out;
}

template <class R, class MapFn>
void MapRecords(TBaseArray<R>& list, MapFn map) {
  auto& items = list.Items();
  items.erase(std::remove_if(items.begin(), items.end(), [&](R& r) { return !map(r); }), items.end());
}

template <class R>
bool MapColumns(R& r, int32_t first, int32_t last) {
  return MapExtentThroughCut(r.Left, r.Right, first, last);
}
template <class R>
bool MapRows(R& r, int32_t first, int32_t last) {
  return MapExtentThroughCut(r.Top, r.Bottom, first, last);
}

}  // namespace

bool MapExtentThroughCut(int32_t& lo, int32_t& hi, int32_t first, int32_t last) {
  if (first > last) return true;
  if (lo >= first && hi <= last) return false;
  // The size of the cut in 64 bits: first and last may be any int32.
  const int64_t n = int64_t(last) - first + 1;
  auto start = [&](int32_t v) -> int32_t {
    if (v < first) return v;
    if (v <= last) return first;
    return int32_t(int64_t(v) - n);
  };
  auto end = [&](int32_t v) -> int32_t {
    if (v < first) return v;
    if (v <= last) return int32_t(int64_t(first) - 1);
    return int32_t(int64_t(v) - n);
  };
  lo = start(lo);
  hi = end(hi);
  return true;
}

void CutListColumns(TRegionList& regions, TAreaList& areas, int32_t first, int32_t last) {
  MapRecords(regions, [&](TRegionRec& r) { return MapColumns(r, first, last); });
  MapRecords(areas, [&](TAreaRec& a) { return MapColumns(a, first, last); });
}

void CutListRows(TRegionList& regions, TAreaList& areas, int32_t first, int32_t last) {
  MapRecords(regions, [&](TRegionRec& r) { return MapRows(r, first, last); });
  MapRecords(areas, [&](TAreaRec& a) { return MapRows(a, first, last); });
}

TPageCut ClipCut(int32_t size, int64_t first, int64_t last) {
  first = std::max<int64_t>(first, 0);
  last = std::min<int64_t>(last, int64_t(size) - 1);
  // Cutting every column (row) would leave a page without pixels.
  if (first > last || (first == 0 && last == int64_t(size) - 1)) return {};
  return {true, int32_t(first), int32_t(last)};
}

TPageCut CutPageColumns(TBitmap& page, int64_t first, int64_t last) {
  const TPageCut cut = ClipCut(page.Width(), first, last);
  if (!cut.made) return cut;
  const int bpp = page.BitsPerPixel();
  const int32_t n = cut.last - cut.first + 1;
  const int32_t after = page.Width() - cut.last - 1;
  TBitmap out = BlankLike(page, page.Width() - n, page.Height());
  for (int32_t y = 0; y < page.Height(); ++y) {
    const uint8_t* s = page.ScanLine(y);
    uint8_t* d = out.ScanLine(y);
    _CopyBits(d, s, 0, int64_t(cut.first) * bpp, 0);
    _CopyBits(d, s, int64_t(cut.first) * bpp, int64_t(after) * bpp, int64_t(cut.last + 1) * bpp);
  }
  page.Swap(out);
  return cut;
}

TPageCut CutPageRows(TBitmap& page, int64_t first, int64_t last) {
  const TPageCut cut = ClipCut(page.Height(), first, last);
  if (!cut.made) return cut;
  const int32_t n = cut.last - cut.first + 1;
  TBitmap out = BlankLike(page, page.Width(), page.Height() - n);
  const size_t rowBytes = page.RowBytes();
  for (int32_t y = 0; y < out.Height(); ++y) {
    const int32_t from = y < cut.first ? y : y + n;
    std::memcpy(out.ScanLine(y), page.ScanLine(from), rowBytes);
  }
  page.Swap(out);
  return cut;
}

TCutDecision DecideAreaCuts(const TAreaList& remaining, int32_t L, int32_t T, int32_t R, int32_t B) {
  TCutDecision d;
  for (const TAreaRec& k : remaining.Items()) {
    const bool aboveClear = k.Right <= L || k.Left >= R || k.Top > T || k.Top >= B;
    const bool belowClear = k.Right <= L || k.Left >= R || k.Bottom < B || k.Bottom <= T;
    const bool leftClear = k.Left >= R || k.Left > L || k.Bottom <= T || k.Top >= B;
    const bool rightClear = k.Right <= L || k.Right < R || k.Bottom <= T || k.Top >= B;
    if (!aboveClear || !belowClear) d.columns = false;
    if (!leftClear || !rightClear) d.rows = false;
  }
  return d;
}

TAreaEditResult ClearArea(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t index) {
  if (index < 0 || index >= areas.Count()) return {};
  const TAreaRec a = areas[index];
  auto& items = regions.Items();
  items.erase(std::remove_if(items.begin(), items.end(),
                             [&](const TRegionRec& r) { return RecordOverlaps(r, a.Left, a.Top, a.Right, a.Bottom); }),
              items.end());
  areas.Delete(index);
  FillRectWhite(page, a.Left, a.Top, int64_t(a.Right) + 1, int64_t(a.Bottom) + 1);
  return {true, false};
}

TAreaEditResult DeleteArea(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t index) {
  if (index < 0 || index >= areas.Count()) return {};
  const TAreaRec a = areas[index];
  TAreaEditResult result = ClearArea(page, regions, areas, index);
  const TCutDecision cuts = DecideAreaCuts(areas, a.Left, a.Top, a.Right, a.Bottom);
  if (cuts.columns) {
    const TPageCut c = CutPageColumns(page, a.Left, a.Right);
    if (c.made) {
      CutListColumns(regions, areas, c.first, c.last);
      result.resized = true;
    }
  }
  if (cuts.rows) {
    const TPageCut c = CutPageRows(page, a.Top, a.Bottom);
    if (c.made) {
      CutListRows(regions, areas, c.first, c.last);
      result.resized = true;
    }
  }
  return result;
}

TAreaEditResult CompressMargins(TBitmap& page, TRegionList& regions, TAreaList& areas) {
  // The areas' parts on the page; areas wholly off the page do not count.
  int64_t minLeft = page.Width(), minTop = page.Height(), maxRight = -1, maxBottom = -1;
  for (const TAreaRec& a : areas.Items()) {
    const int64_t l = std::max<int64_t>(a.Left, 0), t = std::max<int64_t>(a.Top, 0);
    const int64_t r = std::min<int64_t>(a.Right, int64_t(page.Width()) - 1);
    const int64_t b = std::min<int64_t>(a.Bottom, int64_t(page.Height()) - 1);
    if (l > r || t > b) continue;
    minLeft = std::min(minLeft, l);
    minTop = std::min(minTop, t);
    maxRight = std::max(maxRight, r);
    maxBottom = std::max(maxBottom, b);
  }
  TAreaEditResult result;
  if (maxRight < 0) return result;
  // Right and bottom first, so the left and top cuts keep their positions.
  const int64_t oldWidth = page.Width(), oldHeight = page.Height();
  if (const TPageCut c = CutPageColumns(page, maxRight + 1, oldWidth - 1); c.made)
    CutListColumns(regions, areas, c.first, c.last);
  if (const TPageCut c = CutPageRows(page, maxBottom + 1, oldHeight - 1); c.made)
    CutListRows(regions, areas, c.first, c.last);
  if (const TPageCut c = CutPageColumns(page, 0, minLeft - 1); c.made)
    CutListColumns(regions, areas, c.first, c.last);
  if (const TPageCut c = CutPageRows(page, 0, minTop - 1); c.made)
    CutListRows(regions, areas, c.first, c.last);
  result.resized = page.Width() != oldWidth || page.Height() != oldHeight;
  result.changed = result.resized;
  return result;
}

TAreaEditAtResult ClearAreaAt(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t x, int32_t y) {
  TAreaEditAtResult r;
  const TAreaHit hit = GetAreaNumber(areas, x, y);
  if (!hit.found) return r;
  static_cast<TAreaEditResult&>(r) = ClearArea(page, regions, areas, hit.index);
  r.found = true;
  return r;
}

TAreaEditAtResult DeleteAreaAt(TBitmap& page, TRegionList& regions, TAreaList& areas, int32_t x, int32_t y) {
  TAreaEditAtResult r;
  const TAreaHit hit = GetAreaNumber(areas, x, y);
  if (!hit.found) return r;
  static_cast<TAreaEditResult&>(r) = DeleteArea(page, regions, areas, hit.index);
  r.found = true;
  return r;
}
