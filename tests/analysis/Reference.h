// Plain recursive readings of the scanning rules, one query at a time, as
// oracles for the scanning code (which keeps its depth off the stack and
// shortcuts its queries).
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/Analysis.h"

namespace reference {

// Region scanning as the rules read, one pixel at a time, recursive.
struct TRegionReference {
  const TPixelAccess& pa;
  uint32_t bg, pageBG;
  std::vector<TRegionRec> out;
  int scans = 0;

  uint32_t Get(int32_t x, int32_t y) const { return pa.GetPoint(x, y); }
  bool IsBG(int32_t x, int32_t y) const {
    const uint32_t m = pa.CompareMask();
    const uint32_t v = Get(x, y);
    return m && (v == (bg & m) || v == (pageBG & m));
  }
  bool RowBlank(int32_t y, int32_t x1, int32_t x2) const {
    for (int32_t x = x1; x <= x2; ++x)
      if (!IsBG(x, y)) return false;
    return true;
  }
  bool ColBlank(int32_t x, int32_t y1, int32_t y2, bool ext, int32_t lo, int32_t hi) const {
    for (int32_t y = y1; y <= y2; ++y)
      if (!(ext && lo < y && y < hi) && !IsBG(x, y)) return false;
    return true;
  }
  void Put(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TRegionRec r;
    r.Left = x1, r.Top = y1, r.Right = x2, r.Bottom = y2;
    r.CharWidth = x2 - x1 + 1, r.CharHeight = y2 - y1 + 1, r.BackColor = bg;
    out.push_back(r);
  }
  void Scan(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ext = false, int32_t lo = 0, int32_t hi = 0) {
    ++scans;
    int32_t top = y1;
    for (;;) {
      while (top <= y2 && ((ext && lo < top && top < hi) || RowBlank(top, x1, x2))) ++top;
      if (top > y2) return;
      int32_t bottom = top;
      while (bottom <= y2 && !RowBlank(bottom, x1, x2)) ++bottom;
      --bottom;
      int32_t left = x1;
      for (;;) {
        while (left <= x2 && ColBlank(left, top, bottom - 1, ext, lo, hi)) ++left;
        if (left > x2) break;
        int32_t right = left;
        while (right <= x2 && !ColBlank(right, top, bottom - 1, ext, lo, hi)) ++right;
        --right;
        if (left == x1 && top == y1 && right == x2 && bottom == y2) {
          if (ext || Analis(x1, y1, x2, y2)) Put(x1, y1, x2, y2);
        } else {
          Scan(left, top, right, bottom, ext, lo, hi);
        }
        left = right + 1;
      }
      top = bottom + 1;
    }
  }
  bool Analis(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const int32_t W = x2 - x1 + 1, H = y2 - y1 + 1;
    bool result = true;
    if (W * H < 4) return false;
    std::vector<std::pair<uint32_t, int>> t;
    if (pa.depth == 1) {
      t = {{0, 0}, {1, 0}};
    } else {
      for (int32_t y = y1; y <= y2; ++y)
        for (int32_t x = x1; x <= x2; ++x) {
          const uint32_t v = Get(x, y);
          size_t i = 0;
          while (i < t.size() && t[i].first != v) ++i;
          if (i < t.size()) ++t[i].second;
          else if (t.size() < 4) t.push_back({v, 1});
          else {
            size_t m = 0;
            for (size_t j = 1; j < 4; ++j)
              if (t[j].second < t[m].second) m = j;
            t[m] = {v, 1};
          }
        }
    }
    auto largest = [&] {
      size_t m = 0;
      for (size_t j = 1; j < t.size(); ++j)
        if (t[j].second > t[m].second) m = j;
      return m;
    };
    if (!(t.size() == 4 && bg != pageBG)) {
      uint32_t boxBG = bg;
      if (bg == pageBG) {
        int own = -1;
        for (size_t j = 0; j < t.size(); ++j)
          if (t[j].first == bg) own = int(j);
        if (own < 0) boxBG = t[largest()].first;
        else if (t.size() >= 3 && t[largest()].second > t[size_t(own)].second) boxBG = t[largest()].first;
      }
      auto light = [&](int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2) {
        int n = 0;
        for (int32_t y = ay1; y <= ay2; ++y)
          for (int32_t x = ax1; x <= ax2; ++x) n += Get(x, y) == boxBG || Get(x, y) == pageBG;
        return n;
      };
      auto rowL = [&](int32_t y) { return light(x1, y, x2, y); };
      auto colL = [&](int32_t x) { return light(x, y1, x, y2); };
      if (H > 32 && W > 8) {
        const int32_t qh = H / 4, qw = W / 4;
        int32_t edges[4];
        bool found[4] = {false, false, false, false};
        struct Side {
          int32_t start, step, span;
          bool rows;
          int32_t count;
        } sides[4] = {{y1, 1, W, true, qh}, {y2, -1, W, true, qh - 1}, {x1, 1, H, false, qw}, {x2, -1, H, false, qw - 1}};
        for (int s = 0; s < 4; ++s) {
          auto L = [&](int32_t p) { return sides[s].rows ? rowL(p) : colL(p); };
          int32_t best = L(sides[s].start);
          edges[s] = sides[s].start;
          for (int32_t i = 1; i <= sides[s].count; ++i) {
            const int32_t p = sides[s].start + sides[s].step * i, c = L(p);
            if (c < best) {
              best = c;
              if (found[s]) break;
            } else if (!found[s] && (sides[s].span - best) / (sides[s].span - c + 1) > 10) {
              found[s] = true, edges[s] = p, best = c;
            } else if (found[s] && c > best) {
              edges[s] = p, best = c;
            }
          }
        }
        if (found[0] && found[1] && found[2] && found[3]) {
          result = false;
          const uint32_t saved = bg;
          bg = boxBG;
          Scan(edges[2], edges[0], edges[3], edges[1]);
          bg = saved;
        }
      }
      if (result && boxBG != bg && H > 8 && W > 8) {
        result = false;
        const uint32_t saved = bg;
        bg = boxBG;
        Scan(x1, y1, x2, y2);
        bg = saved;
      }
      if (W / H > 5) {
        int32_t best = rowL(y1), bestRow = y1, lineAbove = 0;
        bool found = false;
        for (int32_t y = y1 + 1; y <= y2; ++y) {
          const int32_t c = rowL(y);
          if (c > best) best = c, bestRow = y;
          else if (!found && (W - c) / (W - best + 1) > 10) lineAbove = bestRow, bestRow = y, best = c, found = true;
        }
        if (found) {
          result = false;
          if (lineAbove - y1 + 1 > 5) {
            const uint32_t saved = bg;
            bg = boxBG;
            Scan(x1, y1, x2, y2, true, lineAbove, bestRow);
            bg = saved;
          }
        }
      }
    }
    if (W / H > 15 || H / W > 15) result = false;
    return result;
  }
};

// Area scanning as the rules read: every query scans the call's working
// list, built afresh from the whole region list, and an area's parameters
// come from the whole region list.
struct TAreaReference {
  TRegionList regions;
  TAreaList areas;
  TAnalysisOptions o;
  int gv = 0;

  using L = std::vector<TRegionRec>;
  L List(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
    L l;
    for (const TRegionRec& r : regions.Items())
      if (RecordOverlaps(r, x1, y1, x2, y2)) l.push_back(r);
    return l;
  }
  // Regions of the list over row y within columns x1..x2.
  static int32_t Count(int32_t y, int32_t x1, int32_t x2, const L& l) {
    int32_t n = 0;
    for (const TRegionRec& r : l) n += RangesOverlap(x1, x2, r.Left, r.Right) && r.Top <= y && y <= r.Bottom;
    return n;
  }
  static bool Occ(int32_t y, int32_t x1, int32_t x2, const L& l) { return Count(y, x1, x2, l) > 0; }
  static bool OccX(int32_t x, int32_t y1, int32_t y2, const L& l) {
    for (const TRegionRec& r : l)
      if (RangesOverlap(y1, y2, r.Top, r.Bottom) && r.Left <= x && x <= r.Right) return true;
    return false;
  }
  static int16_t Median(const L& l, bool heights) {
    TSmallIntArray m;
    for (const TRegionRec& r : l) m.SortedAdd(heights ? r.Bottom - r.Top + 1 : r.Right - r.Left + 1);
    return m.Median();
  }
  // Median letter height and median bottom row of the list's regions in a box.
  static TAnalysis::TDYm DYm(int32_t xa, int32_t ya, int32_t xb, int32_t yb, const L& l) {
    TSmallIntArray h, b;
    for (const TRegionRec& r : l)
      if (RecordOverlaps(r, xa, ya, xb, yb)) h.SortedAdd(r.Bottom - r.Top + 1), b.SortedAdd(r.Bottom);
    TAnalysis::TDYm d;
    d.medianHeight = h.Median();
    d.medianBottom = b.Median();
    return d;
  }
  // Stores an area over its regions, which take its medians.
  void Put(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TSmallIntArray h, w;
    int32_t count = 0;
    for (const TRegionRec& r : regions.Items())
      if (RecordOverlaps(r, x1, y1, x2, y2)) h.SortedAdd(r.Bottom - r.Top + 1), w.SortedAdd(r.Right - r.Left + 1), ++count;
    for (TRegionRec& r : regions.Items())
      if (RecordOverlaps(r, x1, y1, x2, y2)) r.CharWidth = w.Median(), r.CharHeight = h.Median();
    if (count == 0) return;
    TAreaRec a;
    a.Left = x1, a.Top = y1, a.Right = x2, a.Bottom = y2;
    a.CharWidth = w.Median(), a.CharHeight = h.Median(), a.RegionCount = count;
    areas.Add(a);
  }

  void GV(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ++gv;
    const L l = List(x1, y1, x2, y2);
    const int16_t mh = Median(l, true);
    int32_t y = y1;
    while (y <= y2 && !Occ(y, x1, x2, l)) ++y;
    if (y > y2) return;
    int32_t sectionTop = y, next = y;
    for (;;) {
      int32_t lineEnd = next;
      while (lineEnd + 1 <= y2 && Occ(lineEnd + 1, x1, x2, l)) ++lineEnd;
      next = lineEnd + 1;
      while (next <= y2 && !Occ(next, x1, x2, l)) ++next;
      if (next == y2 + 1) {
        H(x1, sectionTop, x2, lineEnd);
        return;
      }
      int32_t upper = lineEnd, c0 = Count(lineEnd, x1, x2, l);
      for (int32_t k = lineEnd - 1; k > y1; --k) {
        const int32_t c = Count(k, x1, x2, l);
        if (c < c0) break;
        if (c > c0) upper = k;
        c0 = c;
      }
      int32_t lower = next;
      c0 = Count(next, x1, x2, l);
      for (int32_t k = next + 1; k < y2; ++k) {
        const int32_t c = Count(k, x1, x2, l);
        if (c < c0) break;
        if (c > c0) lower = k;
        c0 = c;
      }
      if (mh * o.SpGY > lower - upper + 1) continue;
      H(x1, sectionTop, x2, lineEnd);
      sectionTop = next;
    }
  }
  void H(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    const L l = List(x1, y1, x2, y2);
    const int16_t mw = Median(l, false);
    bool whole = false;
    int32_t x = x1;
    while (x <= x2 && !OccX(x, y1, y2, l)) ++x;
    if (x > x2) return;
    int32_t colStart = x, pos = x;
    for (;;) {
      int32_t colEnd = pos;
      while (colEnd + 1 <= x2 && OccX(colEnd + 1, y1, y2, l)) ++colEnd;
      int32_t nxt = colEnd + 1;
      while (nxt <= x2 && !OccX(nxt, y1, y2, l)) ++nxt;
      if (colStart == x1 && colEnd == x2) whole = true;
      if (nxt == x2 + 1) {
        V(colStart, y1, colEnd, y2, whole);
        return;
      }
      if (mw * o.SpX > nxt - colEnd + 1) {
        pos = nxt;
        continue;
      }
      V(colStart, y1, colEnd, y2, whole);
      colStart = pos = nxt;
    }
  }
  void V(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool whole) {
    const L l = List(x1, y1, x2, y2);
    int32_t top = y1;
    while (top <= y2 && !Occ(top, x1, x2, l)) ++top;
    if (top > y2) return;
    int32_t lineEnd = top;
    while (lineEnd + 1 <= y2 && Occ(lineEnd + 1, x1, x2, l)) ++lineEnd;
    if (lineEnd < y2) {
      TAnalysis::TDYm d = DYm(x1, top, x2, lineEnd, l);
      int32_t dY = d.medianBottom, dH = d.medianHeight;
      if (dH > 0 && lineEnd <= dY + dH * o.SpY) {
        bool merged = true;
        while (merged) {
          merged = false;
          int32_t maxCount = 0, maxRow = lineEnd + 1, firstRow = lineEnd + 1;
          bool seen = false;
          for (int32_t y = lineEnd + 1; y < int32_t(dH * o.SpY) + dY && y <= y2; ++y) {
            const int32_t c = Count(y, x1, x2, l);
            if (c > 0 && !seen) firstRow = y, seen = true;
            if (c > maxCount) maxCount = c, maxRow = y;
          }
          if (maxCount > 0) {
            int32_t nextEnd = maxRow;
            while (nextEnd + 1 <= y2 && Occ(nextEnd + 1, x1, x2, l)) ++nextEnd;
            const TAnalysis::TDYm d2 = DYm(x1, firstRow, x2, nextEnd, l);
            if (nextEnd <= d2.medianBottom + d2.medianHeight * o.SpY) {
              const int32_t t = int32_t(d2.medianHeight * o.SpChar);
              if (d2.medianHeight - t <= dH && dH <= d2.medianHeight + t) {
                dH = d2.medianHeight, dY = d2.medianBottom, lineEnd = nextEnd, merged = true;
              }
            }
          }
        }
      }
    }
    if (lineEnd == y2 && top == y1 && whole) {
      Put(x1, y1, x2, y2);
      return;
    }
    GV(x1, top, x2, lineEnd);
    if (lineEnd + 1 < y2) GV(x1, lineEnd + 1, x2, y2);
  }
};

}  // namespace reference
