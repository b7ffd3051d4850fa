// Area scanning: regions grouped into sections at wide vertical gaps,
// columns at wide horizontal gaps, and blocks of lines of matching spacing
// and letter height. Works on region rectangles only.
//
// Every step works on the regions overlapping its box. A nested box lies
// inside its caller's, so that is the caller's list cut down; and the
// results depend on the list only as a set (profiles, medians, counts).
//
// The scan keeps those lists as views of one array of boxes, sorted by top
// row, so that a nested list is found without walking the caller's:
// - A step cuts its box only at rows (or columns) that no region of its
//   list occupies, and every well-formed box occupies a run of rows (or
//   columns) without a gap. So each box of the list lies in exactly one of
//   the pieces: a row piece takes the boxes whose first row inside the box
//   falls in it, a contiguous range of the sorted array; a column piece
//   takes those whose first column falls in it, sorted out in one pass.
// - A band of whole runs of occupied rows likewise holds the boxes whose
//   first row falls in it, which gives the medians of a band of lines.
// - An area's box is a step's box, so its regions are that step's list.
// Boxes that end before they start (only a damaged list file holds them)
// follow none of this: they are kept apart and tested one by one.
#include <algorithm>
#include <cmath>
#include <limits>

#include "Analysis.h"

namespace {

using TAreaBox = TAnalysis::TAreaBox;
using TAreaSet = TAnalysis::TAreaSet;
using TBoxes = std::span<const TAreaBox>;

// Truncation toward zero that saturates instead of overflowing for huge
// option values.
int64_t TruncSat(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9.2e18) return std::numeric_limits<int64_t>::max() / 2;
  if (v <= -9.2e18) return std::numeric_limits<int64_t>::min() / 2;
  return int64_t(v);
}

bool WellFormed(const TRegionRec& r) { return r.Left <= r.Right && r.Top <= r.Bottom; }

template <class F>
void ForEach(const TAreaSet& set, F f) {
  for (const TAreaBox& r : set.sorted) f(r);
  for (const TAreaBox& r : set.odd) f(r);
}

// Occupancy of one step's box: how many regions of its working list span
// each row (or column) of the box. A region of the list always overlaps
// the box, so only its own extent along the axis matters.
class TProfile {
 public:
  TProfile(const TAreaSet& set, int32_t first, int32_t last, bool rows) : first_(first) {
    const int64_t n = int64_t(last) - first + 1;
    counts_.assign(size_t(n > 0 ? n + 1 : 1), 0);
    if (n <= 0) return;
    ForEach(set, [&](const TAreaBox& r) {
      const int64_t a = std::max<int64_t>(rows ? r.Top : r.Left, first);
      const int64_t b = std::min<int64_t>(rows ? r.Bottom : r.Right, last);
      if (a > b) return;
      ++counts_[size_t(a - first)];
      --counts_[size_t(b - first + 1)];
    });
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

// The value a median list holds for v: its low 16 bits.
int16_t Low16(int32_t v) { return int16_t(uint16_t(uint32_t(v) & 0xFFFF)); }

// The element a sorted list would hold at Count / 2; 0 for none.
int16_t MedianOf(std::vector<int16_t>& values) {
  if (values.empty()) return 0;
  const auto mid = values.begin() + std::ptrdiff_t(values.size() / 2);
  std::nth_element(values.begin(), mid, values.end());
  return *mid;
}

int16_t MedianExtent(const TAreaSet& set, bool heights) {
  std::vector<int16_t> values;
  values.reserve(set.sorted.size() + set.odd.size());
  ForEach(set, [&](const TAreaBox& r) {
    values.push_back(Low16(heights ? Extent(r.Top, r.Bottom) : Extent(r.Left, r.Right)));
  });
  return MedianOf(values);
}

// The sorted boxes whose first row at or below `top` lies in a..b.
TBoxes RowBand(TBoxes sorted, int32_t top, int32_t a, int32_t b) {
  auto first = [top](const TAreaBox& r) { return std::max(r.Top, top); };
  const auto lo = std::partition_point(sorted.begin(), sorted.end(), [&](const TAreaBox& r) { return first(r) < a; });
  const auto hi = std::partition_point(lo, sorted.end(), [&](const TAreaBox& r) { return first(r) <= b; });
  return sorted.subspan(size_t(lo - sorted.begin()), size_t(hi - lo));
}

// The odd boxes overlapping a box, tested one by one.
TBoxes OddIn(TBoxes odd, int32_t x1, int32_t y1, int32_t x2, int32_t y2, std::vector<TAreaBox>& store) {
  store.clear();
  for (const TAreaBox& r : odd)
    if (RecordOverlaps(r, x1, y1, x2, y2)) store.push_back(r);
  return store;
}

struct TColumn {
  int32_t start, end;
  bool whole;
};

// Splits the sorted boxes of a box whose left column is x1 by the column
// their first column at or right of x1 falls in; each part stays sorted.
// Part c is parts[offsets[c] .. offsets[c + 1]).
void SplitByColumn(TBoxes sorted, int32_t x1, const std::vector<TColumn>& columns, std::vector<TAreaBox>& parts,
                   std::vector<size_t>& offsets) {
  std::vector<int32_t> part(sorted.size(), -1);
  offsets.assign(columns.size() + 1, 0);
  for (size_t i = 0; i < sorted.size(); ++i) {
    const int32_t first = std::max(sorted[i].Left, x1);
    const auto it = std::upper_bound(columns.begin(), columns.end(), first,
                                     [](int32_t v, const TColumn& c) { return v < c.start; });
    if (it == columns.begin() || first > (it - 1)->end) continue;
    part[i] = int32_t(it - columns.begin() - 1);
    ++offsets[size_t(part[i]) + 1];
  }
  for (size_t c = 0; c < columns.size(); ++c) offsets[c + 1] += offsets[c];
  parts.resize(offsets.back());
  std::vector<size_t> next(offsets.begin(), offsets.end() - 1);
  for (size_t i = 0; i < sorted.size(); ++i)
    if (part[i] >= 0) parts[next[size_t(part[i])]++] = sorted[i];
}

}  // namespace

TAnalysis::TWorkList TAnalysis::WorkingList(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  TWorkList list;
  for (const TRegionRec& r : RegionList.Items())
    if (RecordOverlaps(r, x1, y1, x2, y2)) list.push_back(r);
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

TAnalysis::TAreaSet TAnalysis::AreaSetOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                         std::vector<TAreaBox>& store) const {
  std::vector<TAreaBox> sorted, odd;
  const std::vector<TRegionRec>& all = RegionList.Items();
  for (size_t i = 0; i < all.size(); ++i) {
    const TRegionRec& r = all[i];
    if (!RecordOverlaps(r, x1, y1, x2, y2)) continue;
    (WellFormed(r) ? sorted : odd).push_back({r.Left, r.Top, r.Right, r.Bottom, int32_t(i)});
  }
  // By the first row at or below y1, in RegionList order within a row.
  store.resize(sorted.size() + odd.size());
  const int64_t rows = int64_t(y2) - y1 + 1;
  if (rows > 0 && rows <= 4 * int64_t(sorted.size()) + 4096) {
    std::vector<size_t> next(size_t(rows) + 1, 0);
    for (const TAreaBox& r : sorted) ++next[size_t(std::max(r.Top, y1) - y1) + 1];
    for (size_t k = 1; k < next.size(); ++k) next[k] += next[k - 1];
    for (const TAreaBox& r : sorted) store[next[size_t(std::max(r.Top, y1) - y1)]++] = r;
  } else {
    std::stable_sort(sorted.begin(), sorted.end(),
                     [y1](const TAreaBox& a, const TAreaBox& b) { return std::max(a.Top, y1) < std::max(b.Top, y1); });
    std::copy(sorted.begin(), sorted.end(), store.begin());
  }
  std::copy(odd.begin(), odd.end(), store.begin() + std::ptrdiff_t(sorted.size()));
  const TBoxes all2(store);
  return {all2.first(sorted.size()), all2.subspan(sorted.size())};
}

void TAnalysis::ScanGVArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<TAreaBox> store;
  ScanGVAreaStep(x1, y1, x2, y2, AreaSetOf(x1, y1, x2, y2, store)).Run();
}

void TAnalysis::ScanHArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  std::vector<TAreaBox> store;
  ScanHAreaStep(x1, y1, x2, y2, AreaSetOf(x1, y1, x2, y2, store)).Run();
}

void TAnalysis::ScanVArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole) {
  std::vector<TAreaBox> store;
  ScanVAreaStep(x1, y1, x2, y2, whole, AreaSetOf(x1, y1, x2, y2, store)).Run();
}

TAnalysis::TDYm TAnalysis::BandMedians(int32_t x1, int32_t y1, int32_t x2, int32_t ya, int32_t yb,
                                       TAreaSet set) const {
  // The band is whole runs of occupied rows of the step's box (top row y1).
  std::vector<TAreaBox> store;
  const TAreaSet band{RowBand(set.sorted, y1, ya, yb), OddIn(set.odd, x1, ya, x2, yb, store)};
  std::vector<int16_t> heights, bottoms;
  ForEach(band, [&](const TAreaBox& r) {
    heights.push_back(Low16(Extent(r.Top, r.Bottom)));
    bottoms.push_back(Low16(r.Bottom));
  });
  TDYm d;
  d.medianHeight = MedianOf(heights);
  d.medianBottom = MedianOf(bottoms);
  return d;
}

TStep<> TAnalysis::ScanGVAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAreaSet set) {
  ++AreaScanCount;
  progress_->SetCount(TWorkBox::AllAreaCount, AreaScanCount);
  progress_->ProcessMessages();

  const int16_t medianH = MedianExtent(set, true);
  const TProfile rows(set, y1, y2, true);

  // The sections are found first: the nested steps change no box.
  std::vector<std::pair<int32_t, int32_t>> sections;
  const int32_t y = rows.NextOccupied(y1, y2);
  if (y <= y2) {
    int32_t sectionTop = y, next = y;
    for (;;) {
      const int32_t lineEnd = rows.RunEnd(next, y2);
      next = rows.NextOccupied(lineEnd + 1, y2);
      if (next == y2 + 1) {
        sections.emplace_back(sectionTop, lineEnd);
        break;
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
      sections.emplace_back(sectionTop, lineEnd);
      sectionTop = next;
    }
  }

  std::vector<TAreaBox> odd;
  for (const auto& [top, bottom] : sections)
    co_await ScanHAreaStep(x1, top, x2, bottom,
                           {RowBand(set.sorted, y1, top, bottom), OddIn(set.odd, x1, top, x2, bottom, odd)});
}

TStep<> TAnalysis::ScanHAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAreaSet set) {
  const int16_t medianW = MedianExtent(set, false);
  const TProfile cols(set, x1, x2, false);

  std::vector<TColumn> columns;
  const int32_t x = cols.NextOccupied(x1, x2);
  if (x > x2) co_return;
  bool whole = false;
  int32_t colStart = x, pos = x;
  for (;;) {
    const int32_t colEnd = cols.RunEnd(pos, x2);
    const int32_t nxt = cols.NextOccupied(colEnd + 1, x2);
    if (colStart == x1 && colEnd == x2) whole = true;
    if (nxt == x2 + 1) {
      columns.push_back({colStart, colEnd, whole});
      break;
    }
    const int64_t gap = int64_t(nxt) - colEnd + 1;
    if (double(medianW) * Options.SpX > double(gap)) {
      pos = nxt;
      continue;
    }
    columns.push_back({colStart, colEnd, whole});
    colStart = nxt;
    pos = nxt;
  }

  std::vector<TAreaBox> parts, odd;
  std::vector<size_t> offsets;
  if (columns.size() > 1) SplitByColumn(set.sorted, x1, columns, parts, offsets);
  for (size_t c = 0; c < columns.size(); ++c) {
    const TColumn& col = columns[c];
    // A single column keeps every box of the list.
    const TBoxes sorted =
        columns.size() == 1 ? set.sorted : TBoxes(parts).subspan(offsets[c], offsets[c + 1] - offsets[c]);
    co_await ScanVAreaStep(col.start, y1, col.end, y2, col.whole,
                           {sorted, OddIn(set.odd, col.start, y1, col.end, y2, odd)});
  }
}

TStep<> TAnalysis::ScanVAreaStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole, TAreaSet set) {
  const TProfile rows(set, y1, y2, true);

  const int32_t top = rows.NextOccupied(y1, y2);
  if (top > y2) co_return;
  int32_t lineEnd = rows.RunEnd(top, y2);
  if (lineEnd < y2) {
    const TDYm first = BandMedians(x1, y1, x2, top, lineEnd, set);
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
          const TDYm d2 = BandMedians(x1, y1, x2, firstRow, nextEnd, set);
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
    PutAreaOf(x1, y1, x2, y2, set);
    co_return;
  }
  std::vector<TAreaBox> odd;
  co_await ScanGVAreaStep(x1, top, x2, lineEnd,
                          {RowBand(set.sorted, y1, top, lineEnd), OddIn(set.odd, x1, top, x2, lineEnd, odd)});
  if (lineEnd + 1 < y2)
    co_await ScanGVAreaStep(x1, lineEnd + 1, x2, y2,
                            {RowBand(set.sorted, y1, lineEnd + 1, y2), OddIn(set.odd, x1, lineEnd + 1, x2, y2, odd)});
}

void TAnalysis::PutArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TAreaParams p = GetAreaParameters(x1, y1, x2, y2);
  SetAreaParameters(x1, y1, x2, y2, p.medianWidth, p.medianHeight);
  StoreArea(x1, y1, x2, y2, p);
}

void TAnalysis::PutAreaOf(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TAreaSet set) {
  std::vector<int16_t> heights, widths;
  ForEach(set, [&](const TAreaBox& r) {
    heights.push_back(Low16(Extent(r.Top, r.Bottom)));
    widths.push_back(Low16(Extent(r.Left, r.Right)));
  });
  TAreaParams p;
  p.count = int32_t(heights.size());
  p.medianHeight = MedianOf(heights);
  p.medianWidth = MedianOf(widths);
  std::vector<TRegionRec>& all = RegionList.Items();
  ForEach(set, [&](const TAreaBox& r) {
    all[size_t(r.Index)].CharWidth = p.medianWidth;
    all[size_t(r.Index)].CharHeight = p.medianHeight;
  });
  StoreArea(x1, y1, x2, y2, p);
}

void TAnalysis::StoreArea(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const TAreaParams& p) {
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
