#include "ScanBorder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <vector>

#include "PageInk.h"

namespace {

// A band may begin this many pixels in from the edge (scanners often leave
// a thin white frame outside their dark border).
constexpr int32_t kSlack = 32;
// White runs shorter than this inside a band are specks of the band.
constexpr int32_t kGap = 4;
// A band has paper after it: this much white past its runs, at a quarter
// of its positions at least (between lines of text close to it, say). A
// photo running off the edge has its next dots right after each dark run.
constexpr int32_t kClear = 16;
// Breaks along the edge narrower than this do not split a band.
constexpr int32_t kBreak = 8;
// A band runs along at least this share of its edge.
constexpr int32_t kBandShareDivisor = 4;

// How far past a band's depth a run may reach and still go with the band:
// the raggedness of its inner boundary.
int32_t RaggedAllowance(int32_t band) { return std::clamp(band / 8, 4, 16); }

enum TEdge { eLeft, eTop, eRight, eBottom };
constexpr TEdge kEdges[] = {eLeft, eTop, eRight, eBottom};

// Positions along an edge count from the top (left and right edges) or from
// the left (top and bottom edges); depths count inward from the edge.
struct TGeometry {
  int32_t width, height;
  int32_t Length(TEdge e) const { return e == eLeft || e == eRight ? height : width; }
  int32_t Inward(TEdge e) const { return e == eLeft || e == eRight ? width : height; }
  void Pixel(TEdge e, int32_t t, int32_t i, int32_t& x, int32_t& y) const {
    switch (e) {
      case eLeft: x = i, y = t; break;
      case eRight: x = width - 1 - i, y = t; break;
      case eTop: x = t, y = i; break;
      case eBottom: x = t, y = height - 1 - i; break;
    }
  }
};

// How far the dark run at position t reaches in from the edge: 0 when no
// dark pixel lies within kSlack of the edge, else the depth just past the
// run's last dark pixel, the run ending at the first white gap of kGap.
// `clear` tells whether paper follows the run: kClear white pixels, or the
// far side of the page.
int32_t Depth(const TBitmap& mask, const TGeometry& g, TEdge e, int32_t t, bool& clear) {
  const int32_t n = g.Inward(e);
  int32_t end = 0, gap = 0, x = 0, y = 0;
  bool started = false;
  clear = false;
  for (int32_t i = 0; i < n; ++i) {
    g.Pixel(e, t, i, x, y);
    const bool dark = !mask.GetBit(x, y);
    if (!started) {
      if (dark) started = true, end = i + 1;
      else if (i + 1 >= kSlack) return 0;
    } else if (dark) {
      if (gap >= kGap) return end;
      end = i + 1, gap = 0;
    } else if (++gap >= kClear) {
      clear = true;
      return end;
    }
  }
  clear = true;
  return end;
}

// The largest value v at t such that some window of `window` positions
// holding t has only depths of v or more (a flat opening).
std::vector<int32_t> Opening(const std::vector<int32_t>& d, int32_t window) {
  const int32_t n = int32_t(d.size());
  if (n == 0) return {};
  const int32_t w = std::clamp(window, 1, n), starts = n - w + 1;
  // Least depth of the window starting at s.
  std::vector<int32_t> least(size_t(starts), 0);
  std::deque<int32_t> q;
  for (int32_t i = 0; i < n; ++i) {
    while (!q.empty() && d[size_t(q.back())] >= d[size_t(i)]) q.pop_back();
    q.push_back(i);
    if (q.front() <= i - w) q.pop_front();
    if (i >= w - 1) least[size_t(i - w + 1)] = d[size_t(q.front())];
  }
  // Best window holding position j: starts s from j - w + 1 to j.
  std::vector<int32_t> out(size_t(n), 0);
  q.clear();
  int32_t next = 0;
  for (int32_t j = 0; j < n; ++j) {
    for (; next <= std::min(j, starts - 1); ++next) {
      while (!q.empty() && least[size_t(q.back())] <= least[size_t(next)]) q.pop_back();
      q.push_back(next);
    }
    while (q.front() < j - w + 1) q.pop_front();
    out[size_t(j)] = least[size_t(q.front())];
  }
  return out;
}

// The depths with dips narrower than kBreak filled (a flat closing).
std::vector<int32_t> Closing(const std::vector<int32_t>& d) {
  const size_t n = d.size();
  if (n == 0) return {};
  const size_t w = std::min<size_t>(kBreak, n);
  // Greatest depth of each window of w, then the least of those covering t.
  std::vector<int32_t> most(n - w + 1), out(n);
  for (size_t s = 0; s + w <= n; ++s) most[s] = *std::max_element(d.begin() + s, d.begin() + s + w);
  for (size_t t = 0; t < n; ++t) {
    const size_t lo = t >= w - 1 ? t - (w - 1) : 0, hi = std::min(t, n - w);
    out[t] = *std::min_element(most.begin() + lo, most.begin() + hi + 1);
  }
  return out;
}

// The corner at the start (first == true) or end of an edge, as the other
// edge meeting there and which end of it.
struct TCornerEnd {
  TEdge other;
  bool otherAtStart;
};
TCornerEnd Corner(TEdge e, bool atStart) {
  switch (e) {
    case eLeft: return atStart ? TCornerEnd{eTop, true} : TCornerEnd{eBottom, true};
    case eRight: return atStart ? TCornerEnd{eTop, false} : TCornerEnd{eBottom, false};
    case eTop: return atStart ? TCornerEnd{eLeft, true} : TCornerEnd{eRight, true};
    case eBottom: return atStart ? TCornerEnd{eLeft, false} : TCornerEnd{eRight, false};
  }
  return {eTop, true};
}

// The largest profile under `d` (taken only where there is a band) that
// changes by at most `slope` a position, and not below the band itself.
std::vector<double> UnderProfile(const std::vector<double>& d, const std::vector<int32_t>& band, double slope) {
  const size_t n = d.size();
  // Positions outside the band hold no run of it and bound nothing.
  std::vector<double> b(n);
  for (size_t t = 0; t < n; ++t) b[t] = band[t] > 0 ? d[t] : HUGE_VAL;
  for (size_t t = 1; t < n; ++t) b[t] = std::min(b[t], b[t - 1] + slope);
  for (size_t t = n - 1; t-- > 0;) b[t] = std::min(b[t], b[t + 1] + slope);
  for (size_t t = 0; t < n; ++t) b[t] = band[t] > 0 ? std::max(b[t], double(band[t])) : 0.0;
  return b;
}

// The band's own depth along the edge, where things may rest on it. First
// a boundary that hardly bends (kSteadySlope), which stays low under a
// photo standing on the band; runs reaching kBumpHeight past it are such
// things, and stand in at that boundary. Then one that follows the band's
// wander (kWanderSlope) under what is left.
constexpr double kSteadySlope = 1.0 / 32;
constexpr double kWanderSlope = 1.0 / 4;
constexpr int32_t kBumpHeight = 64;
std::vector<double> BandBoundary(const std::vector<int32_t>& d, const std::vector<int32_t>& band) {
  const std::vector<double> runs(d.begin(), d.end());
  std::vector<double> rest = UnderProfile(runs, band, kSteadySlope);
  for (size_t t = 0; t < d.size(); ++t) rest[t] = d[t] > rest[t] + kBumpHeight ? rest[t] : runs[t];
  return UnderProfile(rest, band, kWanderSlope);
}

// The band along an edge: the opening of the depths (breaks filled), kept
// only over stretches that look like a band: paper follows the runs at a
// quarter of the positions or more, and the runs mostly end near the
// band's boundary. A photo running off the edge fails both: its next dots
// follow each dark run, and its runs reach far past the thin floor the
// opening finds under them.
std::vector<int32_t> FindBand(const std::vector<int32_t>& depth, const std::vector<uint8_t>& clear,
                              const std::vector<int32_t>& closed, int32_t window) {
  std::vector<int32_t> band = Opening(closed, window);
  const std::vector<double> boundary = BandBoundary(depth, band);
  const size_t n = band.size();
  std::vector<double> runs, floors;
  for (size_t t = 0; t < n;) {
    if (band[t] == 0) {
      ++t;
      continue;
    }
    size_t end = t, cleared = 0;
    runs.clear();
    floors.clear();
    for (; end < n && band[end] > 0; ++end) {
      runs.push_back(depth[end]);
      floors.push_back(boundary[end]);
      cleared += clear[end];
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    std::nth_element(floors.begin(), floors.begin() + floors.size() / 2, floors.end());
    const bool paper = 4 * cleared >= runs.size();
    const bool steady = runs[runs.size() / 2] <= 2 * floors[floors.size() / 2] + kGap;
    if (!paper || !steady) std::fill(band.begin() + t, band.begin() + end, 0);
    t = end;
  }
  return band;
}

// How deep to clear at each position of an edge. Outside a band nothing.
// Inside, the whole dark run where it ends within the ragged allowance of
// the band's boundary, or where the excess is a wide low bump (the band's
// boundary bulging: at least kBumpLength long and no higher than a quarter
// of its length nor kBumpHeight); else, where something taller or
// narrower rests on the band, only the band. A tooth (at most kToothWidth
// positions wide, up to kToothHeight allowances high and never more than
// kToothMost) goes with the band. The allowance grows with the
// band's own raggedness: twice the middle excess over the band, so teeth
// all along a ragged band go while a photo resting on a part of it stays.
// The first `head` and last `tail` positions lie in the other edges' bands
// at the corners, where the runs go on through that band: there only this
// band is cleared, and they belong to no bump.
constexpr int32_t kBumpLength = 32;
constexpr int32_t kToothWidth = 8;
constexpr double kToothHeight = 3;
constexpr int32_t kToothMost = 24;
std::vector<int32_t> BandRemoval(const std::vector<int32_t>& d, const std::vector<int32_t>& band, size_t head,
                                 size_t tail) {
  const size_t n = d.size(), inner = n - std::min(n, tail);
  const std::vector<double> boundary = BandBoundary(d, band);
  std::vector<int32_t> r(n, 0);
  std::vector<double> excess;
  for (size_t from = 0; from < n;) {
    if (band[from] == 0) {
      ++from;
      continue;
    }
    size_t to = from;
    while (to < n && band[to] > 0) ++to;
    excess.clear();
    for (size_t t = std::max(from, head); t < std::min(to, inner); ++t) excess.push_back(d[t] - boundary[t]);
    double ragged = 0;
    if (!excess.empty()) {
      std::nth_element(excess.begin(), excess.begin() + excess.size() / 2, excess.end());
      ragged = std::min(3 * excess[excess.size() / 2], double(kBumpHeight));
    }
    auto within = [&](size_t t) {
      return double(d[t]) <= boundary[t] + std::max(double(RaggedAllowance(int32_t(boundary[t]))), ragged);
    };
    for (size_t t = from; t < to;) {
      if (within(t) || t < head || t >= inner) {
        // In a corner the run goes on through the other band; this band's
        // teeth there go, up to tooth height.
        const double allowance = std::max(double(RaggedAllowance(int32_t(boundary[t]))), ragged);
        r[t] = within(t) ? d[t] : int32_t(std::min(double(d[t]), boundary[t] + std::min(kToothHeight * allowance, double(kToothMost))));
        ++t;
        continue;
      }
      // A stretch of the band where the runs reach past it.
      size_t end = t;
      double most = 0;
      while (end < std::min(to, inner) && !within(end)) {
        most = std::max(most, d[end] - boundary[end]);
        ++end;
      }
      const double length = double(end - t);
      const double allowance = std::max(double(RaggedAllowance(int32_t(boundary[t]))), ragged);
      const bool bulge = length >= kBumpLength && most <= std::min(length / 4, double(kBumpHeight));
      const bool tooth = length <= kToothWidth && most <= std::min(kToothHeight * allowance, double(kToothMost));
      for (; t < end; ++t) r[t] = bulge || tooth ? d[t] : int32_t(boundary[t]);
    }
    from = to;
  }
  return r;
}

// A dark wedge in a corner that no band reaches: from the corner along the
// edge the runs shorten (within the ragged allowance) without a break. It
// counts when it runs on for kWedgeLength and is kWedgeDepth deep at the
// corner; text or a photo in a corner gives runs that rise and fall.
constexpr int32_t kWedgeLength = 64;
constexpr int32_t kWedgeDepth = 16;
int32_t WedgeLength(const std::vector<int32_t>& d, bool fromStart) {
  const size_t n = d.size();
  auto at = [&](size_t i) { return d[fromStart ? i : n - 1 - i]; };
  if (n == 0 || at(0) < kWedgeDepth) return 0;
  int32_t least = at(0);
  size_t m = 0;
  for (; m < n && at(m) > 0 && at(m) <= least + RaggedAllowance(least); ++m) least = std::min(least, at(m));
  return m >= size_t(kWedgeLength) ? int32_t(m) : 0;
}

}  // namespace

TScanBorder RemoveScanBorder(TBitmap& page) {
  TScanBorder result;
  if (page.Empty()) return result;
  const bool colour = page.PixelFormat() == TPixelFormat::pf24bit;
  if (!colour && page.PixelFormat() != TPixelFormat::pf1bit) return result;
  TBitmap dark;
  if (colour) dark = DarkMask(page);
  const TBitmap& mask = colour ? dark : page;
  const TGeometry g{page.Width(), page.Height()};

  // Depths along each edge; the same with narrow breaks filled, which is
  // what bands are looked for in; and the bands found in it alone.
  std::array<std::vector<int32_t>, 4> depth, closed, plain;
  std::array<std::vector<uint8_t>, 4> clear;
  for (TEdge e : kEdges) {
    depth[e].resize(size_t(g.Length(e)));
    clear[e].resize(size_t(g.Length(e)));
    for (int32_t t = 0; t < g.Length(e); ++t) {
      bool c = false;
      depth[e][size_t(t)] = Depth(mask, g, e, t, c);
      clear[e][size_t(t)] = c;
    }
    closed[e] = Closing(depth[e]);
    plain[e] = FindBand(depth[e], clear[e], closed[e], g.Length(e) / kBandShareDivisor);
  }
  // The deepest band near one end of an edge (within kSlack of the corner,
  // where a white frame may lie).
  auto nearEnd = [](const std::vector<int32_t>& v, bool atStart) {
    const size_t n = std::min<size_t>(kSlack, v.size());
    return atStart ? *std::max_element(v.begin(), v.begin() + n) : *std::max_element(v.end() - n, v.end());
  };
  std::array<std::vector<int32_t>, 4> removal;
  for (TEdge e : kEdges) {
    const int32_t len = g.Length(e);
    // Positions inside the other edge's band at a corner belong to that
    // band; they help no band along this edge.
    const TCornerEnd first = Corner(e, true), last = Corner(e, false);
    // The zone reaches on while the runs go through half the page: they are
    // that band's dark, followed along it.
    auto zone = [&](const TCornerEnd& c) {
      const int32_t b = nearEnd(plain[c.other], c.otherAtStart);
      return b > 0 ? std::min(len, b + 2 * RaggedAllowance(b)) : 0;
    };
    int32_t head = zone(first), tail = zone(last);
    const int32_t through = g.Inward(e) / 2;
    if (head > 0)
      while (head < len && depth[e][size_t(head)] >= through) ++head;
    if (tail > 0)
      while (tail < len && depth[e][size_t(len - 1 - tail)] >= through) ++tail;
    // Where the other bands cover the whole edge (a page dark all over)
    // the edge's band is what it shows alone.
    if (head + tail >= len) head = tail = 0;
    std::vector<int32_t> own = closed[e];
    std::fill(own.begin(), own.begin() + head, 0);
    std::fill(own.end() - tail, own.end(), 0);
    std::vector<int32_t> band = FindBand(depth[e], clear[e], own, len / kBandShareDivisor);
    // A band reaching the other band goes on into the corner.
    if (head > 0 && head < len) std::fill(band.begin(), band.begin() + head, band[size_t(head)]);
    if (tail > 0 && tail < len) std::fill(band.end() - tail, band.end(), band[size_t(len - tail - 1)]);
    removal[e] = BandRemoval(depth[e], band, size_t(head), size_t(tail));
    // Wedges, in corners that no band reaches along either edge.
    for (bool atStart : {true, false}) {
      if ((atStart ? head : tail) > 0 || nearEnd(plain[e], atStart) > 0) continue;
      const int32_t m = WedgeLength(depth[e], atStart);
      for (int32_t i = 0; i < m; ++i) {
        const size_t t = size_t(atStart ? i : len - 1 - i);
        removal[e][t] = std::max(removal[e][t], depth[e][t]);
      }
    }
  }
  // Turned white only now: every depth above was read from the page as it
  // came (a 1-bit page is its own mask).
  const TRGB white = CreateRGB(255, 255, 255);
  for (TEdge e : kEdges) {
    for (int32_t t = 0; t < g.Length(e); ++t) {
      const int32_t r = removal[e][size_t(t)];
      result.depth[e] = std::max(result.depth[e], r);
      for (int32_t i = 0; i < r; ++i) {
        int32_t x = 0, y = 0;
        g.Pixel(e, t, i, x, y);
        if (colour) {
          if (!(page.GetRGB(x, y) == white)) {
            ++result.pixels;
            page.SetRGB(x, y, white);
          }
        } else if (!page.GetBit(x, y)) {
          ++result.pixels;
          page.SetBit(x, y, true);
        }
      }
    }
  }
  if (result.Found()) page.Touch();
  return result;
}
