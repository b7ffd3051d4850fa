// Skew measurement, deskewing, scan-border removal and the cleaning that
// chains them, on hostile pages:
// any size from one pixel, 1 and 24 bits (and other depths, which must be
// left alone), content drawn from the input (noise, solid blocks, lines at
// an angle, bands along the edges, raw bytes), and skews of any value
// including NaN and the infinities.
//
// Checked on every page: the measurement stays in range, is reliable
// exactly when confident enough, repeats, and leaves the page as it was;
// deskewing turns by exactly what it measured (or not at all); a turn
// keeps the format, never empties the page and keeps a white page white;
// border removal only whitens, only within the depths it reports from
// each edge, and counts what it whitened. Two made kinds of page carry
// expectations of their own: a white page with solid bands along some
// edges and blocks well inside must lose the bands and keep the blocks,
// and a page of long straight lines at a known angle must measure that
// angle.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/PageCleanup.h"
#include "analysis/PageInk.h"
#include "analysis/ScanBorder.h"
#include "analysis/Skew.h"
#include "fuzz_input.h"

namespace {

#define CHECK(c) ((c) ? (void)0 : FuzzFail("fuzz_deskew", #c, __LINE__))

const TRGB kWhite = CreateRGB(255, 255, 255);

// A 1-bit drawing, made 24-bit on request with dark and light colours from
// the input.
struct TCanvas {
  int32_t w, h;
  std::vector<uint8_t> dark;  // 1 = dark
  void Set(int64_t x, int64_t y, bool d) {
    if (x >= 0 && y >= 0 && x < w && y < h) dark[size_t(y) * size_t(w) + size_t(x)] = d;
  }
  bool Dark(int32_t x, int32_t y) const { return dark[size_t(y) * size_t(w) + size_t(x)] != 0; }
  void Block(int64_t x0, int64_t y0, int64_t x1, int64_t y1, bool d = true) {
    for (int64_t y = std::max<int64_t>(y0, 0); y < std::min<int64_t>(y1, h); ++y)
      for (int64_t x = std::max<int64_t>(x0, 0); x < std::min<int64_t>(x1, w); ++x) Set(x, y, d);
  }
};

HARNESS_LOOP TBitmap Render(const TCanvas& c, bool colour, TFuzzReader& in) {
  if (!colour) {
    TBitmap b(c.w, c.h, TPixelFormat::pf1bit);
    for (int32_t y = 0; y < c.h; ++y)
      for (int32_t x = 0; x < c.w; ++x)
        if (c.Dark(x, y)) b.SetBit(x, y, false);
    return b;
  }
  TBitmap b(c.w, c.h, TPixelFormat::pf24bit);
  const uint8_t tint = in.U8(), paper = in.U8();
  for (int32_t y = 0; y < c.h; ++y)
    for (int32_t x = 0; x < c.w; ++x) {
      const uint32_t v = uint32_t(x * 7 + y * 13) * 2654435761u;
      if (c.Dark(x, y)) {
        // Dark colours: grey level below 128 whatever the mix.
        b.SetRGB(x, y, CreateRGB(uint8_t((v >> 8) % (tint % 120 + 1)), uint8_t((v >> 16) % 100), uint8_t(v >> 24) % 90));
      } else if (paper & 1) {
        // Light paper that is not quite white: light, but a removed band
        // must still become pure white, and these pixels never change.
        b.SetRGB(x, y, CreateRGB(uint8_t(200 + (v >> 8) % 56), uint8_t(200 + (v >> 16) % 56), 255));
      } else {
        b.SetRGB(x, y, kWhite);
      }
    }
  return b;
}

HARNESS_LOOP bool AllWhite(const TBitmap& b) {
  for (int32_t y = 0; y < b.Height(); ++y)
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (b.PixelFormat() == TPixelFormat::pf1bit ? !b.GetBit(x, y) : !(b.GetRGB(x, y) == kWhite)) return false;
    }
  return true;
}

HARNESS_LOOP bool SamePixels(const TBitmap& a, const TBitmap& b) {
  return a.Width() == b.Width() && a.Height() == b.Height() && a.PixelFormat() == b.PixelFormat() &&
         FuzzSnapshot(a) == FuzzSnapshot(b);
}

double ReadAngle(TFuzzReader& in) {
  const uint8_t m = in.U8();
  if (m & 1) return in.F64();
  const double table[] = {NAN, INFINITY, -INFINITY, 0.0, -0.0, 45.0, -45.0, 45.000001, 1e-9, 0.05, -0.049,
                          1.0, -2.5, 7.0, 30.0, -44.9, 90.0, 1e300, 5e-324};
  return table[(m >> 1) % (sizeof table / sizeof table[0])];
}

void CheckMeasure(const TBitmap& page) {
  const TBitmap before = page;
  const TSkew s = MeasureSkew(page);
  CHECK(SamePixels(page, before));
  CHECK(std::isfinite(s.angle) && std::fabs(s.angle) <= kSkewRange);
  CHECK(std::isfinite(s.confidence) && s.confidence >= 0.0);
  CHECK(s.reliable == (s.confidence >= kSkewMinConfidence));
  if (!s.reliable) CHECK(s.angle == 0.0);
  const TSkew again = MeasureSkew(page);
  CHECK(again.reliable == s.reliable && again.angle == s.angle && again.confidence == s.confidence);
  const bool handled = !page.Empty() && (page.PixelFormat() == TPixelFormat::pf1bit ||
                                         page.PixelFormat() == TPixelFormat::pf24bit);
  if (!handled) CHECK(!s.reliable && s.confidence == 0.0);
}

void CheckTurn(const TBitmap& page, double skew) {
  TBitmap b = page;
  RemoveSkew(b, skew);
  CHECK(b.PixelFormat() == page.PixelFormat() && b.BitsPerPixel() == page.BitsPerPixel());
  const bool turns = !page.Empty() && skew != 0.0 && std::fabs(skew) <= 45.0 &&
                     (page.PixelFormat() == TPixelFormat::pf1bit || page.PixelFormat() == TPixelFormat::pf24bit);
  if (!turns) {
    CHECK(SamePixels(b, page));
    return;
  }
  // The page never loses all its pixels, nor grows past its diagonal.
  CHECK(b.Width() >= 1 && b.Height() >= 1);
  CHECK(int64_t(b.Width()) <= int64_t(page.Width()) + page.Height() + 2);
  CHECK(int64_t(b.Height()) <= int64_t(page.Width()) + page.Height() + 2);
  // New pixels are white: a white page stays white.
  if (AllWhite(page)) CHECK(AllWhite(b));
}

void CheckDeskew(const TBitmap& page) {
  TBitmap b = page, turned = page;
  const TSkew measured = MeasureSkew(page);
  const TSkew s = Deskew(b);
  CHECK(s.reliable == measured.reliable && s.angle == measured.angle && s.confidence == measured.confidence);
  if (s.reliable && std::fabs(s.angle) >= kDeskewMinAngle) RemoveSkew(turned, s.angle);
  CHECK(SamePixels(b, turned));
}

// What border removal may do: whiten, within the reported depths.
HARNESS_LOOP void CheckBorder(const TBitmap& page, TBitmap& out, TScanBorder& found) {
  out = page;
  found = RemoveScanBorder(out);
  CHECK(out.Width() == page.Width() && out.Height() == page.Height());
  CHECK(out.PixelFormat() == page.PixelFormat() && out.BitsPerPixel() == page.BitsPerPixel());
  const bool handled = !page.Empty() && (page.PixelFormat() == TPixelFormat::pf1bit ||
                                         page.PixelFormat() == TPixelFormat::pf24bit);
  if (!handled) {
    CHECK(!found.Found() && found.depth == (std::array<int32_t, 4>{0, 0, 0, 0}));
    CHECK(SamePixels(out, page));
    return;
  }
  const int32_t w = page.Width(), h = page.Height();
  CHECK(found.depth[0] >= 0 && found.depth[0] <= w && found.depth[2] >= 0 && found.depth[2] <= w);
  CHECK(found.depth[1] >= 0 && found.depth[1] <= h && found.depth[3] >= 0 && found.depth[3] <= h);
  int64_t changed = 0;
  const bool colour = page.PixelFormat() == TPixelFormat::pf24bit;
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool same = colour ? out.GetRGB(x, y) == page.GetRGB(x, y) : out.GetBit(x, y) == page.GetBit(x, y);
      if (same) continue;
      ++changed;
      CHECK(colour ? out.GetRGB(x, y) == kWhite : out.GetBit(x, y));
      const bool nearEdge =
          x < found.depth[0] || y < found.depth[1] || w - 1 - x < found.depth[2] || h - 1 - y < found.depth[3];
      CHECK(nearEdge);
    }
  CHECK(changed == found.pixels);
  CHECK(found.Found() == (changed > 0));
}

// Cleaning: the border first, then the deskew of what is left, each as
// it is alone.
void CheckCleanup(const TBitmap& page, uint8_t what) {
  const TPageCleanup ask{.removeBorder = (what & 1) != 0, .deskew = (what & 2) != 0};
  TBitmap cleaned = page, want = page;
  const TCleanupReport r = CleanPage(cleaned, ask);
  TScanBorder border;
  if (ask.removeBorder) border = RemoveScanBorder(want);
  CHECK(r.border.pixels == border.pixels && r.border.depth == border.depth);
  CHECK(r.measured == ask.deskew);
  bool rotated = false;
  if (ask.deskew) {
    const TSkew s = Deskew(want);
    CHECK(r.skew.reliable == s.reliable && r.skew.angle == s.angle && r.skew.confidence == s.confidence);
    rotated = s.reliable && std::fabs(s.angle) >= kDeskewMinAngle;
  }
  CHECK(r.rotated == rotated);
  CHECK(r.Changed() == (border.Found() || rotated));
  CHECK(SamePixels(cleaned, want));
}

// A white page, solid bands along some edges, blocks well inside.
void MadeBands(TFuzzReader& in) {
  const int32_t w = 64 + in.U8() % 200, h = 64 + in.U8() % 200;
  TCanvas c{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
  const uint8_t sides = in.U8();
  int32_t depth[4] = {0, 0, 0, 0};
  const int32_t most = std::min(w, h) / 6;
  for (int e = 0; e < 4; ++e)
    if (sides & (1 << e)) depth[e] = 1 + in.U8() % most;
  c.Block(0, 0, depth[0], h);
  c.Block(0, 0, w, depth[1]);
  c.Block(w - depth[2], 0, w, h);
  c.Block(0, h - depth[3], w, h);
  // Blocks of "text" at least 48 pixels inside every band.
  const int32_t x0 = depth[0] + 48, y0 = depth[1] + 48, x1 = w - depth[2] - 48, y1 = h - depth[3] - 48;
  TCanvas content{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
  if (x1 > x0 && y1 > y0) {
    const int n = in.U8() % 12;
    for (int i = 0; i < n; ++i) {
      const int32_t bx = x0 + in.U8() % (x1 - x0), by = y0 + in.U8() % (y1 - y0);
      const int32_t bw = 1 + in.U8() % 10, bh = 1 + in.U8() % 14;
      content.Block(bx, by, std::min(bx + bw, x1), std::min(by + bh, y1));
    }
  }
  for (size_t i = 0; i < c.dark.size(); ++i) c.dark[i] |= content.dark[i];
  const bool colour = in.U8() & 1;
  TFuzzReader none(nullptr, 0);
  const TBitmap page = Render(c, colour, none);
  TBitmap out;
  TScanBorder found;
  CheckBorder(page, out, found);
  // The bands are gone, the blocks stay.
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const bool dark = colour ? IsDark(out.GetRGB(x, y)) : !out.GetBit(x, y);
      CHECK(dark == content.Dark(x, y));
    }
  for (int e = 0; e < 4; ++e) CHECK((found.depth[size_t(e)] > 0) == (depth[e] > 0));
  CheckMeasure(page);
}

// Long straight lines across the page at a known angle, measured within a
// pixel or so of drift across the page.
void MadeLines(TFuzzReader& in) {
  // Wide enough that a tenth of a degree moves a line by a pixel across it.
  const int32_t w = 600 + in.U8() % 200, h = 400 + in.U8() % 200;
  const double angle = (int32_t(in.U8() % 131) - 65) / 10.0;  // -6.5 .. 6.5
  const int32_t spacing = 12 + in.U8() % 28, thickness = 1 + in.U8() % 3;
  const bool dashed = in.U8() & 1;
  TCanvas c{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
  const double slope = std::tan(angle * M_PI / 180.0);
  // Rising to the right is a positive skew: rows go down the page.
  for (int64_t y0 = -int64_t(w); y0 < int64_t(h) + w; y0 += spacing)
    for (int32_t x = 0; x < w; ++x) {
      if (dashed && (x / 9) % 4 == 3) continue;  // gaps between words
      const int64_t y = int64_t(std::floor(double(y0) - double(x) * slope));
      for (int32_t t = 0; t < thickness; ++t) c.Set(x, y + t, true);
    }
  const bool colour = in.U8() & 1;
  TFuzzReader none(nullptr, 0);
  const TBitmap page = Render(c, colour, none);
  const TSkew s = MeasureSkew(page);
  // The measure resolves about a pixel of drift across the page: at 600
  // pixels a tenth of a degree, less on wider pages.
  const double tolerance = std::max(0.05, std::atan(1.25 / w) * 180.0 / M_PI);
  if (!s.reliable || std::fabs(s.angle - angle) > tolerance)
    std::fprintf(stderr, "lines at %.2f (%d x %d, every %d, %d thick%s%s): measured %.3f, confidence %.2f\n", angle, w,
                 h, spacing, thickness, dashed ? ", dashed" : "", colour ? ", 24-bit" : "", s.angle, s.confidence);
  CHECK(s.reliable);
  CHECK(std::fabs(s.angle - angle) <= tolerance);
  // Level after deskewing (the 24-bit turn is slow; the 1-bit one shows it).
  if (!colour) {
    TBitmap level = page;
    Deskew(level);
    const TSkew after = MeasureSkew(level);
    CHECK(after.reliable && std::fabs(after.angle) <= tolerance);
  }
}

void Hostile(TFuzzReader& in) {
  const uint8_t kind = in.U8();
  TBitmap page;
  if (kind & 0x80) {
    // Another depth, or raw bytes of 1 and 24 bits.
    FuzzMakePage(in, page, 96);
  } else {
    const int32_t w = 1 + in.U8() % 160, h = 1 + in.U8() % 160;
    TCanvas c{w, h, std::vector<uint8_t>(size_t(w) * size_t(h), 0)};
    const int shapes = in.U8() % 16;
    for (int i = 0; i < shapes && !in.Empty(); ++i) {
      const uint8_t s = in.U8();
      switch (s % 4) {
        case 0: {  // a block
          const int32_t x0 = in.Coord(w), y0 = in.Coord(h);
          c.Block(x0, y0, int64_t(x0) + in.U8() % (w + 1), int64_t(y0) + in.U8() % (h + 1), (s & 4) == 0);
          break;
        }
        case 1: {  // noise
          const uint8_t density = in.U8(), seed = in.U8();
          for (size_t k = 0; k < c.dark.size(); ++k)
            if (uint8_t((k * 2654435761u + seed) >> 13) < density) c.dark[k] = (s & 4) == 0;
          break;
        }
        case 2: {  // a line at an angle
          const double a = (int32_t(in.U8()) - 128) / 8.0;
          const int32_t y0 = in.Coord(h), t = 1 + in.U8() % 4;
          const double slope = std::tan(a * M_PI / 180.0);
          for (int32_t x = 0; x < w; ++x)
            for (int32_t k = 0; k < t; ++k) c.Set(x, int64_t(std::floor(y0 - x * slope)) + k, true);
          break;
        }
        default: {  // a band along an edge, ragged
          const int e = (s >> 2) & 3;
          const int32_t d = 1 + in.U8() % std::max(1, (e % 2 ? h : w) / 2), rag = in.U8() % 6;
          const int32_t len = e % 2 ? w : h;
          for (int32_t t = 0; t < len; ++t) {
            const int32_t dd = std::max(1, d + int32_t((t * 7919u) % uint32_t(2 * rag + 1)) - rag);
            for (int32_t i = 0; i < dd; ++i) {
              const int32_t x = e == 0 ? i : e == 2 ? w - 1 - i : t;
              const int32_t y = e == 1 ? i : e == 3 ? h - 1 - i : t;
              c.Set(x, y, true);
            }
          }
          break;
        }
      }
    }
    page = Render(c, kind & 1, in);
  }
  CheckMeasure(page);
  CheckDeskew(page);
  CheckTurn(page, ReadAngle(in));
  TBitmap out;
  TScanBorder found;
  CheckBorder(page, out, found);
  CheckCleanup(page, in.U8());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzReader in(data, size);
  switch (in.U8() % 4) {
    case 0: MadeBands(in); break;
    case 1: MadeLines(in); break;
    default: Hostile(in); break;
  }
  return 0;
}
