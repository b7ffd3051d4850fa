// Region scanning: recursive projection cuts at blank rows and columns,
// with framed, inverted and underlined boxes rescanned on their own
// background.
#include <algorithm>
#include <bit>

#include "Analysis.h"

namespace {

// The two values BGPoint accepts as background, cut to the compared bits.
struct TBackground {
  uint32_t a;
  uint32_t b;
  bool none;  // a depth at which nothing is background
  bool Is(uint32_t v) const { return !none && (v == a || v == b); }
};

// For 1-bit rows: which bit values are background.
struct TBitBackground {
  bool zero;
  bool one;
};

}  // namespace

bool TAnalysis::BGPoint(int32_t x, int32_t y) const {
  const uint32_t mask = PixelAccess.CompareMask();
  if (!mask) return false;
  const uint32_t v = GetPoint(x, y);
  return v == (BGColor & mask) || v == (PageBGColor & mask);
}

namespace {
TBackground BackgroundOf(const TPixelAccess& pa, uint32_t bg, uint32_t pageBG) {
  const uint32_t mask = pa.CompareMask();
  return {bg & mask, pageBG & mask, mask == 0};
}
TBitBackground BitBackgroundOf(const TBackground& b) {
  return {b.a == 0 || b.b == 0, b.a == 1 || b.b == 1};
}
// Bits x1..x2 of a 1-bit row that are ink, OR-ed byte by byte into `acc`
// (indexed from byte x1 / 8).
inline uint8_t InkBits(uint8_t byte, TBitBackground bb) {
  if (bb.zero && bb.one) return 0;
  if (!bb.zero && !bb.one) return 0xFF;
  return bb.one ? uint8_t(~byte) : byte;
}
inline uint8_t RangeMask(int32_t i, int32_t x1, int32_t x2) {
  uint8_t m = 0xFF;
  if (i == (x1 >> 3)) m &= uint8_t(0xFFu >> (x1 & 7));
  if (i == (x2 >> 3)) m &= uint8_t(0xFF00u >> ((x2 & 7) + 1));
  return m;
}
}  // namespace

bool TAnalysis::RowHasInk(int32_t y, int32_t x1, int32_t x2) const {
  const TPixelAccess& pa = PixelAccess;
  const TBackground bg = BackgroundOf(pa, BGColor, PageBGColor);
  const uint8_t* row = pa.Row(y);
  if (bg.none) return x1 <= x2;
  if (pa.depth == 1) {
    const TBitBackground bb = BitBackgroundOf(bg);
    for (int32_t i = x1 >> 3; i <= (x2 >> 3); ++i)
      if (InkBits(row[i], bb) & RangeMask(i, x1, x2)) return true;
    return false;
  }
  if (pa.depth == 8) {
    const uint8_t a = uint8_t(bg.a), b = uint8_t(bg.b);
    for (int32_t x = x1; x <= x2; ++x)
      if (row[x] != a && row[x] != b) return true;
    return false;
  }
  for (int32_t x = x1; x <= x2; ++x)
    if (!bg.Is(pa.Read(row, x))) return true;
  return false;
}

void TAnalysis::ColumnInk(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t lo, int32_t hi,
                          std::vector<uint8_t>& ink) const {
  const TPixelAccess& pa = PixelAccess;
  ink.assign(size_t(x2 - x1 + 1), 0);
  const TBackground bg = BackgroundOf(pa, BGColor, PageBGColor);
  auto skipped = [&](int32_t y) { return lo < y && y < hi; };
  if (pa.depth == 1 && !bg.none) {
    const TBitBackground bb = BitBackgroundOf(bg);
    const int32_t b0 = x1 >> 3, b1 = x2 >> 3;
    std::vector<uint8_t> acc(size_t(b1 - b0 + 1), 0);
    for (int32_t y = y1; y <= y2; ++y) {
      if (skipped(y)) continue;
      const uint8_t* row = pa.Row(y);
      for (int32_t i = b0; i <= b1; ++i) acc[size_t(i - b0)] |= InkBits(row[i], bb);
    }
    for (int32_t x = x1; x <= x2; ++x) ink[size_t(x - x1)] = (acc[size_t((x >> 3) - b0)] >> (7 - (x & 7))) & 1;
    return;
  }
  for (int32_t y = y1; y <= y2; ++y) {
    if (skipped(y)) continue;
    const uint8_t* row = pa.Row(y);
    for (int32_t x = x1; x <= x2; ++x)
      if (!ink[size_t(x - x1)] && !bg.Is(pa.Read(row, x))) ink[size_t(x - x1)] = 1;
  }
}

int32_t TAnalysis::LightInRow(int32_t y, int32_t x1, int32_t x2, uint32_t a, uint32_t b) const {
  const TPixelAccess& pa = PixelAccess;
  const uint8_t* row = pa.Row(y);
  int32_t n = 0;
  if (pa.depth == 1) {
    const bool zero = a == 0 || b == 0, one = a == 1 || b == 1;
    for (int32_t i = x1 >> 3; i <= (x2 >> 3); ++i) {
      const uint8_t m = RangeMask(i, x1, x2);
      const int ones = std::popcount(uint8_t(row[i] & m)), all = std::popcount(m);
      n += (one ? ones : 0) + (zero ? all - ones : 0);
    }
    return n;
  }
  for (int32_t x = x1; x <= x2; ++x) {
    const uint32_t v = pa.Read(row, x);
    n += (v == a || v == b);
  }
  return n;
}

int32_t TAnalysis::LightInColumn(int32_t x, int32_t y1, int32_t y2, uint32_t a, uint32_t b) const {
  const TPixelAccess& pa = PixelAccess;
  int32_t n = 0;
  for (int32_t y = y1; y <= y2; ++y) {
    const uint32_t v = pa.Read(pa.Row(y), x);
    n += (v == a || v == b);
  }
  return n;
}

TStep<> TAnalysis::ScanRegionStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool ext, int32_t lo, int32_t hi) {
  ++RegScanCount;
  progress_->SetCount(TWorkBox::AllRegCount, RegScanCount);
  progress_->ProcessMessages();
  if (!PixelAccess.Valid() || x1 > x2) co_return;
  // Rows strictly between lo and hi count as blank in an underline rescan.
  auto skipped = [&](int32_t y) { return ext && lo < y && y < hi; };

  std::vector<uint8_t> ink;
  std::vector<std::pair<int32_t, int32_t>> strips;
  int32_t top = y1;
  for (;;) {
    while (top <= y2 && (skipped(top) || !RowHasInk(top, x1, x2))) ++top;
    if (top > y2) co_return;
    int32_t bottom = top;
    while (bottom <= y2 && RowHasInk(bottom, x1, x2)) ++bottom;
    --bottom;

    // The columns of a band are tested without its last row. Background
    // values are the same before and after every nested scan, so the
    // band's strips can be found before the first one is scanned.
    ColumnInk(x1, x2, top, bottom - 1, ext ? lo : 0, ext ? hi : 0, ink);
    strips.clear();
    for (int32_t left = x1; left <= x2;) {
      while (left <= x2 && !ink[size_t(left - x1)]) ++left;
      if (left > x2) break;
      int32_t right = left;
      while (right <= x2 && ink[size_t(right - x1)]) ++right;
      strips.emplace_back(left, right - 1);
      left = right;
    }
    std::vector<uint8_t>().swap(ink);

    for (const auto& [left, right] : strips) {
      if (left == x1 && top == y1 && right == x2 && bottom == y2) {
        // No cut possible: judge the box.
        if (ext) PutRegion(x1, y1, x2, y2);
        else if (co_await AnalisRegionStep(x1, y1, x2, y2)) PutRegion(x1, y1, x2, y2);
      } else {
        co_await ScanRegionStep(left, top, right, bottom, ext, lo, hi);
      }
    }
    top = bottom + 1;
  }
}

TStep<bool> TAnalysis::AnalisRegionStep(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const TPixelAccess& pa = PixelAccess;
  const int32_t W = x2 - x1 + 1, H = y2 - y1 + 1;
  bool result = true;
  if (int64_t(W) * H < 4 || !pa.Valid()) co_return false;

  // Tally of up to four colours of the box.
  struct TEntry {
    uint32_t value;
    int64_t count;
  };
  TEntry tally[4];
  int entries = 0;
  if (pa.depth == 1) {
    tally[0] = {0, 0};
    tally[1] = {1, 0};
    entries = 2;
  } else {
    for (int32_t y = y1; y <= y2; ++y) {
      const uint8_t* row = pa.Row(y);
      for (int32_t x = x1; x <= x2; ++x) {
        const uint32_t v = pa.Read(row, x);
        int i = 0;
        while (i < entries && tally[i].value != v) ++i;
        if (i < entries) {
          ++tally[i].count;
        } else if (entries < 4) {
          tally[entries++] = {v, 1};
        } else {
          int least = 0;
          for (int j = 1; j < 4; ++j)
            if (tally[j].count < tally[least].count) least = j;
          tally[least] = {v, 1};
        }
      }
    }
  }
  auto largest = [&] {
    int best = 0;
    for (int j = 1; j < entries; ++j)
      if (tally[j].count > tally[best].count) best = j;
    return best;
  };

  if (!(entries == 4 && BGColor != PageBGColor)) {
    // The box's own background.
    uint32_t boxBG = BGColor;
    if (BGColor == PageBGColor) {
      int own = -1;
      for (int j = 0; j < entries; ++j)
        if (tally[j].value == BGColor) own = j;
      if (own < 0) {
        if (entries > 0) boxBG = tally[largest()].value;
      } else if (entries >= 3) {
        const int best = largest();
        if (tally[best].count > tally[own].count) boxBG = tally[best].value;
      }
    }
    const uint32_t pageBG = PageBGColor;
    auto lightRow = [&](int32_t y) { return LightInRow(y, x1, x2, boxBG, pageBG); };
    auto lightCol = [&](int32_t x) { return LightInColumn(x, y1, y2, boxBG, pageBG); };

    // Frame: each side walks inward to the inner edge of a frame line.
    if (H > 32 && W > 8) {
      const int32_t qh = H / 4, qw = W / 4;
      auto walk = [](int32_t start, int32_t step, int32_t steps, int32_t span, auto light, int32_t& edge) {
        int32_t best = light(start);
        edge = start;
        bool found = false;
        for (int32_t i = 1; i <= steps; ++i) {
          const int32_t pos = start + step * i;
          const int32_t c = light(pos);
          if (c < best) {
            best = c;
            if (found) break;
          } else if (!found && (span - best) / (span - c + 1) > 10) {
            found = true;
            edge = pos;
            best = c;
          } else if (found && c > best) {
            edge = pos;
            best = c;
          }
        }
        return found;
      };
      int32_t top = 0, bottom = 0, left = 0, right = 0;
      const bool t = walk(y1, 1, qh, W, lightRow, top);
      const bool b = walk(y2, -1, qh - 1, W, lightRow, bottom);
      const bool l = walk(x1, 1, qw, H, lightCol, left);
      const bool r = walk(x2, -1, qw - 1, H, lightCol, right);
      if (t && b && l && r) {
        result = false;
        const uint32_t saved = BGColor;
        BGColor = boxBG;
        co_await ScanRegionStep(left, top, right, bottom, false, 0, 0);
        BGColor = saved;
      }
    }

    // Inverted block: ink and ground swapped.
    if (result && boxBG != BGColor && H > 8 && W > 8) {
      result = false;
      const uint32_t saved = BGColor;
      BGColor = boxBG;
      co_await ScanRegionStep(x1, y1, x2, y2, false, 0, 0);
      BGColor = saved;
    }

    // Underline: a wide box crossed by a heavy line below its text.
    if (W / H > 5) {
      int32_t best = lightRow(y1), bestRow = y1, lineAbove = y1;
      bool found = false;
      for (int32_t y = y1 + 1; y <= y2; ++y) {
        const int32_t c = lightRow(y);
        if (c > best) {
          best = c;
          bestRow = y;
        } else if (!found && (W - c) / (W - best + 1) > 10) {
          lineAbove = bestRow;
          bestRow = y;
          best = c;
          found = true;
        }
      }
      if (found) {
        result = false;
        if (lineAbove - y1 + 1 > 5) {
          const uint32_t saved = BGColor;
          BGColor = boxBG;
          co_await ScanRegionStep(x1, y1, x2, y2, true, lineAbove, bestRow);
          BGColor = saved;
        }
      }
    }
  }

  // Shape: long strokes are rules, not letters.
  if (W / H > 15 || H / W > 15) result = false;
  co_return result;
}

void TAnalysis::PutRegion(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  ShowSpeed(TWorkBox::RegSpeed, RegFoundCount);
  ++RegFoundCount;
  progress_->SetCount(TWorkBox::RegCount, RegFoundCount);
  progress_->ProcessMessages();
  TRegionRec r;
  r.Left = x1;
  r.Top = y1;
  r.Right = x2;
  r.Bottom = y2;
  r.CharWidth = x2 - x1 + 1;
  r.CharHeight = y2 - y1 + 1;
  r.BackColor = BGColor;
  RegionList.Add(r);
}
