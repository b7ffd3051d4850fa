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
int32_t Depth(const TBitmap& mask, const TGeometry& g, TEdge e, int32_t t) {
  const int32_t n = g.Inward(e);
  int32_t end = 0, gap = 0, x = 0, y = 0;
  bool started = false;
  for (int32_t i = 0; i < n; ++i) {
    g.Pixel(e, t, i, x, y);
    const bool dark = !mask.GetBit(x, y);
    if (!started) {
      if (dark) started = true, end = i + 1;
      else if (i + 1 >= kSlack) return 0;
    } else if (dark) {
      end = i + 1, gap = 0;
    } else if (++gap >= kGap) {
      break;
    }
  }
  return end;
}

// The largest value v at t such that some window of `window` positions
// around t holds only depths of v or more (a flat opening). Where `hang...`
// is set, windows may run off that end of the profile, which counts as
// going on with the end's own depth.
std::vector<int32_t> Opening(const std::vector<int32_t>& d, int32_t window, bool hangStart, bool hangEnd) {
  const int32_t len = int32_t(d.size());
  if (len == 0) return {};
  const int32_t w = std::clamp(window, 1, len);
  const int32_t before = hangStart ? w - 1 : 0, after = hangEnd ? w - 1 : 0;
  std::vector<int32_t> ext;
  ext.reserve(size_t(len + before + after));
  ext.insert(ext.end(), size_t(before), d.front());
  ext.insert(ext.end(), d.begin(), d.end());
  ext.insert(ext.end(), size_t(after), d.back());
  const int32_t n = int32_t(ext.size()), starts = n - w + 1;
  // Least depth of the window starting at s.
  std::vector<int32_t> least(size_t(starts), 0);
  std::deque<int32_t> q;
  for (int32_t i = 0; i < n; ++i) {
    while (!q.empty() && ext[size_t(q.back())] >= ext[size_t(i)]) q.pop_back();
    q.push_back(i);
    if (q.front() <= i - w) q.pop_front();
    if (i >= w - 1) least[size_t(i - w + 1)] = ext[size_t(q.front())];
  }
  // Best window holding position j: starts s from j - w + 1 to j.
  std::vector<int32_t> out(size_t(len), 0);
  q.clear();
  int32_t next = 0;
  for (int32_t j = 0; j < n; ++j) {
    for (; next <= std::min(j, starts - 1); ++next) {
      while (!q.empty() && least[size_t(q.back())] <= least[size_t(next)]) q.pop_back();
      q.push_back(next);
    }
    while (q.front() < j - w + 1) q.pop_front();
    if (j >= before && j < before + len) out[size_t(j - before)] = least[size_t(q.front())];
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

// The band's own depth where something may rest on it: the largest depth
// profile under `d` that changes by at most kBoundarySlope a position, and
// not below the band found by the opening.
constexpr double kBoundarySlope = 1.0 / 32;
std::vector<double> BandBoundary(const std::vector<int32_t>& d, const std::vector<int32_t>& band) {
  const size_t n = d.size();
  // Positions outside the band hold no run of it and bound nothing.
  const double none = HUGE_VAL;
  std::vector<double> b(n);
  for (size_t t = 0; t < n; ++t) b[t] = band[t] > 0 ? d[t] : none;
  for (size_t t = 1; t < n; ++t) b[t] = std::min(b[t], b[t - 1] + kBoundarySlope);
  for (size_t t = n - 1; t-- > 0;) b[t] = std::min(b[t], b[t + 1] + kBoundarySlope);
  for (size_t t = 0; t < n; ++t) b[t] = band[t] > 0 ? std::max(b[t], double(band[t])) : 0.0;
  return b;
}

// The band along an edge: the opening of the depths (breaks filled), kept
// only over stretches whose runs mostly end near the band's boundary. A
// photo running off the edge has dark runs of every length at the edge; the
// opening finds a thin floor under them, but their middle run reaches far
// deeper than that floor, so the stretch is no band.
std::vector<int32_t> FindBand(const std::vector<int32_t>& depth, const std::vector<int32_t>& closed, int32_t window,
                              bool hangStart, bool hangEnd) {
  std::vector<int32_t> band = Opening(closed, window, hangStart, hangEnd);
  const std::vector<double> boundary = BandBoundary(depth, band);
  const size_t n = band.size();
  std::vector<double> runs, floors;
  for (size_t t = 0; t < n;) {
    if (band[t] == 0) {
      ++t;
      continue;
    }
    size_t end = t;
    runs.clear();
    floors.clear();
    for (; end < n && band[end] > 0; ++end) {
      runs.push_back(depth[end]);
      floors.push_back(boundary[end]);
    }
    std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
    std::nth_element(floors.begin(), floors.begin() + floors.size() / 2, floors.end());
    if (runs[runs.size() / 2] > 2 * floors[floors.size() / 2] + kGap) std::fill(band.begin() + t, band.begin() + end, 0);
    t = end;
  }
  return band;
}

// How deep to clear at each position of an edge. Outside a band nothing.
// Inside, the whole dark run where it ends within the ragged allowance of
// the band's boundary, or where the excess is a wide low bump (the band's
// boundary bulging: at least kBumpLength long and no higher than a quarter
// of its length nor kBumpHeight); else, where something taller or
// narrower rests on the band, only the band. The first `head` and last
// `tail` positions lie in the other edges' bands at the corners, where the
// runs go on through that band: there only this band is cleared, and they
// belong to no bump.
constexpr int32_t kBumpLength = 32;
constexpr int32_t kBumpHeight = 64;
std::vector<int32_t> BandRemoval(const std::vector<int32_t>& d, const std::vector<int32_t>& band, size_t head,
                                 size_t tail) {
  const size_t n = d.size();
  const std::vector<double> boundary = BandBoundary(d, band);
  std::vector<int32_t> r(n, 0);
  auto within = [&](size_t t) {
    return double(d[t]) <= boundary[t] + RaggedAllowance(int32_t(boundary[t]));
  };
  const size_t inner = n - std::min(n, tail);
  for (size_t t = 0; t < n;) {
    if (band[t] == 0) {
      ++t;
      continue;
    }
    if (within(t) || t < head || t >= inner) {
      r[t] = within(t) ? d[t] : int32_t(boundary[t]);
      ++t;
      continue;
    }
    // A stretch of the band where the runs reach past it.
    size_t end = t;
    double excess = 0;
    while (end < inner && band[end] > 0 && !within(end)) {
      excess = std::max(excess, d[end] - boundary[end]);
      ++end;
    }
    const double length = double(end - t);
    const bool bulge = length >= kBumpLength && excess <= std::min(length / 4, double(kBumpHeight));
    for (; t < end; ++t) r[t] = bulge ? d[t] : int32_t(boundary[t]);
  }
  return r;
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
  for (TEdge e : kEdges) {
    depth[e].resize(size_t(g.Length(e)));
    for (int32_t t = 0; t < g.Length(e); ++t) depth[e][size_t(t)] = Depth(mask, g, e, t);
    closed[e] = Closing(depth[e]);
    plain[e] = FindBand(depth[e], closed[e], g.Length(e) / kBandShareDivisor, false, false);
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
    int32_t head = std::min(len, nearEnd(plain[first.other], first.otherAtStart));
    int32_t tail = std::min(len, nearEnd(plain[last.other], last.otherAtStart));
    const int32_t through = g.Inward(e) / 2;
    if (head > 0)
      while (head < len && depth[e][size_t(head)] >= through) ++head;
    if (tail > 0)
      while (tail < len && depth[e][size_t(len - 1 - tail)] >= through) ++tail;
    std::vector<int32_t> own = closed[e];
    std::fill(own.begin(), own.begin() + head, 0);
    std::fill(own.end() - tail, own.end(), 0);
    // A corner is bare when no band reaches it along either edge; a wedge
    // there must be dark right at the corner.
    const bool bareStart = head == 0 && nearEnd(plain[e], true) == 0 && depth[e].front() > 0;
    const bool bareEnd = tail == 0 && nearEnd(plain[e], false) == 0 && depth[e].back() > 0;
    std::vector<int32_t> band = FindBand(depth[e], own, len / kBandShareDivisor, bareStart, bareEnd);
    // A band reaching the other band goes on into the corner.
    if (head > 0 && head < len) std::fill(band.begin(), band.begin() + head, band[size_t(head)]);
    if (tail > 0 && tail < len) std::fill(band.end() - tail, band.end(), band[size_t(len - tail - 1)]);
    removal[e] = BandRemoval(depth[e], band, size_t(head), size_t(tail));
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
