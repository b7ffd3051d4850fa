// Image preparation: background value, colour coarsening, colour removal
// and the noise filter, all on raw pixel values.
#include <algorithm>
#include <bit>
#include <cstdlib>

#include "Analysis.h"

namespace {

struct TTallyEntry {
  uint32_t value;
  uint32_t count;
};

// The tally of the first rows: values in order of first appearance, at most
// `capacity`; a new value in a full tally replaces the first of the least
// counted entries.
class TColourTally {
 public:
  explicit TColourTally(size_t capacity) : capacity_(capacity) { entries_.reserve(capacity); }
  void Count(uint32_t v) {
    for (TTallyEntry& e : entries_)
      if (e.value == v) {
        ++e.count;
        return;
      }
    if (entries_.size() < capacity_) {
      entries_.push_back({v, 1});
      return;
    }
    auto least = std::min_element(entries_.begin(), entries_.end(),
                                  [](const TTallyEntry& a, const TTallyEntry& b) { return a.count < b.count; });
    *least = {v, 1};
  }
  // The most counted value, the earliest on ties; 0 for an empty tally.
  uint32_t Winner() const {
    auto best = std::max_element(entries_.begin(), entries_.end(),
                                 [](const TTallyEntry& a, const TTallyEntry& b) { return a.count < b.count; });
    return best == entries_.end() ? 0 : best->value;
  }
  std::vector<TTallyEntry>& Entries() { return entries_; }

 private:
  size_t capacity_;
  std::vector<TTallyEntry> entries_;
};

TTallyEntry* Find(std::vector<TTallyEntry>& t, uint32_t v) {
  for (TTallyEntry& e : t)
    if (e.value == v) return &e;
  return nullptr;
}

uint32_t Median3(uint32_t a, uint32_t b, uint32_t c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); }

}  // namespace

void TAnalysis::PreparePixelAccess(TBitmap& bmp) {
  bitmap_ = &bmp;
  PixelAccess.Prepare(bmp);
}

void TAnalysis::SeekBGColor() {
  const TPixelAccess& pa = PixelAccess;
  const int32_t rows = pa.Valid() ? std::min<int32_t>(30, pa.height) : 0;
  uint32_t bg = 0;
  switch (pa.depth) {
    case 1: {
      // Fixed entries 0 and 1; only whole bytes are counted.
      uint64_t ones = 0, all = 0;
      for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = pa.Row(y);
        for (int32_t i = 0; i < pa.width / 8; ++i) ones += uint64_t(std::popcount(row[i]));
        all += uint64_t(pa.width / 8) * 8;
      }
      bg = ones > all - ones ? 1 : 0;
      break;
    }
    case 4: {
      std::vector<TTallyEntry> tally;
      for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = pa.Row(y);
        for (int32_t i = 0; i < pa.width / 2; ++i) {
          const uint32_t lo = row[i] & 0x0F, hi = row[i] >> 4;
          const bool loFound = Find(tally, lo) != nullptr, hiFound = Find(tally, hi) != nullptr;
          if (TTallyEntry* e = Find(tally, lo)) ++e->count;
          if (TTallyEntry* e = Find(tally, hi)) ++e->count;
          if (!loFound) tally.push_back({lo, 1});
          if (!hiFound && hi != lo) tally.push_back({hi, 1});
        }
      }
      auto best = std::max_element(tally.begin(), tally.end(),
                                   [](const TTallyEntry& a, const TTallyEntry& b) { return a.count < b.count; });
      bg = best == tally.end() ? 0 : best->value;
      break;
    }
    case 8:
    case 16:
    case 24:
    case 32: {
      TColourTally tally(100);
      for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* row = pa.Row(y);
        for (int32_t x = 0; x < pa.width; ++x) tally.Count(pa.Read(row, x));
      }
      bg = tally.Winner();
      break;
    }
    default: bg = 0;
  }
  BGColor = PageBGColor = bg;
}

void TAnalysis::KillColor() {
  if (!bitmap_ || !PixelAccess.Valid()) return;
  size_t n = 0;
  const TRGB* table = ColourTableOf(*bitmap_, n);
  if (!table || n == 0) return;

  std::vector<TRGB> pal(table, table + n);
  std::vector<bool> merged(n, false);
  std::vector<std::pair<uint32_t, uint32_t>> pairs;  // (k, m): value k becomes m
  int64_t merges = 0;
  for (size_t m = 0; m < n; ++m) {
    if (merged[m]) continue;
    const double r = pal[m].r, g = pal[m].g, b = pal[m].b;
    for (size_t k = m + 1; k < n; ++k) {
      const double qr = (r + 1) / (pal[k].r + 1.0);
      const double qg = (g + 1) / (pal[k].g + 1.0);
      const double qb = (b + 1) / (pal[k].b + 1.0);
      const double rg = qr / qg, rb = qr / qb;
      if (!(0.9 < rg && rg < 1.1 && 0.9 < rb && rb < 1.1 && std::abs(int(pal[k].r) - int(pal[m].r)) < 128)) continue;
      ++merges;
      pal[k].r = pal[m].r;
      pal[k].g = pal[m].g;
      pal[k].b = pal[m].b;
      merged[k] = true;
      pairs.emplace_back(uint32_t(k), uint32_t(m));
    }
  }

  const TPixelAccess& pa = PixelAccess;
  if (merges == 1) {
    ResetColors(pairs[0].first, pairs[0].second);
  } else if (merges >= 2) {
    // Only colour-table depths get here, so values index a small table.
    const size_t values = size_t(1) << std::min<int>(pa.depth, 16);
    std::vector<uint8_t> present(values, 0);
    for (int32_t y = 0; y < pa.height; ++y) {
      const uint8_t* row = pa.Row(y);
      for (int32_t x = 0; x < pa.width; ++x) {
        const uint32_t v = pa.Read(row, x);
        if (v < values) present[v] = 1;
      }
    }
    // The first pair of each value present decides where it goes.
    std::vector<int64_t> target(values, -1);
    bool any = false;
    for (const auto& [k, m] : pairs)
      if (k < values && present[k] && target[k] < 0) target[k] = m, any = true;
    if (any) {
      for (int32_t y = 0; y < pa.height; ++y) {
        uint8_t* row = pa.Row(y);
        for (int32_t x = 0; x < pa.width; ++x) {
          const uint32_t v = pa.Read(row, x);
          if (v < values && target[v] >= 0) pa.Write(row, x, uint32_t(target[v]));
        }
      }
    }
  }

  progress_->SetCount(TWorkBox::ColEntCount, int64_t(n));
  ShowSpeed(TWorkBox::ColSpeed, merges);
  progress_->SetCount(TWorkBox::ColWorkCount, merges);
  progress_->ProcessMessages();
}

void TAnalysis::ResetColors(uint32_t from, uint32_t to) {
  const TPixelAccess& pa = PixelAccess;
  if (!pa.Valid()) return;
  for (int32_t y = 0; y < pa.height; ++y) {
    uint8_t* row = pa.Row(y);
    for (int32_t x = 0; x < pa.width; ++x)
      if (pa.Read(row, x) == from) pa.Write(row, x, to);
  }
}

void TAnalysis::RemoveColors() {
  SeekBGColor();
  const TPixelAccess& pa = PixelAccess;
  if (!pa.Valid()) return;
  for (int32_t y = 0; y < pa.height; ++y) {
    uint8_t* row = pa.Row(y);
    for (int32_t x = 0; x < pa.width; ++x)
      if (pa.Read(row, x) != BGColor) pa.Write(row, x, 0);
  }
}

void TAnalysis::ImageFilter() {
  const TPixelAccess& pa = PixelAccess;
  if (!pa.Valid() || pa.height < 3 || pa.width < 2) return;
  if (pa.depth == 1) {
    // Whole bytes at a time: the right neighbour of each bit is the next
    // bit of the unfiltered row, so the row is read ahead of the writes.
    const int32_t bytes = (pa.width + 7) / 8;
    const int32_t lastX = pa.width - 2;  // the last column keeps its value
    for (int32_t y = 1; y <= pa.height - 2; ++y) {
      const uint8_t* above = pa.Row(y - 1);
      uint8_t* cur = pa.Row(y);
      const uint8_t* below = pa.Row(y + 1);
      for (int32_t i = 0; i < bytes && 8 * i <= lastX; ++i) {
        const uint8_t next = i + 1 < bytes ? cur[i + 1] : 0;
        const uint8_t a = above[i], b = uint8_t((cur[i] << 1) | (next >> 7)), c = below[i];
        const uint8_t maj = uint8_t((a & b) | (a & c) | (b & c));
        const int32_t n = std::min(8, lastX - 8 * i + 1);  // bits of this byte to change
        const uint8_t mask = uint8_t(0xFF00u >> n);
        cur[i] = uint8_t((maj & mask) | (cur[i] & ~mask));
      }
    }
    return;
  }
  for (int32_t y = 1; y <= pa.height - 2; ++y) {
    const uint8_t* above = pa.Row(y - 1);
    uint8_t* cur = pa.Row(y);
    const uint8_t* below = pa.Row(y + 1);
    for (int32_t x = 0; x <= pa.width - 2; ++x)
      pa.Write(cur, x, Median3(pa.Read(above, x), pa.Read(cur, x + 1), pa.Read(below, x)));
  }
}

void TAnalysis::ShowSpeed(TWorkBox box, int64_t itemsBefore) {
  // Nobody shows the speed without a progress window, and reading the clock
  // for every region takes the C library's time-zone lock, which threads
  // analysing pages side by side would queue on.
  if (progress_ == &silent_) return;
  progress_->SetSpeed(box, WorkSpeed(itemsBefore, ElapsedHundredths(PhaseStart, Now())));
}
