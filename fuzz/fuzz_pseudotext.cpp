// The pseudo-text display over hostile lists, and the stretch copy under it.
//
// Half of the inputs copy rectangles of any 64-bit coordinates between
// small bitmaps of every depth; the result must be what the stretch rule
// says pixel by pixel (destination column i takes the source columns
// floor(i*w/w') to max(a+1, floor((i+1)*w/w')) - 1, their and, paper
// outside the source), computed here the slow, plain way.
//
// The other half lay out areas with regions anywhere (off the page,
// crossed edges, counts and cell sizes of any value) at any font size,
// line step and window width, including zero, negative, NaN and infinite
// ones: the display must have the page's format, at least one pixel, the
// ranges of its kind, every wrapped region inside the image, and pixels
// that are the copies of its layout; the reflow of the page must be the
// displays of its areas one under another.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/Lists.h"
#include "fuzz_input.h"
#include "pseudotext/PseudoTextLayout.h"
#include "pseudotext/StretchCopy.h"

namespace {

#define CHECK(c) ((c) ? (void)0 : FuzzFail("fuzz_pseudotext", #c, __LINE__))

using i128 = __int128;

i128 FloorDiv(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

// The stretch rule, one destination pixel at a time.
HARNESS_LOOP void RefStretch(const TFuzzPixels& src, const TStretchRect& from, TFuzzPixels& dst, const TStretchRect& to,
                             bool possible) {
  if (!possible || src.w == 0 || src.h == 0 || dst.w == 0 || dst.h == 0) return;
  const i128 w = i128(from.Right) - from.Left, h = i128(from.Bottom) - from.Top;
  const i128 w2 = i128(to.Right) - to.Left, h2 = i128(to.Bottom) - to.Top;
  auto fits = [](i128 v) { return v >= INT64_MIN && v <= INT64_MAX; };
  if (!fits(w) || !fits(h) || !fits(w2) || !fits(h2)) return;
  if (w <= 0 || h <= 0 || w2 <= 0 || h2 <= 0) return;
  const uint32_t ones = FuzzAllOnes(src.bpp);
  const int64_t x0 = std::max<int64_t>(to.Left, 0), x1 = std::min<int64_t>(to.Right, dst.w);
  const int64_t y0 = std::max<int64_t>(to.Top, 0), y1 = std::min<int64_t>(to.Bottom, dst.h);
  // Source span [lo, hi) of destination index i, clipped to [0, limit).
  auto span = [](i128 i, i128 srcStart, i128 sw, i128 dn, int32_t limit, int32_t& lo, int32_t& hi) {
    const i128 a = FloorDiv(i * sw, dn);
    const i128 b = std::max(a + 1, FloorDiv((i + 1) * sw, dn));
    lo = int32_t(std::clamp<i128>(srcStart + a, 0, limit));
    hi = int32_t(std::clamp<i128>(srcStart + b, 0, limit));
  };
  std::vector<uint32_t> out;
  for (int64_t y = y0; y < y1; ++y) {
    int32_t rlo, rhi;
    span(i128(y) - to.Top, from.Top, h, h2, src.h, rlo, rhi);
    for (int64_t x = x0; x < x1; ++x) {
      int32_t clo, chi;
      span(i128(x) - to.Left, from.Left, w, w2, src.w, clo, chi);
      uint32_t v = ones;
      for (int32_t sy = rlo; sy < rhi; ++sy)
        for (int32_t sx = clo; sx < chi; ++sx) v &= src.At(sx, sy);
      dst.At(int32_t(x), int32_t(y)) = v;
    }
  }
}

TStretchRect ReadRect(TFuzzReader& in, int32_t w, int32_t h) {
  TStretchRect r;
  if (in.U8() & 1) {
    r.Left = int64_t(in.U8() % (w + 2)) - 1;
    r.Top = int64_t(in.U8() % (h + 2)) - 1;
    r.Right = r.Left + in.U8() % (2 * w + 2);
    r.Bottom = r.Top + in.U8() % (2 * h + 2);
  } else {
    r.Left = in.Coord64(w);
    r.Top = in.Coord64(h);
    r.Right = in.Coord64(w);
    r.Bottom = in.Coord64(h);
  }
  return r;
}

TFuzzPixels AllOnes(const TBitmap& b) {
  TFuzzPixels m;
  m.w = b.Width();
  m.h = b.Height();
  m.bpp = b.BitsPerPixel();
  m.px.assign(size_t(m.w) * size_t(m.h), FuzzAllOnes(m.bpp));
  return m;
}

void StretchInputs(TFuzzReader& in) {
  TBitmap src, dst;
  FuzzMakePage(in, src, 48);
  FuzzMakePage(in, dst, 48);
  // Mostly the same format, as every caller has it.
  if (in.U8() & 3) {
    TBitmap again;
    if (src.PixelFormat() == TPixelFormat::pfOther) {
      again.SetSizeOther(dst.Width(), dst.Height(), src.BitsPerPixel());
      again.palette = src.palette;
    } else {
      again.SetSize(dst.Width(), dst.Height(), src.PixelFormat());
    }
    std::memcpy(again.Bits(), dst.Bits(), std::min(again.BitsSize(), dst.BitsSize()));
    dst.Swap(again);
  }
  const TFuzzPixels srcBefore = FuzzSnapshot(src);
  for (int op = 0; op < 8 && !in.Empty(); ++op) {
    const TStretchRect from = ReadRect(in, src.Width(), src.Height());
    const TStretchRect to = ReadRect(in, dst.Width(), dst.Height());
    TFuzzPixels want = FuzzSnapshot(dst);
    const bool possible = StretchCopyPossible(src, dst);
    CHECK(possible == (src.PixelFormat() == dst.PixelFormat() && src.BitsPerPixel() == dst.BitsPerPixel() &&
                       (src.BitsPerPixel() == 1 || src.BitsPerPixel() % 8 == 0)));
    RefStretch(srcBefore, from, want, to, possible);
    StretchCopy(src, from, dst, to);
    CHECK(FuzzSnapshot(dst) == want);
  }
  CHECK(FuzzSnapshot(src) == srcBefore);
}

// ---- the display ----

constexpr double kCoordLimit = 4503599627370496.0;  // 2^52
int64_t Trunc(double v) {
  if (!(v == v)) return 0;
  return int64_t(std::clamp(std::trunc(v), -kCoordLimit, kCoordLimit));
}

double ReadSize(TFuzzReader& in, double typical) {
  const uint8_t mode = in.U8();
  const double table[] = {NAN, INFINITY, -INFINITY, 0.0, -0.0, -14.0, 1e-300, 0.5, 1.0, 2.1, 3.0, 7.5, 14.0, 24.0};
  if (mode & 1) {
    // Any value of a sensible size.
    const double v = in.F64();
    return std::isfinite(v) && std::fabs(v) <= 2 * typical ? v : typical;
  }
  return table[(mode >> 1) % (sizeof table / sizeof table[0])];
}

int32_t ReadCell(TFuzzReader& in, int32_t side) {
  const uint8_t m = in.U8();
  if ((m & 3) == 0) return int32_t(in.U32());
  return int32_t(m >> 2) % (side + 3) - 1;
}

bool SameFormat(const TBitmap& a, const TBitmap& b) {
  return a.PixelFormat() == b.PixelFormat() && a.BitsPerPixel() == b.BitsPerPixel() && a.palette == b.palette;
}

// The area's rectangle clipped to the page, {0, 0, -1, -1} when off it.
TStretchRect AreaBox(const TAreaRec& a, const TBitmap& page) {
  const int64_t l = std::max<int64_t>(a.Left, 0), t = std::max<int64_t>(a.Top, 0);
  const int64_t r = std::min<int64_t>(a.Right, page.Width() - 1), b = std::min<int64_t>(a.Bottom, page.Height() - 1);
  if (l > r || t > b) return {0, 0, -1, -1};
  return {l, t, r, b};
}

// The size a display must have, by its kind.
std::pair<int64_t, int64_t> DisplaySize(const TBitmap& page, const TAreaRec& area, const TRegionList& areaRegions,
                                        double fontSize, double spV, int32_t clientWidth) {
  if (area.RegionCount == 1)
    return {std::clamp<int64_t>(area.CharWidth, 1, page.Width()), std::clamp<int64_t>(area.CharHeight, 1, page.Height())};
  const TStretchRect box = AreaBox(area, page);
  const double q = fontSize / double(std::max<int32_t>(area.CharHeight, 1));
  const int32_t imageWidth = PseudoTextImageWidth(clientWidth);
  const int64_t sw = Trunc(double(box.Right - box.Left + 1) * q);
  if (sw <= imageWidth)
    return {std::clamp<int64_t>(sw, 1, INT32_MAX),
            std::clamp<int64_t>(Trunc(double(box.Bottom - box.Top + 1) * q), 1, INT32_MAX)};
  const TWrapLayout layout = WrapLayout(area, areaRegions, q, imageWidth, PseudoTextLineStep(fontSize, spV), page);
  return {imageWidth, std::min<int64_t>(layout.MaxBottom + 10, INT32_MAX)};
}

// Checks a display against its layout; the pixels only when few.
void CheckDisplay(const TBitmap& page, const TAreaRec& area, const TRegionList& areaRegions, double fontSize,
                  double spV, int32_t clientWidth, const TPseudoTextDisplay& d) {
  CHECK(SameFormat(d.Image, page));
  CHECK(d.Image.Width() >= 1 && d.Image.Height() >= 1);
  const int32_t imageWidth = PseudoTextImageWidth(clientWidth);
  CHECK(imageWidth >= 1 && int64_t(imageWidth) >= int64_t(clientWidth) - 5);
  const TStretchRect box = AreaBox(area, page);
  TFuzzPixels want = AllOnes(d.Image);
  const TFuzzPixels pagePixels = FuzzSnapshot(page);
  const bool possible = StretchCopyPossible(page, d.Image);
  const bool fewPixels = int64_t(d.Image.Width()) * d.Image.Height() <= (int64_t(1) << 20);

  if (area.RegionCount == 1) {
    CHECK(d.Kind == TPseudoTextKind::ptNatural);
    const int32_t cw = int32_t(std::clamp<int64_t>(area.CharWidth, 1, page.Width()));
    const int32_t ch = int32_t(std::clamp<int64_t>(area.CharHeight, 1, page.Height()));
    CHECK(d.Image.Width() == cw && d.Image.Height() == ch);
    CHECK(d.HorzRange == cw && d.VertRange == ch);
    if (fewPixels) RefStretch(pagePixels, box, want, {0, 0, cw - 1, ch - 1}, possible);
  } else {
    const double q = fontSize / double(std::max<int32_t>(area.CharHeight, 1));
    CHECK(d.Scale == q || (std::isnan(q) && std::isnan(d.Scale)));
    const int64_t sw = Trunc(double(box.Right - box.Left + 1) * q);
    if (sw <= imageWidth) {
      CHECK(d.Kind == TPseudoTextKind::ptScaled);
      const int64_t sh = Trunc(double(box.Bottom - box.Top + 1) * q);
      CHECK(d.Image.Width() == std::clamp<int64_t>(sw, 1, INT32_MAX));
      CHECK(d.Image.Height() == std::clamp<int64_t>(sh, 1, INT32_MAX));
      CHECK(d.HorzRange == d.Image.Width() && d.VertRange == d.Image.Height());
      if (fewPixels) RefStretch(pagePixels, box, want, {0, 0, sw - 1, sh - 1}, possible);
    } else {
      CHECK(d.Kind == TPseudoTextKind::ptWrapped);
      const TWrapLayout layout =
          WrapLayout(area, areaRegions, q, imageWidth, PseudoTextLineStep(fontSize, spV), page);
      CHECK(d.Image.Width() == imageWidth);
      CHECK(d.HorzRange == 0 && d.VertRange == d.Image.Height());
      CHECK(layout.MaxBottom >= 0);
      // The image holds every region the layout moves, however far down.
      CHECK(d.Image.Height() == std::min<int64_t>(layout.MaxBottom + 10, INT32_MAX));
      int32_t lastRegion = -1;
      for (const TRegionPlacement& p : layout.Placements) {
        CHECK(p.Region > lastRegion && p.Region < areaRegions.Count());
        lastRegion = p.Region;
        CHECK(p.From.Left >= 0 && p.From.Left < p.From.Right && p.From.Right <= page.Width());
        CHECK(p.From.Top >= 0 && p.From.Top < p.From.Bottom && p.From.Bottom <= page.Height());
        CHECK(p.To.Bottom <= layout.MaxBottom);
        if (fewPixels) RefStretch(pagePixels, p.From, want, p.To, possible);
      }
    }
  }
  if (fewPixels) CHECK(FuzzSnapshot(d.Image) == want);
}

void LayoutInputs(TFuzzReader& in) {
  TBitmap page;
  FuzzMakePage(in, page, 40);
  TRegionList regions;
  TAreaList areas;
  const int nRegions = in.U8() % 24, nAreas = 1 + in.U8() % 4;
  for (int i = 0; i < nRegions; ++i) {
    TRegionRec r;
    ReadFuzzRect(in, r, page.Width(), page.Height());
    r.Marked = in.U8() & 1;
    r.CharWidth = ReadCell(in, page.Width());
    r.CharHeight = ReadCell(in, page.Height());
    regions.Add(r);
  }
  for (int i = 0; i < nAreas; ++i) {
    TAreaRec a;
    ReadFuzzRect(in, a, page.Width(), page.Height());
    a.CharWidth = ReadCell(in, page.Width());
    a.CharHeight = ReadCell(in, page.Height());
    const uint8_t c = in.U8();
    a.RegionCount = (c & 3) == 0 ? int32_t(in.U32()) : int32_t(c >> 2) % 4;
    areas.Add(a);
  }
  const double fontSize = ReadSize(in, 16.0), spV = ReadSize(in, 2.0);
  const uint8_t cwMode = in.U8();
  const int32_t clientWidth = (cwMode & 3) == 0 ? int32_t(in.U32() % 4096) - 8
                              : (cwMode & 3) == 1 ? (cwMode & 4 ? INT32_MIN : INT32_MAX)
                                                  : int32_t(in.U8()) * 3 - 10;
  const TFuzzPixels pageBefore = FuzzSnapshot(page);
  const std::vector<TRGB> paletteBefore = page.palette;

  // Every area alone: inside limits that keep the images small enough to
  // compare, and the sizes beyond them must still be refused, not made.
  std::vector<TBitmap> parts;
  bool refused = false;
  for (const TAreaRec& a : areas.Items()) {
    TRegionList areaRegions;
    MakeAreaRegions(regions, a.Left, a.Top, a.Right, a.Bottom, areaRegions);
    try {
      const TPseudoTextDisplay d = PseudoTextDisplay(page, a, areaRegions, fontSize, spV, clientWidth);
      CheckDisplay(page, a, areaRegions, fontSize, spV, clientWidth, d);
      parts.push_back(d.Image);
    } catch (const EInvalidGraphic&) {
      // Only a display too large for memory may be refused.
      const auto [w, h] = DisplaySize(page, a, areaRegions, fontSize, spV, clientWidth);
      CHECK(TBitmap::RowBytesFor(w, page.BitsPerPixel()) * uint64_t(h) > TBitmap::kMaxPixelBytes);
      refused = true;
    }
  }

  // The reflow: the displays, left-aligned, a line step apart.
  if (!refused) {
    TBitmap flow;
    try {
      flow = PseudoTextReflow(page, areas, regions, fontSize, spV, clientWidth);
    } catch (const EInvalidGraphic&) {
      refused = true;
    }
    if (!refused) {
      CHECK(SameFormat(flow, page));
      const int64_t gap = std::max<int32_t>(PseudoTextLineStep(fontSize, spV), 0);
      int64_t width = 0, height = 0;
      for (size_t i = 0; i < parts.size(); ++i) {
        width = std::max<int64_t>(width, parts[i].Width());
        height += (i ? gap : 0) + parts[i].Height();
      }
      CHECK(flow.Width() == width && flow.Height() == height);
      if (width * height <= (int64_t(1) << 20)) {
        const TFuzzPixels got = FuzzSnapshot(flow);
        TFuzzPixels want = AllOnes(flow);
        int64_t y = 0;
        for (const TBitmap& p : parts) {
          const TFuzzPixels pp = FuzzSnapshot(p);
          for (int32_t py = 0; py < pp.h; ++py)
            for (int32_t px = 0; px < pp.w; ++px) want.At(px, int32_t(y + py)) = pp.At(px, py);
          y += p.Height() + gap;
        }
        CHECK(got == want);
      }
    }
  }
  CHECK(FuzzSnapshot(page) == pageBefore && page.palette == paletteBefore);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzReader in(data, size);
  if (in.U8() & 1) StretchInputs(in);
  else LayoutInputs(in);
  return 0;
}
