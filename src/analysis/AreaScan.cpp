// Area scanning: regions grouped into sections at wide vertical gaps,
// columns at wide horizontal gaps, and blocks of lines of matching spacing
// and letter height. Works on region rectangles only.
#include <cmath>
#include <limits>

#include "Analysis.h"

namespace {

// Truncation toward zero that saturates instead of overflowing for huge
// option values.
int64_t TruncSat(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max() / 2;
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min() / 2;
  return int64_t(v);
}

// Occupancy of one call's box: how many regions of its working list span
// each row (or column) of the box. A region of the list always overlaps
// the box, so only its own extent along the axis matters.
class TProfile {
 public:
  TProfile(const TAnalysis::TWorkList& list, int32_t first, int32_t last, bool rows) : first_(first) {
    const int64_t n = int64_t(last) - first + 1;
    counts_.assign(size_t(n > 0 ? n + 1 : 1), 0);
    if (n <= 0) return;
    for (const TRegionRec& r : list) {
      const int64_t a = std::max<int64_t>(rows ? r.Top : r.Left, first);
      const int64_t b = std::min<int64_t>(rows ? r.Bottom : r.Right, last);
      if (a > b) continue;
      ++counts_[size_t(a - first)];
      --counts_[size_t(b - first + 1)];
    }
    int32_t run = 0;
    for (size_t i = 0; i + 1 < counts_.size(); ++i) counts_[i] = run += counts_[i];
  }
  int32_t Count(int32_t at) const { return counts_[size_t(at - first_)]; }
  bool Occupied(int32_t at) const { return Count(at) > 0; }
  // Last position of the run of occupied positions starting at `from`.
  int32_t RunEnd(int32_t from, int32_t last) const {
    while (from + 1 <= last && Occupied(from + 1)) ++from;
    return from;
  }
  // First occupied position from `from` on, or last + 1.
  int32_t NextOccupied(int32_t from, int32_t last) const {
    while (from <= last && !Occupied(from)) ++from;
    return from;
  }

 private:
  int32_t first_;
  std::vector<int32_t> counts_;
};

void Filter(const TAnalysis::TWorkList& from, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
            TAnalysis::TWorkList& to) {
  for (const TRegionRec& r : from)
    if (RecordOverlaps(r, x1, y1, x2, y2)) to.push_back(r);
}

// Median height (or width) of a working list's regions.
int16_t MedianExtent(const TAnalysis::TWorkList& list, bool heights, TSmallIntArray& medians) {
  medians.Clear();
  for (const TRegionRec& r : list) medians.AddUnsorted(heights ? Extent(r.Top, r.Bottom) : Extent(r.Left, r.Right));
  return medians.TakeMedian();
}

}  // namespace

TAnalysis::TWorkList TAnalysis::WorkingList(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  TWorkList list;
  Filter(RegionList.Items(), x1, y1, x2, y2, list);
  return list;
}

bool TAnalysis::SeekYRegions(int32_t y, int32_t xa, int32_t xb, bool wanted, const TWorkList& list) {
  return (GetAreaRegCount(y, xa, xb, list) > 0) == wanted;
}

bool TAnalysis::SeekXRegions(int32_t x, int32_t ya, int32_t yb, bool wanted, const TWorkList& list) {
  bool occupied = false;
  for (const TRegionRec& r : list)
    if (RangesOverlap(ya, yb, r.Top, r.Bottom) && r.Left <= x && x <= r.Right) {
      occupied = true;
      break;
    }
  return occupied == wanted;
}

int32_t TAnalysis::GetAreaRegCount(int32_t y, int32_t xa, int32_t xb, const TWorkList& list) {
  int32_t n = 0;
  for (const TRegionRec& r : list) n += RangesOverlap(xa, xb, r.Left, r.Right) && r.Top <= y && y <= r.Bottom;
  return n;
}

TAnalysis::TDYm TAnalysis::GetAreaDYm(int32_t xa, int32_t ya, int32_t xb, int32_t yb, const TWorkList& list) {
  MedianList1.Clear();
  MedianList2.Clear();
  for (const TRegionRec& r : list) {
    if (!RecordOverlaps(r, xa, ya, xb, yb)) continue;
    MedianList1.AddUnsorted(Extent(r.Top, r.Bottom));
    MedianList2.AddUnsorted(r.Bottom);
  }
  TDYm d;
  d.medianHeight = MedianList1.TakeMedian();
  d.medianBottom = MedianList2.TakeMedian();
  return d;
}

TStep<> TAnalysis::ScanGVAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TWorkList* source) {
  ++AreaScanCount;
  progress_->SetCount(TWorkBox::AllAreaCount, AreaScanCount);
  progress_->ProcessMessages();

  TWorkList list;
  Filter(source ? *source : RegionList.Items(), x1, y1, x2, y2, list);
  const int16_t medianH = MedianExtent(list, true, MedianList1);
  const TProfile rows(list, y1, y2, true);

  const int32_t y = rows.NextOccupied(y1, y2);
  if (y > y2) co_return;
  int32_t sectionTop = y, next = y;
  for (;;) {
    const int32_t lineEnd = rows.RunEnd(next, y2);
    next = rows.NextOccupied(lineEnd + 1, y2);
    if (next == y2 + 1) {
      co_await ScanHAreaStep(x1, sectionTop, x2, lineEnd, &list);
      co_return;
    }
    // The gap between the text cores: walk away from it on each side while
    // the region count does not fall, to the row where it last rose.
    int32_t upper = lineEnd, c0 = rows.Count(lineEnd);
    for (int32_t k = lineEnd - 1; k > y1; --k) {
      const int32_t c = rows.Count(k);
      if (c < c0) break;
      if (c > c0) upper = k;
      c0 = c;
    }
    int32_t lower = next;
    c0 = rows.Count(next);
    for (int32_t k = next + 1; k < y2; ++k) {
      const int32_t c = rows.Count(k);
      if (c < c0) break;
      if (c > c0) lower = k;
      c0 = c;
    }
    const int64_t dist = int64_t(lower) - upper + 1;
    if (double(medianH) * Options.SpGY > double(dist)) continue;
    co_await ScanHAreaStep(x1, sectionTop, x2, lineEnd, &list);
    sectionTop = next;
  }
}

TStep<> TAnalysis::ScanHAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TWorkList* source) {
  TWorkList list;
  Filter(source ? *source : RegionList.Items(), x1, y1, x2, y2, list);
  const int16_t medianW = MedianExtent(list, false, MedianList1);
  bool whole = false;
  const TProfile cols(list, x1, x2, false);

  const int32_t x = cols.NextOccupied(x1, x2);
  if (x > x2) co_return;
  int32_t colStart = x, pos = x;
  for (;;) {
    const int32_t colEnd = cols.RunEnd(pos, x2);
    const int32_t nxt = cols.NextOccupied(colEnd + 1, x2);
    if (colStart == x1 && colEnd == x2) whole = true;
    if (nxt == x2 + 1) {
      co_await ScanVAreaStep(colStart, y1, colEnd, y2, whole, &list);
      co_return;
    }
    const int64_t gap = int64_t(nxt) - colEnd + 1;
    if (double(medianW) * Options.SpX > double(gap)) {
      pos = nxt;
      continue;
    }
    co_await ScanVAreaStep(colStart, y1, colEnd, y2, whole, &list);
    colStart = nxt;
    pos = nxt;
  }
}

TStep<> TAnalysis::ScanVAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole,
                                 const TWorkList* source) {
  TWorkList list;
  Filter(source ? *source : RegionList.Items(), x1, y1, x2, y2, list);
  const TProfile rows(list, y1, y2, true);

  const int32_t top = rows.NextOccupied(y1, y2);
  if (top > y2) co_return;
  int32_t lineEnd = rows.RunEnd(top, y2);
  if (lineEnd < y2) {
    const TDYm first = GetAreaDYm(x1, top, x2, lineEnd, list);
    int64_t dY = first.medianBottom, dH = first.medianHeight;
    if (dH > 0 && double(lineEnd) <= double(dY) + double(dH) * Options.SpY) {
      // Join the following lines while their spacing and letter height match.
      bool merged;
      do {
        merged = false;
        int32_t maxCount = 0, maxRow = lineEnd + 1, firstRow = lineEnd + 1;
        bool seen = false;
        const int64_t limit = TruncSat(double(dH) * Options.SpY) + dY;
        for (int32_t y = lineEnd + 1; y < limit && y <= y2; ++y) {
          const int32_t c = rows.Count(y);
          if (c > 0 && !seen) {
            firstRow = y;
            seen = true;
          }
          if (c > maxCount) {
            maxCount = c;
            maxRow = y;
          }
        }
        if (maxCount > 0) {
          const int32_t nextEnd = rows.RunEnd(maxRow, y2);
          const TDYm d2 = GetAreaDYm(x1, firstRow, x2, nextEnd, list);
          const int64_t dY2 = d2.medianBottom, dH2 = d2.medianHeight;
          if (double(nextEnd) <= double(dY2) + double(dH2) * Options.SpY) {
            const int64_t t = TruncSat(double(dH2) * Options.SpChar);
            if (dH2 - t <= dH && dH <= dH2 + t) {
              dH = dH2;
              dY = dY2;
              lineEnd = nextEnd;
              merged = true;
            }
          }
        }
      } while (merged);
    }
  }
  if (lineEnd == y2 && top == y1 && whole) {
    PutArea(x1, y1, x2, y2);
    co_return;
  }
  co_await ScanGVAreaStep(x1, top, x2, lineEnd, &list);
  if (lineEnd + 1 < y2) co_await ScanGVAreaStep(x1, lineEnd + 1, x2, y2, &list);
}

void TAnalysis::PutArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TAreaParams p = GetAreaParameters(x1, y1, x2, y2);
  SetAreaParameters(x1, y1, x2, y2, p.medianWidth, p.medianHeight);
  if (p.count == 0) return;
  ShowSpeed(TWorkBox::AreaSpeed, AreaFoundCount);
  ++AreaFoundCount;
  progress_->SetCount(TWorkBox::AreaCount, AreaFoundCount);
  progress_->ProcessMessages();
  TAreaRec a;
  a.Left = x1;
  a.Top = y1;
  a.Right = x2;
  a.Bottom = y2;
  a.CharWidth = p.medianWidth;
  a.CharHeight = p.medianHeight;
  a.RegionCount = p.count;
  AreaList.Add(a);
}
