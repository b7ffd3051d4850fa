// Marking regions and assembling the marked ones, over hostile lists:
// regions anywhere (off the page, crossed edges, any mark byte, any cell
// size), marking drags of any button and key state, deselect, invert,
// delete marked, and the file and keys assemblies at any line factor.
//
// A model of the rules runs beside the code: which regions a point
// toggles and what the drag remembers, which pixels deleting whitens,
// how the marked regions fall into groups (re-derived from the rules, not
// from the code) and the picture those groups make, pixel by pixel. The
// keys file name is checked on arbitrary names.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pseudotext/KeysAssembly.h"
#include "pseudotext/Marking.h"
#include "pseudotext/PagePixels.h"
#include "pseudotext/StretchCopy.h"

namespace {

#define CHECK(c) ((c) ? (void)0 : FuzzFail("fuzz_marking", #c, __LINE__))

void ReadRegion(TFuzzReader& in, TRegionRec& r, int32_t w, int32_t h) {
  ReadFuzzRect(in, r, w, h);
  const uint8_t m = in.U8();
  r.Marked = (m & 3) == 3 ? m : (m & 1);
  const uint8_t c = in.U8();
  r.CharWidth = (c & 3) == 0 ? int32_t(in.U32()) : int32_t(c >> 2) - 4;
  const uint8_t d = in.U8();
  r.CharHeight = (d & 3) == 0 ? int32_t(in.U32()) : int32_t(d >> 2) - 4;
}

bool Same(const TRegionRec& a, const TRegionRec& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool SameList(const std::vector<TRegionRec>& a, const TRegionList& b) {
  if (a.size() != size_t(b.Count())) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b.Items()[i])) return false;
  return true;
}
bool Contains(const TRegionRec& r, int32_t x, int32_t y) {
  return r.Left <= x && x <= r.Right && r.Top <= y && y <= r.Bottom;
}

// MarkRegion as the rule says it.
TMarkResult ModelMark(std::vector<TRegionRec>& regions, TLastToggled& last, int32_t x, int32_t y) {
  TMarkResult res;
  bool hit = false;
  for (size_t i = 0; i < regions.size(); ++i) {
    TRegionRec& r = regions[i];
    if (!Contains(r, x, y)) continue;
    hit = true;
    const bool differs = r.Left != last.Left || r.Top != last.Top || r.Right != last.Right || r.Bottom != last.Bottom;
    if (differs) {
      r.Marked = r.Marked ? 0 : 1;
      last = {r.Left, r.Top, r.Right, r.Bottom};
      res.Toggled.push_back(int32_t(i));
    }
  }
  if (!hit) last.Clear();
  res.AnyMarked = std::any_of(regions.begin(), regions.end(), [](const TRegionRec& r) { return r.Marked != 0; });
  return res;
}

void CheckMark(const TMarkResult& got, const TMarkResult& want) {
  CHECK(got.Toggled == want.Toggled);
  CHECK(got.AnyMarked == want.AnyMarked);
}

bool SameLast(const TLastToggled& a, const TLastToggled& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

// The value a white fill leaves in a pixel: the stored white; a 32-bit
// pixel keeps its fourth byte.
uint32_t WhiteOver(const TBitmap& page, uint32_t old) {
  const uint32_t white = StoredWhite(page);
  return page.BitsPerPixel() == 32 ? (old & 0xFF000000u) | (white & 0xFFFFFFu) : white;
}

// ---- the assembly, from the rules ----

struct TPiece {
  int32_t index, l, t, r, b;
  bool marked;
  int32_t cw, ch;
};

std::vector<TPiece> Pieces(const std::vector<TRegionRec>& regions, int32_t w, int32_t h) {
  std::vector<TPiece> out;
  for (size_t i = 0; i < regions.size(); ++i) {
    const TRegionRec& r = regions[i];
    const int64_t l = std::max<int64_t>(r.Left, 0), t = std::max<int64_t>(r.Top, 0);
    const int64_t rr = std::min<int64_t>(r.Right, w - 1), b = std::min<int64_t>(r.Bottom, h - 1);
    if (l > rr || t > b) continue;  // off the page: as if not in the list
    out.push_back({int32_t(i), int32_t(l), int32_t(t), int32_t(rr), int32_t(b), r.Marked != 0, r.CharWidth,
                   std::clamp(r.CharHeight, 0, h)});
  }
  return out;
}

TAssembly ModelGroups(const std::vector<TRegionRec>& regions, TAssemblyRule rule, double spV, int32_t w, int32_t h) {
  TAssembly a;
  const std::vector<TPiece> v = Pieces(regions, w, h);
  int64_t Y = 0;
  size_t k = 0;
  while (true) {
    while (k < v.size() && !v[k].marked) ++k;  // step 2: the next marked region
    if (k == v.size()) break;
    TAssemblyGroup g;
    const size_t first = k;
    g.GL = v[k].l, g.GR = v[k].r, g.GT = v[k].t, g.GB = v[k].b, g.GH = v[k].ch;
    ++k;
    while (k < v.size()) {
      const TPiece& R = v[k];
      if (R.l <= g.GL) break;
      if (R.marked) {
        const int64_t gap = int64_t(R.l) - g.GR;
        if (rule == TAssemblyRule::arWords && gap > int64_t(std::trunc(double(R.cw) * 0.5))) break;
        g.GT = std::min(g.GT, R.t), g.GB = std::max(g.GB, R.b), g.GH = std::max(g.GH, R.ch), g.GR = R.r;
        ++k;
      } else {
        if (k + 1 == v.size()) break;
        if (!v[k + 1].marked || v[k + 1].l > R.l) break;
        ++k;  // bridged
      }
    }
    for (size_t i = first; i < k; ++i) g.Regions.push_back(v[i].index);
    g.Y = Y;
    a.Height = std::max<int64_t>(a.Height, Y + g.GB - g.GT + 1);
    a.Width = std::max<int64_t>(a.Width, int64_t(g.GR) - g.GL + 1);
    const double adv = std::trunc(double(g.GH) * spV);
    if (!std::isnan(adv)) Y += int64_t(std::clamp(adv, double(INT32_MIN), double(INT32_MAX)));
    a.Groups.push_back(g);
  }
  return a;
}

void CheckGroups(const TAssembly& got, const TAssembly& want, const std::vector<TRegionRec>& regions, int32_t w,
                 int32_t h) {
  CHECK(got.Width == want.Width && got.Height == want.Height);
  CHECK(got.Groups.size() == want.Groups.size());
  for (size_t i = 0; i < got.Groups.size(); ++i) {
    const TAssemblyGroup &g = got.Groups[i], &m = want.Groups[i];
    CHECK(g.Regions == m.Regions);
    CHECK(g.GL == m.GL && g.GT == m.GT && g.GR == m.GR && g.GB == m.GB && g.GH == m.GH && g.Y == m.Y);
  }
  // Every marked region on the page is in exactly one group, in list order.
  std::vector<int32_t> all;
  for (const TAssemblyGroup& g : got.Groups) all.insert(all.end(), g.Regions.begin(), g.Regions.end());
  CHECK(std::is_sorted(all.begin(), all.end()) && std::adjacent_find(all.begin(), all.end()) == all.end());
  for (const TPiece& p : Pieces(regions, w, h))
    if (p.marked) CHECK(std::binary_search(all.begin(), all.end(), p.index));
}

HARNESS_LOOP TFuzzPixels ModelPicture(const TBitmap& page, const TFuzzPixels& pagePixels, const TAssembly& a,
                                      const std::vector<TRegionRec>& regions) {
  TFuzzPixels out;
  out.w = int32_t(a.Width);
  out.h = int32_t(a.Height);
  out.bpp = page.BitsPerPixel();
  out.px.assign(size_t(out.w) * size_t(out.h), FuzzAllOnes(out.bpp));
  const bool copies = out.bpp == 1 || out.bpp % 8 == 0;
  if (!copies) return out;
  for (const TAssemblyGroup& g : a.Groups)
    for (int32_t i : g.Regions) {
      const TRegionRec& r = regions[size_t(i)];
      const int64_t l = std::max<int64_t>(r.Left, 0), t = std::max<int64_t>(r.Top, 0);
      const int64_t rr = std::min<int64_t>(int64_t(r.Right) + 1, page.Width());
      const int64_t b = std::min<int64_t>(int64_t(r.Bottom) + 1, page.Height());
      for (int64_t sy = t; sy < b; ++sy)
        for (int64_t sx = l; sx < rr; ++sx) {
          const int64_t dx = sx - g.GL, dy = sy - g.GT + g.Y;
          if (dx < 0 || dy < 0 || dx >= out.w || dy >= out.h) continue;
          out.At(int32_t(dx), int32_t(dy)) = pagePixels.At(int32_t(sx), int32_t(sy));
        }
    }
  return out;
}

double ReadFactor(TFuzzReader& in) {
  const uint8_t mode = in.U8();
  if (mode & 1) {
    const double v = in.F64();
    return std::isfinite(v) && std::fabs(v) <= 8.0 ? v : 2.1;
  }
  const double table[] = {2.1, 1.0, 0.0, -0.0, -1.5, 0.5, NAN, INFINITY, -INFINITY, 1e-300, 3.0, 8.0};
  return table[(mode >> 1) % (sizeof table / sizeof table[0])];
}

// ---- the keys file name ----

void CheckKeysName(const std::string& doc) {
  const std::string name = KeysFileName(doc);
  const std::string tail = "_keys.bmp";
  CHECK(name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0);
  const std::string kept = name.substr(0, name.size() - tail.size());
  CHECK(doc.compare(0, kept.size(), kept) == 0);
  if (kept.size() < doc.size()) {
    // Only an extension of the last name is dropped.
    const std::string dropped = doc.substr(kept.size());
    CHECK(dropped[0] == '.');
    CHECK(dropped.find('/') == std::string::npos && dropped.find('.', 1) == std::string::npos);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzReader in(data, size);
  TBitmap page;
  FuzzMakePage(in, page, 40);
  TRegionList regions;
  const int n = in.U8() % 32;
  for (int i = 0; i < n; ++i) {
    TRegionRec r;
    ReadRegion(in, r, page.Width(), page.Height());
    r.BackColor = uint32_t(i);
    regions.Add(r);
  }
  std::vector<TRegionRec> model = regions.Items();
  TMarkDrag drag;
  TLastToggled last, lastModel;  // MarkRegion's own memory, outside the drag
  TLastToggled dragLast;  // what the drag must remember
  bool dragActive = false, doubleClicked = false;

  for (int step = 0; step < 48 && !in.Empty(); ++step) {
    const uint8_t op = in.U8();
    switch (op % 10) {
      case 0: {
        const int32_t x = in.Coord(page.Width()), y = in.Coord(page.Height());
        const TMarkResult got = MarkRegion(regions, last, x, y);
        CheckMark(got, ModelMark(model, lastModel, x, y));
        CHECK(SameLast(last, lastModel));
        break;
      }
      case 1:
      case 2:
      case 3: {
        const int32_t x = in.Coord(page.Width()), y = in.Coord(page.Height());
        const uint8_t keys = in.U8();
        const bool left = keys & 1, shift = keys & 2;
        TMarkAction got;
        TMarkAction want;
        if (op % 10 == 1) {
          got = drag.MouseDown(regions, x, y, left, shift);
          want.Cursor = doubleClicked ? TMarkCursor::mcKeep : TMarkCursor::mcHand;
          doubleClicked = false;
          if (shift && left) {
            dragActive = true;
            want.MarkRan = true;
            want.Mark = ModelMark(model, dragLast, x, y);
          }
        } else if (op % 10 == 2) {
          got = drag.MouseMove(regions, x, y, left, shift);
          if (dragActive) {
            if (left && shift) {
              want.MarkRan = true;
              want.Mark = ModelMark(model, dragLast, x, y);
            } else {
              dragActive = false;
            }
          }
        } else {
          got = drag.MouseUp();
          want.Cursor = TMarkCursor::mcArrow;
          dragActive = false;
          dragLast.Clear();
        }
        CHECK(got.Cursor == want.Cursor && got.MarkRan == want.MarkRan);
        if (got.MarkRan) CheckMark(got.Mark, want.Mark);
        CHECK(drag.MarkDragActive == dragActive && drag.JustDoubleClicked == doubleClicked);
        CHECK(SameLast(drag.Last, dragLast));
        break;
      }
      case 4:
        if (op & 0x10) {
          drag.Reset();
          dragActive = false;
          dragLast.Clear();
        } else {
          drag.DoubleClicked();
          doubleClicked = true;
        }
        break;
      case 5:
        Deselect(regions);
        for (TRegionRec& r : model) r.Marked = 0;
        CHECK(!AnyMarked(regions));
        break;
      case 6: {
        const bool any = InvertMarks(regions);
        for (TRegionRec& r : model) r.Marked = r.Marked ? 0 : 1;
        CHECK(any == std::any_of(model.begin(), model.end(), [](const TRegionRec& r) { return r.Marked != 0; }));
        break;
      }
      case 7: {
        TFuzzPixels want = FuzzSnapshot(page);
        int32_t marked = 0;
        for (const TRegionRec& r : model) {
          if (!r.Marked) continue;
          ++marked;
          const int64_t l = std::max<int64_t>(r.Left, 0), t = std::max<int64_t>(r.Top, 0);
          const int64_t rr = std::min<int64_t>(r.Right, page.Width() - 1), b = std::min<int64_t>(r.Bottom, page.Height() - 1);
          for (int64_t y = t; y <= b; ++y)
            for (int64_t x = l; x <= rr; ++x)
              want.At(int32_t(x), int32_t(y)) = WhiteOver(page, want.At(int32_t(x), int32_t(y)));
        }
        const int32_t removed = DeleteMarked(page, regions);
        CHECK(removed == marked);
        model.erase(std::remove_if(model.begin(), model.end(), [](const TRegionRec& r) { return r.Marked != 0; }),
                    model.end());
        CHECK(FuzzSnapshot(page) == want);
        break;
      }
      case 8: {
        const TAssemblyRule rule = (op & 0x10) ? TAssemblyRule::arWords : TAssemblyRule::arLines;
        const double spV = ReadFactor(in);
        const TAssembly got = AssemblyGroups(regions, rule, spV, page);
        const TAssembly want = ModelGroups(model, rule, spV, page.Width(), page.Height());
        CheckGroups(got, want, model, page.Width(), page.Height());
        const bool tooLarge = want.Width > INT32_MAX || want.Height > INT32_MAX ||
                              TBitmap::RowBytesFor(want.Width, page.BitsPerPixel()) * uint64_t(want.Height) >
                                  TBitmap::kMaxPixelBytes;
        TBitmap picture;
        bool refused = false;
        try {
          picture = AssembleMarkedRegions(page, regions, rule, spV);
        } catch (const EInvalidGraphic&) {
          refused = true;
        }
        CHECK(refused == tooLarge);
        if (refused) break;
        CHECK(picture.PixelFormat() == page.PixelFormat() && picture.BitsPerPixel() == page.BitsPerPixel());
        CHECK(picture.palette == page.palette);
        if (want.Width * want.Height <= (int64_t(1) << 20))
          CHECK(FuzzSnapshot(picture) == ModelPicture(page, FuzzSnapshot(page), want, model));
        break;
      }
      default: {
        std::string doc;
        const int len = in.U8() % 24;
        const char alphabet[] = {'a', '.', '/', 'b', '\xD0', '\x9F', '\xF0', '\x9F', '\x98', '\x80', 't', 'i', 'f', '.'};
        for (int i = 0; i < len; ++i) {
          const uint8_t c = in.U8();
          doc.push_back(c & 0x80 ? char(c) : alphabet[c % sizeof alphabet]);
        }
        CheckKeysName(doc);
        break;
      }
    }
    CHECK(SameList(model, regions));
    CHECK(AnyMarked(regions) == std::any_of(model.begin(), model.end(), [](const TRegionRec& r) { return r.Marked != 0; }));
  }
  return 0;
}
