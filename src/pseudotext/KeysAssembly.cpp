#include "KeysAssembly.h"

#include <algorithm>
#include <cmath>

#include "StretchCopy.h"
#include "imageio/Bmpfilt.h"
#include "imageio/IOParams.h"
#include "imageio/Stream.h"

namespace {

// A region as the assembly sees it: clipped to the page.
struct TPiece {
  int32_t index;
  int32_t l, t, r, b;
  bool marked;
  int32_t cellWidth, cellHeight;
};

std::vector<TPiece> Pieces(const TRegionList& regions, const TBitmap& page) {
  std::vector<TPiece> out;
  out.reserve(size_t(regions.Count()));
  for (int32_t i = 0; i < regions.Count(); ++i) {
    const TRegionRec& r = regions[i];
    const int32_t l = std::max(r.Left, 0), t = std::max(r.Top, 0);
    const int32_t rt = std::min<int64_t>(r.Right, int64_t(page.Width()) - 1);
    const int32_t b = std::min<int64_t>(r.Bottom, int64_t(page.Height()) - 1);
    if (l > rt || t > b) continue;
    out.push_back({i, l, t, rt, b, r.Marked != 0, r.CharWidth, std::clamp(r.CharHeight, 0, page.Height())});
  }
  return out;
}

}  // namespace

TAssembly AssemblyGroups(const TRegionList& regions, TAssemblyRule rule, double spV, const TBitmap& page) {
  TAssembly a;
  const std::vector<TPiece> v = Pieces(regions, page);
  const size_t n = v.size();
  int64_t Y = 0;
  size_t k = 0;
  for (;;) {
    while (k < n && !v[k].marked) ++k;
    if (k == n) break;
    const TPiece& F = v[k];
    TAssemblyGroup g;
    const size_t first = k;
    g.GL = F.l;
    g.GR = F.r;
    g.GT = F.t;
    g.GB = F.b;
    g.GH = F.cellHeight;
    ++k;
    while (k < n) {
      const TPiece& R = v[k];
      if (R.l <= g.GL) break;  // back at or before the group's start: a new line
      if (R.marked) {
        if (rule == TAssemblyRule::arWords && int64_t(R.l) - g.GR > int64_t(std::trunc(R.cellWidth * 0.5))) break;
        g.GT = std::min(g.GT, R.t);
        g.GB = std::max(g.GB, R.b);
        g.GH = std::max(g.GH, R.cellHeight);
        g.GR = R.r;
        ++k;
      } else {
        // An unmarked region is bridged when a marked one follows that
        // starts no further right than it does.
        if (k + 1 == n || !v[k + 1].marked || v[k + 1].l > R.l) break;
        ++k;
      }
    }
    for (size_t i = first; i < k; ++i) g.Regions.push_back(v[i].index);
    g.Y = Y;
    a.Height = std::max<int64_t>(a.Height, Y + g.GB - g.GT + 1);
    a.Width = std::max<int64_t>(a.Width, int64_t(g.GR) - g.GL + 1);
    const double advance = std::trunc(g.GH * spV);
    Y += advance == advance ? int64_t(std::clamp(advance, -2147483648.0, 2147483647.0)) : 0;
    a.Groups.push_back(std::move(g));
  }
  return a;
}

TBitmap AssembleMarkedRegions(const TBitmap& page, const TRegionList& regions, TAssemblyRule rule, double spV) {
  const TAssembly a = AssemblyGroups(regions, rule, spV, page);
  if (a.Width > INT32_MAX || a.Height > INT32_MAX) throw EInvalidGraphic("Assembled image too large");
  TBitmap out;
  if (page.PixelFormat() == TPixelFormat::pfOther) {
    out.SetSizeOther(int32_t(a.Width), int32_t(a.Height), page.BitsPerPixel());
    out.palette = page.palette;
    std::fill(out.Bits(), out.Bits() + out.BitsSize(), uint8_t(0xFF));
  } else {
    out.SetSize(int32_t(a.Width), int32_t(a.Height), page.PixelFormat());
  }
  for (const TAssemblyGroup& g : a.Groups)
    for (const int32_t i : g.Regions) {
      const TRegionRec& r = regions[i];
      const int64_t l = std::max(r.Left, 0), t = std::max(r.Top, 0);
      const int64_t rt = std::min<int64_t>(int64_t(r.Right) + 1, page.Width());
      const int64_t b = std::min<int64_t>(int64_t(r.Bottom) + 1, page.Height());
      const int64_t x = l - g.GL, y = t - g.GT + g.Y;
      StretchCopy(page, {l, t, rt, b}, out, {x, y, x + rt - l, y + b - t});
    }
  return out;
}

void SaveBitmapBMP(const TBitmap& bmp, const std::string& fileName, int32_t dpiX, int32_t dpiY) {
  const TPixelFormat fmt = bmp.PixelFormat();
  if (fmt != TPixelFormat::pf1bit && fmt != TPixelFormat::pf24bit)
    throw EInvalidGraphic("Only 1-bit and 24-bit images can be written here");
  TIOParamsVals params;
  params.BitsPerSample = fmt == TPixelFormat::pf1bit ? 1 : 8;
  params.SamplesPerPixel = fmt == TPixelFormat::pf1bit ? 1 : 3;
  params.BMP_Version = ioBMP_BM3;
  params.BMP_Compression = ioBMP_UNCOMPRESSED;
  params.DpiX = dpiX;
  params.DpiY = dpiY;
  TProgressRec progress;
  TSafeFileWriter w(fileName);
  // The writer only reads the bitmap.
  BMPWriteStream(w.Stream(), const_cast<TBitmap&>(bmp), params, progress);
  w.Commit();
}

namespace {

// Byte positions of the characters of a UTF-8 string's tail [from, end).
std::vector<size_t> CharStarts(const std::string& s, size_t from) {
  std::vector<size_t> starts;
  for (size_t i = from; i < s.size(); ++i)
    if ((uint8_t(s[i]) & 0xC0) != 0x80) starts.push_back(i);
  return starts;
}

}  // namespace

std::string KeysFileName(const std::string& docFileName) {
  const size_t slash = docFileName.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const size_t dot = docFileName.rfind('.');
  size_t keep = docFileName.size();
  if (dot != std::string::npos && dot >= nameStart) {
    const bool threeLetters = CharStarts(docFileName, dot + 1).size() == 3;
    // ".tif" alone loses its extension too; ".profile" is a name, not an extension.
    if (threeLetters || dot > nameStart) keep = dot;
  }
  return docFileName.substr(0, keep) + "_keys.bmp";
}
