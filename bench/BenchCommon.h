// Timing and reporting shared by the benchmarks.
//
// Ours and the peer run in alternating rounds (ours first in even rounds,
// the peer first in odd ones), after a warm-up of each, so that a busy
// machine, a cold cache or a CPU clock change moves both sides alike. Each
// side's figure is the median of its rounds; its spread is the
// interquartile range over the median.
//
// Every compared row is printed twice: once for people, once as a line
// that bench/run-all collects:
//
//   ROW<TAB>name<TAB>ours<TAB>peer<TAB>ratio<TAB>goal<TAB>spread
//
// name    what is compared, and what differs where a difference cannot be
//         helped ("ours expands to 24 bits"); no tabs. Values are in
//         milliseconds unless the name ends with another unit in brackets,
//         e.g. "[bytes]".
// ours, peer  the medians; ratio = ours / peer.
// goal    the largest ratio that meets the goal, or "-" for a row shown for
//         information.
// spread  "a%/b%": ours' and the peer's interquartile range over their
//         median, or "-".
#pragma once

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

inline double MsSince(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

struct TStats {
  double median = 0;
  double spread = 0;  // interquartile range / median
};

inline TStats Stats(std::vector<double> v) {
  TStats s;
  if (v.empty()) return s;
  std::sort(v.begin(), v.end());
  const auto at = [&](double q) {
    const double pos = q * double(v.size() - 1);
    const size_t lo = size_t(std::floor(pos)), hi = size_t(std::ceil(pos));
    return v[lo] + (v[hi] - v[lo]) * (pos - double(lo));
  };
  s.median = at(0.5);
  s.spread = s.median > 0 ? (at(0.75) - at(0.25)) / s.median : 0;
  return s;
}

struct TPair {
  TStats ours, peer;
  double Ratio() const { return peer.median > 0 ? ours.median / peer.median : 0; }
};

struct TOptions {
  int rounds = 11;  // timed rounds of each side
  int warmUp = 1;   // untimed calls of each side before the first round
  int inner = 1;    // calls per round; the round's figure is their mean
};

// Milliseconds per call of `fn`, over `inner` calls, each after an untimed
// `setup` (when given).
inline double TimeMs(const std::function<void()>& fn, const std::function<void()>& setup, int inner) {
  double total = 0;
  if (!setup) {
    const auto t0 = Clock::now();
    for (int i = 0; i < inner; ++i) fn();
    return MsSince(t0) / inner;
  }
  for (int i = 0; i < inner; ++i) {
    setup();
    const auto t0 = Clock::now();
    fn();
    total += MsSince(t0);
  }
  return total / inner;
}

// Ours and the peer in alternating rounds; `oursSetup` and `peerSetup` (may
// be empty) run untimed before every call of their side.
inline TPair Alternate(const std::function<void()>& ours, const std::function<void()>& peer, TOptions o,
                       const std::function<void()>& oursSetup, const std::function<void()>& peerSetup) {
  for (int i = 0; i < o.warmUp; ++i) {
    TimeMs(ours, oursSetup, 1);
    TimeMs(peer, peerSetup, 1);
  }
  std::vector<double> a, b;
  for (int r = 0; r < o.rounds; ++r) {
    if (r % 2 == 0) {
      a.push_back(TimeMs(ours, oursSetup, o.inner));
      b.push_back(TimeMs(peer, peerSetup, o.inner));
    } else {
      b.push_back(TimeMs(peer, peerSetup, o.inner));
      a.push_back(TimeMs(ours, oursSetup, o.inner));
    }
  }
  return {Stats(a), Stats(b)};
}

inline TPair Alternate(const std::function<void()>& ours, const std::function<void()>& peer, TOptions o = {}) {
  return Alternate(ours, peer, o, {}, {});
}

// One side alone, for figures shown without a peer.
inline TStats Measure(const std::function<void()>& fn, TOptions o = {}, const std::function<void()>& setup = {}) {
  for (int i = 0; i < o.warmUp; ++i) TimeMs(fn, setup, 1);
  std::vector<double> a;
  for (int r = 0; r < o.rounds; ++r) a.push_back(TimeMs(fn, setup, o.inner));
  return Stats(a);
}

inline std::string Spread(const TPair& p) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.0f%%/%.0f%%", 100 * p.ours.spread, 100 * p.peer.spread);
  return buf;
}

// One compared row: the line for people and the ROW line. `goal` <= 0
// marks a row shown for information.
inline void Row(const std::string& name, double ours, double peer, double goal, const std::string& spread = "-") {
  const double ratio = peer > 0 ? ours / peer : 0;
  char goalText[32] = "-";
  if (goal > 0) std::snprintf(goalText, sizeof goalText, "%g", goal);
  const char* verdict = goal <= 0 ? "" : ratio <= goal ? "  met" : "  NOT MET";
  std::printf("%-64s ours %10.3f  peer %10.3f  ratio %6.3f  spread %-9s goal %s%s\n", name.c_str(), ours, peer, ratio,
              spread.c_str(), goalText, verdict);
  std::printf("ROW\t%s\t%.10g\t%.10g\t%.4f\t%s\t%s\n", name.c_str(), ours, peer, ratio, goalText, spread.c_str());
  std::fflush(stdout);
}

inline void Row(const std::string& name, const TPair& p, double goal) {
  Row(name, p.ours.median, p.peer.median, goal, Spread(p));
}

}  // namespace bench
