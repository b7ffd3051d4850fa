// Area editing over hostile lists: clear, delete and compress on a small
// page of 1, 4, 8 or 24 bits, with region and area records whose
// coordinates may lie anywhere (negative, huge, inverted, overlapping).
//
// Each command is checked against a model of what it must do, built from
// the page and the lists before it: the pixels that stay are the old ones
// moved by the cuts, the cleared rectangle is white, the lists are mapped
// through the same cuts as the pixels, the reported flags match what
// changed. Beside the model, plain invariants: the page keeps at least one
// pixel, a record that lay on the page still does, and after compressing
// the areas touch all four edges.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "analysis/Lists.h"
#include "fuzz_input.h"
#include "pseudotext/AreaEdit.h"
#include "pseudotext/PagePixels.h"

namespace {

#define CHECK(c) ((c) ? (void)0 : FuzzFail("fuzz_area_edit", #c, __LINE__))

int64_t Int64Value(TFuzzReader& in, int32_t size) {
  if (in.U8() & 1) return int64_t(in.U64());
  return in.Coord(size);
}

// ---- the model ----

// The model's pages are TFuzzPixels: stored values per pixel, row by row from the top.

void ModelFillWhite(TFuzzPixels& m, const TAreaRec& a, uint32_t white) {
  const int64_t x1 = std::max<int64_t>(a.Left, 0), y1 = std::max<int64_t>(a.Top, 0);
  const int64_t x2 = std::min<int64_t>(a.Right, m.w - 1), y2 = std::min<int64_t>(a.Bottom, m.h - 1);
  for (int64_t y = y1; y <= y2; ++y)
    for (int64_t x = x1; x <= x2; ++x) m.At(int32_t(x), int32_t(y)) = white;
}

// The part of first..last on a side of `size`; none when it misses the
// side or would take all of it.
std::optional<std::pair<int32_t, int32_t>> ModelClip(int32_t size, int64_t first, int64_t last) {
  const int64_t f = std::max<int64_t>(first, 0), l = std::min<int64_t>(last, size - 1);
  if (f > l) return std::nullopt;
  if (f == 0 && l == size - 1) return std::nullopt;
  return std::make_pair(int32_t(f), int32_t(l));
}

void ModelCutColumns(TFuzzPixels& m, int32_t first, int32_t last) {
  TFuzzPixels out;
  out.bpp = m.bpp;
  out.w = m.w - (last - first + 1);
  out.h = m.h;
  out.px.resize(size_t(out.w) * size_t(out.h));
  for (int32_t y = 0; y < out.h; ++y)
    for (int32_t x = 0; x < out.w; ++x) out.At(x, y) = m.At(x < first ? x : x + (last - first + 1), y);
  m = std::move(out);
}

void ModelCutRows(TFuzzPixels& m, int32_t first, int32_t last) {
  TFuzzPixels out;
  out.bpp = m.bpp;
  out.w = m.w;
  out.h = m.h - (last - first + 1);
  out.px.resize(size_t(out.w) * size_t(out.h));
  for (int32_t y = 0; y < out.h; ++y)
    for (int32_t x = 0; x < out.w; ++x) out.At(x, y) = m.At(x, y < first ? y : y + (last - first + 1));
  m = std::move(out);
}

// An extent through a cut, in 64 bits: a start moves to the first column
// that survives at or after it, an end to the last one at or before it;
// surviving columns are renumbered without the cut.
bool ModelMapExtent(int32_t& lo, int32_t& hi, int32_t first, int32_t last) {
  if (first > last) return true;
  if (lo >= first && hi <= last) return false;
  const int64_t n = int64_t(last) - first + 1;
  auto renumber = [&](int64_t v) { return v < first ? v : v - n; };
  const int64_t newLo = lo >= first && lo <= last ? int64_t(last) + 1 : lo;
  const int64_t newHi = hi >= first && hi <= last ? int64_t(first) - 1 : hi;
  const int64_t a = renumber(newLo), b = renumber(newHi);
  CHECK(a >= INT32_MIN && a <= INT32_MAX && b >= INT32_MIN && b <= INT32_MAX);
  lo = int32_t(a);
  hi = int32_t(b);
  return true;
}

template <class R>
void ModelCutList(std::vector<R>& list, int32_t first, int32_t last, bool columns) {
  std::vector<R> out;
  for (R r : list) {
    const bool keep = columns ? ModelMapExtent(r.Left, r.Right, first, last) : ModelMapExtent(r.Top, r.Bottom, first, last);
    if (keep) out.push_back(r);
  }
  list = std::move(out);
}

bool SameRegion(const TRegionRec& a, const TRegionRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameArea(const TAreaRec& a, const TAreaRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct TModel {
  TFuzzPixels page;
  std::vector<TRegionRec> regions;
  std::vector<TAreaRec> areas;

  void CutColumns(int32_t first, int32_t last) {
    ModelCutColumns(page, first, last);
    ModelCutList(regions, first, last, true);
    ModelCutList(areas, first, last, true);
  }
  void CutRows(int32_t first, int32_t last) {
    ModelCutRows(page, first, last);
    ModelCutList(regions, first, last, false);
    ModelCutList(areas, first, last, false);
  }
  // ClearArea's part: the area's regions and the area go, its rectangle whitens.
  void Clear(int32_t index, uint32_t white) {
    const TAreaRec a = areas[size_t(index)];
    regions.erase(std::remove_if(regions.begin(), regions.end(),
                                 [&](const TRegionRec& r) { return RecordOverlaps(r, a.Left, a.Top, a.Right, a.Bottom); }),
                  regions.end());
    areas.erase(areas.begin() + index);
    ModelFillWhite(page, a, white);
  }
};

TModel Take(const TBitmap& page, const TRegionList& regions, const TAreaList& areas) {
  return {FuzzSnapshot(page), regions.Items(), areas.Items()};
}

void ExpectState(const TModel& want, const TBitmap& page, const TRegionList& regions, const TAreaList& areas) {
  CHECK(page.Width() == want.page.w && page.Height() == want.page.h);
  CHECK(FuzzSnapshot(page) == want.page);
  CHECK(size_t(regions.Count()) == want.regions.size());
  for (size_t i = 0; i < want.regions.size(); ++i) CHECK(SameRegion(regions.Items()[i], want.regions[i]));
  CHECK(size_t(areas.Count()) == want.areas.size());
  for (size_t i = 0; i < want.areas.size(); ++i) CHECK(SameArea(areas.Items()[i], want.areas[i]));
}

bool StateDiffers(const TModel& a, const TModel& b) {
  if (!(a.page == b.page) || a.regions.size() != b.regions.size() || a.areas.size() != b.areas.size()) return true;
  for (size_t i = 0; i < a.regions.size(); ++i)
    if (!SameRegion(a.regions[i], b.regions[i])) return true;
  for (size_t i = 0; i < a.areas.size(); ++i)
    if (!SameArea(a.areas[i], b.areas[i])) return true;
  return false;
}

template <class R>
bool OnPage(const R& r, int32_t w, int32_t h) {
  return r.Left >= 0 && r.Left <= r.Right && r.Right < w && r.Top >= 0 && r.Top <= r.Bottom && r.Bottom < h;
}

// Records carry their list position in a field no command touches, so a
// record after a command can be matched with itself before it.
uint32_t RegionTag(const TRegionRec& r) { return r.BackColor; }
uint32_t AreaTag(const TAreaRec& a) { return uint32_t(a.RegionCount); }

void ExpectOnPageStaysOnPage(const TModel& before, const TBitmap& page, const TRegionList& regions,
                             const TAreaList& areas) {
  for (const TRegionRec& r : regions.Items())
    for (const TRegionRec& o : before.regions)
      if (RegionTag(o) == RegionTag(r) && OnPage(o, before.page.w, before.page.h))
        CHECK(OnPage(r, page.Width(), page.Height()));
  for (const TAreaRec& a : areas.Items())
    for (const TAreaRec& o : before.areas)
      if (AreaTag(o) == AreaTag(a) && OnPage(o, before.page.w, before.page.h))
        CHECK(OnPage(a, page.Width(), page.Height()));
}

// The model of DeleteArea after its ClearArea part.
void ModelDelete(TModel& m, const TAreaRec& a) {
  const TCutDecision d = DecideAreaCuts([&] {
    TAreaList l;
    for (const TAreaRec& k : m.areas) l.Add(k);
    return l;
  }(), a.Left, a.Top, a.Right, a.Bottom);
  if (d.columns)
    if (auto c = ModelClip(m.page.w, a.Left, a.Right)) m.CutColumns(c->first, c->second);
  if (d.rows)
    if (auto c = ModelClip(m.page.h, a.Top, a.Bottom)) m.CutRows(c->first, c->second);
}

// The areas' parts on the page: left, top, right, bottom; none when no
// area reaches the page.
std::optional<std::array<int64_t, 4>> AreaHull(const std::vector<TAreaRec>& areas, int32_t w, int32_t h) {
  std::optional<std::array<int64_t, 4>> hull;
  for (const TAreaRec& a : areas) {
    const int64_t l = std::max<int64_t>(a.Left, 0), t = std::max<int64_t>(a.Top, 0);
    const int64_t r = std::min<int64_t>(a.Right, w - 1), b = std::min<int64_t>(a.Bottom, h - 1);
    if (l > r || t > b) continue;
    if (!hull) hull = std::array<int64_t, 4>{l, t, r, b};
    auto& k = *hull;
    k[0] = std::min(k[0], l);
    k[1] = std::min(k[1], t);
    k[2] = std::max(k[2], r);
    k[3] = std::max(k[3], b);
  }
  return hull;
}

void ModelCompress(TModel& m) {
  const auto hull = AreaHull(m.areas, m.page.w, m.page.h);
  if (!hull) return;
  const auto [l, t, r, b] = *hull;
  if (auto c = ModelClip(m.page.w, r + 1, m.page.w - 1)) m.CutColumns(c->first, c->second);
  if (auto c = ModelClip(m.page.h, b + 1, m.page.h - 1)) m.CutRows(c->first, c->second);
  if (auto c = ModelClip(m.page.w, 0, l - 1)) m.CutColumns(c->first, c->second);
  if (auto c = ModelClip(m.page.h, 0, t - 1)) m.CutRows(c->first, c->second);
}

void MakePage(TFuzzReader& in, TBitmap& page) {
  const uint8_t kind = in.U8();
  const int32_t w = 1 + in.U8() % 40, h = 1 + in.U8() % 40;
  const TRGB colours[] = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255), CreateRGB(250, 250, 250),
                          CreateRGB(255, 0, 0), CreateRGB(0, 128, 0), CreateRGB(255, 255, 255)};
  switch (kind % 4) {
    case 0: page.SetSize(w, h, TPixelFormat::pf1bit); break;
    case 1: page.SetSize(w, h, TPixelFormat::pf24bit); break;
    default: {
      page.SetSizeOther(w, h, kind % 4 == 2 ? 8 : 4);
      // A colour table of any length, white or near-white or none at all.
      const int n = (kind >> 2) % 7;
      for (int i = 0; i < n; ++i) page.palette.push_back(colours[(i + (kind >> 5)) % 6]);
      break;
    }
  }
  const uint8_t seed = in.U8();
  for (size_t i = 0; i < page.BitsSize(); ++i) page.Bits()[i] = uint8_t(i * 131 + seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzReader in(data, size);
  TBitmap page;
  MakePage(in, page);

  TRegionList regions;
  TAreaList areas;
  const int nRegions = in.U8() % 24, nAreas = in.U8() % 12;
  for (int i = 0; i < nRegions; ++i) {
    TRegionRec r;
    ReadFuzzRect(in, r, page.Width(), page.Height());
    r.Marked = in.U8();
    r.Pad[0] = in.U8();
    r.CharWidth = int32_t(in.U8()) - 8;
    r.CharHeight = int32_t(in.U8()) - 8;
    r.BackColor = uint32_t(i);
    regions.Add(r);
  }
  for (int i = 0; i < nAreas; ++i) {
    TAreaRec a;
    ReadFuzzRect(in, a, page.Width(), page.Height());
    a.CharWidth = int32_t(in.U8()) - 8;
    a.CharHeight = int32_t(in.U8()) - 8;
    a.RegionCount = i;
    areas.Add(a);
  }

  for (int step = 0; step < 24 && !in.Empty(); ++step) {
    const TModel before = Take(page, regions, areas);
    TModel want = before;
    const uint32_t white = StoredWhite(page);
    const uint8_t op = in.U8();
    TAreaEditResult result;
    bool checkFlags = true;
    switch (op % 8) {
      case 0:
      case 1: {
        // An index into the list, or any int32.
        const uint8_t how = in.U8();
        const int32_t index = (how & 1) ? int32_t(in.U32()) : int32_t(how >> 1) % (areas.Count() + 2) - 1;
        const bool valid = index >= 0 && index < areas.Count();
        if (op % 8 == 0) {
          result = ClearArea(page, regions, areas, index);
          if (valid) want.Clear(index, white);
        } else {
          const TAreaRec a = valid ? areas[index] : TAreaRec{};
          result = DeleteArea(page, regions, areas, index);
          if (valid) {
            want.Clear(index, white);
            ModelDelete(want, a);
          }
        }
        if (!valid) CHECK(!result.changed && !result.resized);
        else CHECK(result.changed);
        break;
      }
      case 2: {
        result = CompressMargins(page, regions, areas);
        ModelCompress(want);
        // Afterwards the areas, as a whole, touch every edge of the page.
        if (AreaHull(before.areas, before.page.w, before.page.h)) {
          const auto hull = AreaHull(areas.Items(), page.Width(), page.Height());
          CHECK(hull.has_value());
          CHECK((*hull)[0] == 0 && (*hull)[1] == 0 && (*hull)[2] == page.Width() - 1 &&
                (*hull)[3] == page.Height() - 1);
        }
        break;
      }
      case 3:
      case 4: {
        const int32_t x = in.Coord(page.Width()), y = in.Coord(page.Height());
        const TAreaHit hit = GetAreaNumber(areas, x, y);
        TAreaEditAtResult at;
        if (op % 8 == 3) {
          at = ClearAreaAt(page, regions, areas, x, y);
          if (hit.found) want.Clear(hit.index, white);
        } else {
          const TAreaRec a = hit.found ? areas[hit.index] : TAreaRec{};
          at = DeleteAreaAt(page, regions, areas, x, y);
          if (hit.found) {
            want.Clear(hit.index, white);
            ModelDelete(want, a);
          }
        }
        CHECK(at.found == hit.found);
        CHECK(at.found || (!at.changed && !at.resized));
        result = at;
        break;
      }
      case 5:
      case 6: {
        // A cut as the commands make it, with any range.
        const bool columns = op % 8 == 5;
        const int32_t side = columns ? page.Width() : page.Height();
        const int64_t first = Int64Value(in, side), last = Int64Value(in, side);
        const TPageCut c = columns ? CutPageColumns(page, first, last) : CutPageRows(page, first, last);
        const auto m = ModelClip(side, first, last);
        CHECK(c.made == m.has_value());
        if (c.made) {
          CHECK(c.first == m->first && c.last == m->second);
          const int32_t now = columns ? page.Width() : page.Height();
          CHECK(now == side - (c.last - c.first + 1));
          if (columns) {
            CutListColumns(regions, areas, c.first, c.last);
            want.CutColumns(c.first, c.last);
          } else {
            CutListRows(regions, areas, c.first, c.last);
            want.CutRows(c.first, c.last);
          }
        }
        checkFlags = false;
        break;
      }
      default: {
        // The extent mapping alone, with any values.
        int32_t lo = int32_t(in.U32()), hi = int32_t(in.U32()), first = int32_t(in.U32()), last = int32_t(in.U32());
        if (in.U8() & 1) {
          first = in.Coord(64);
          last = in.Coord(64);
        }
        int32_t mlo = lo, mhi = hi;
        const bool kept = MapExtentThroughCut(lo, hi, first, last);
        const bool mkept = ModelMapExtent(mlo, mhi, first, last);
        CHECK(kept == mkept);
        if (kept) CHECK(lo == mlo && hi == mhi);
        checkFlags = false;
        break;
      }
    }

    CHECK(page.Width() >= 1 && page.Height() >= 1);
    ExpectState(want, page, regions, areas);
    ExpectOnPageStaysOnPage(before, page, regions, areas);
    if (checkFlags) {
      const bool sizeChanged = page.Width() != before.page.w || page.Height() != before.page.h;
      CHECK(result.resized == sizeChanged);
      CHECK(result.changed == StateDiffers(before, want));
      if (result.resized) CHECK(result.changed);
    }
  }
  return 0;
}
