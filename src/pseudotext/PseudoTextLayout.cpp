#include "PseudoTextLayout.h"

#include <algorithm>
#include <cmath>

#include "analysis/Lists.h"

namespace {

// Far beyond any page, far inside 64 bits: products of clipped coordinates
// and a scale stay exact integers below this.
constexpr double kCoordLimit = 4503599627370496.0;  // 2^52

// trunc toward zero, NaN as 0, clamped to the limit above.
int64_t Trunc(double v) {
  if (!(v == v)) return 0;
  return int64_t(std::clamp(std::trunc(v), -kCoordLimit, kCoordLimit));
}

int32_t ClampSize(int64_t v, int64_t hi) { return int32_t(std::clamp<int64_t>(v, 1, std::max<int64_t>(hi, 1))); }

// An inclusive rectangle of a record, clipped to the page; false when
// nothing of it is on the page or its edges are crossed.
struct TBox {
  int64_t l, t, r, b;
};
bool ClipToPage(int64_t l, int64_t t, int64_t r, int64_t b, const TBitmap& page, TBox& out) {
  out = {std::max<int64_t>(l, 0), std::max<int64_t>(t, 0), std::min<int64_t>(r, int64_t(page.Width()) - 1),
         std::min<int64_t>(b, int64_t(page.Height()) - 1)};
  return out.l <= out.r && out.t <= out.b;
}

// A white bitmap of the page's pixel format.
TBitmap WhiteLike(const TBitmap& page, int32_t w, int32_t h) {
  TBitmap bmp;
  if (page.PixelFormat() == TPixelFormat::pfOther) {
    bmp.SetSizeOther(w, h, page.BitsPerPixel());
    bmp.palette = page.palette;
    std::fill(bmp.Bits(), bmp.Bits() + bmp.BitsSize(), uint8_t(0xFF));
  } else {
    bmp.SetSize(w, h, page.PixelFormat());
  }
  return bmp;
}

// The area's rectangle on the page; an area wholly off the page becomes an
// empty one at the page's corner, so that nothing is copied from it.
TBox AreaBox(const TAreaRec& area, const TBitmap& page) {
  TBox a;
  if (!ClipToPage(area.Left, area.Top, area.Right, area.Bottom, page, a)) a = {0, 0, -1, -1};
  return a;
}

}  // namespace

int32_t PseudoTextImageWidth(int32_t clientWidth) { return int32_t(std::max<int64_t>(int64_t(clientWidth) - 5, 1)); }

int32_t PseudoTextLineStep(double fontSize, double spV) {
  return int32_t(std::clamp<int64_t>(Trunc(spV * fontSize), INT32_MIN, INT32_MAX));
}

TWrapLayout WrapLayout(const TAreaRec& area, const TRegionList& areaRegions, double q, int32_t imageWidth,
                       int32_t lineStep, const TBitmap& page) {
  TWrapLayout out;
  const TBox a = AreaBox(area, page);
  int64_t DX = 0, DY = 0;
  bool WrapAllowed = true;
  for (int32_t i = 0; i < areaRegions.Count(); ++i) {
    const TRegionRec& rec = areaRegions[i];
    TBox R;
    if (!ClipToPage(rec.Left, rec.Top, rec.Right, rec.Bottom, page, R)) continue;
    const int64_t X0 = Trunc(double(R.l - a.l) * q), Y0 = Trunc(double(R.t - a.t) * q);
    const int64_t X1 = Trunc(double(R.r - a.l) * q);
    const int64_t RW = Trunc(double(R.r - R.l + 1) * q), RH = Trunc(double(R.b - R.t + 1) * q);
    if (X1 < imageWidth) {
      DX = 0;  // fits where it stands
      WrapAllowed = true;
    } else if (WrapAllowed) {
      DX = -X0;  // starts a new line at the left edge
      DY += lineStep;
      WrapAllowed = false;
    }  // else: continues the wrapped line
    TRegionPlacement p;
    p.Region = i;
    p.From = {R.l, R.t, R.r + 1, R.b + 1};
    p.To = {X0 + DX, Y0 + DY, X0 + DX + RW - 1, Y0 + DY + RH - 1};
    out.MaxBottom = std::max(out.MaxBottom, p.To.Bottom);
    out.Placements.push_back(p);
  }
  return out;
}

TPseudoTextDisplay PseudoTextDisplay(const TBitmap& page, const TAreaRec& area, const TRegionList& areaRegions,
                                     double fontSize, double spV, int32_t clientWidth) {
  TPseudoTextDisplay d;
  const TBox a = AreaBox(area, page);
  const TStretchRect whole{a.l, a.t, a.r, a.b};  // right and bottom exclusive, as the copy of an area is made
  const int32_t imageWidth = PseudoTextImageWidth(clientWidth);

  if (area.RegionCount == 1) {
    // One region: natural size, scrolled when larger than the view.
    const int32_t CW = ClampSize(area.CharWidth, page.Width()), CH = ClampSize(area.CharHeight, page.Height());
    d.Kind = TPseudoTextKind::ptNatural;
    d.Image = WhiteLike(page, CW, CH);
    d.HorzRange = CW;
    d.VertRange = CH;
    StretchCopy(page, whole, d.Image, {0, 0, CW - 1, CH - 1});
    return d;
  }

  const double q = fontSize / double(std::max<int32_t>(area.CharHeight, 1));
  d.Scale = q;
  const int64_t SW = Trunc(double(a.r - a.l + 1) * q);
  if (SW <= imageWidth) {
    const int64_t SH = Trunc(double(a.b - a.t + 1) * q);
    const int32_t w = ClampSize(SW, INT32_MAX), h = ClampSize(SH, INT32_MAX);
    d.Kind = TPseudoTextKind::ptScaled;
    d.Image = WhiteLike(page, w, h);
    d.HorzRange = w;
    d.VertRange = h;
    StretchCopy(page, whole, d.Image, {0, 0, SW - 1, SH - 1});
    return d;
  }

  // Region by region. The image is made as tall as it ends up (MaxBottom
  // + 10) before any region is drawn, so a wrap that jumps more than one
  // line step below the image so far cannot lose the letters it moves.
  const TWrapLayout layout = WrapLayout(area, areaRegions, q, imageWidth, PseudoTextLineStep(fontSize, spV), page);
  const int32_t h = ClampSize(layout.MaxBottom + 10, INT32_MAX);
  d.Kind = TPseudoTextKind::ptWrapped;
  d.Image = WhiteLike(page, imageWidth, h);
  d.HorzRange = 0;
  d.VertRange = h;
  for (const TRegionPlacement& p : layout.Placements) StretchCopy(page, p.From, d.Image, p.To);
  return d;
}

TBitmap PseudoTextReflow(const TBitmap& page, const TAreaList& areas, const TRegionList& regions, double fontSize,
                         double spV, int32_t clientWidth) {
  std::vector<TBitmap> parts;
  TRegionList areaRegions;
  int64_t width = 0, height = 0;
  const int64_t gap = std::max<int32_t>(PseudoTextLineStep(fontSize, spV), 0);
  for (const TAreaRec& a : areas.Items()) {
    MakeAreaRegions(regions, a.Left, a.Top, a.Right, a.Bottom, areaRegions);
    parts.push_back(PseudoTextDisplay(page, a, areaRegions, fontSize, spV, clientWidth).Image);
    width = std::max<int64_t>(width, parts.back().Width());
    height += (parts.size() > 1 ? gap : 0) + parts.back().Height();
  }
  if (parts.empty()) return WhiteLike(page, 0, 0);
  if (height > INT32_MAX) throw EInvalidGraphic("Pseudo-text image too large");
  TBitmap out = WhiteLike(page, int32_t(width), int32_t(height));
  int64_t y = 0;
  for (const TBitmap& p : parts) {
    StretchCopy(p, {0, 0, p.Width(), p.Height()}, out, {0, y, p.Width(), y + p.Height()});
    y += p.Height() + gap;
  }
  return out;
}
