#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "view/ViewRender.h"

namespace {
uint32_t Grey(uint8_t v) { return 0xFF000000u | uint32_t(v) * 0x010101u; }
uint32_t Rgb(const TRGB& c) { return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b; }

std::vector<uint32_t> Render(const TBitmap& bmp, int zw, int zh, const TViewRect& r) {
  std::vector<uint32_t> out(size_t(r.Width()) * size_t(r.Height()), 0x12345678u);
  RenderZoomed(bmp, zw, zh, r, out.data(), size_t(r.Width()));
  return out;
}

// A white 1-bit page with one black line, vertical at column `at` or
// horizontal at row `at`.
TBitmap PageWithLine(int w, int h, bool vertical, int at) {
  TBitmap bmp(w, h, TPixelFormat::pf1bit);
  if (vertical)
    for (int y = 0; y < h; ++y) bmp.SetBit(at, y, false);
  else
    for (int x = 0; x < w; ++x) bmp.SetBit(x, at, false);
  return bmp;
}

// What zoomed pixel (zx, zy) must show, worked out pixel by pixel from the
// definition: the block z × len div zoomed .. (z + 1) × len div zoomed (at
// least one pixel); 1 bit as the grey of its black share, other depths as
// the mean rounded half up; enlarged or 1:1, the pixel under it.
uint32_t Expected(const TBitmap& bmp, int zw, int zh, int zx, int zy) {
  auto span = [](int z, int len, int zoomed, int& s, int& e) {
    s = int(int64_t(z) * len / zoomed);
    e = std::max(s + 1, int(int64_t(z + 1) * len / zoomed));
  };
  int sx, ex, sy, ey;
  span(zx, bmp.Width(), zw, sx, ex);
  span(zy, bmp.Height(), zh, sy, ey);
  if (zw >= bmp.Width() && zh >= bmp.Height()) return Rgb(bmp.Pixel(sx, sy));
  uint64_t black = 0, r = 0, g = 0, b = 0;
  for (int y = sy; y < ey; ++y)
    for (int x = sx; x < ex; ++x) {
      const TRGB c = bmp.Pixel(x, y);
      black += bmp.PixelFormat() == TPixelFormat::pf1bit && c.r == 0;
      r += c.r;
      g += c.g;
      b += c.b;
    }
  const uint64_t n = uint64_t(ex - sx) * uint64_t(ey - sy);
  if (bmp.PixelFormat() == TPixelFormat::pf1bit) return Grey(GreyForShare(black, n));
  return Rgb(CreateRGB(uint8_t((r + n / 2) / n), uint8_t((g + n / 2) / n), uint8_t((b + n / 2) / n)));
}

TBitmap NoisePage(int w, int h, TPixelFormat fmt, uint32_t seed) {
  TBitmap bmp;
  if (fmt == TPixelFormat::pfOther) {
    bmp.SetSizeOther(w, h, 8);
    bmp.palette.resize(256);
    for (int i = 0; i < 256; ++i) bmp.palette[size_t(i)] = CreateRGB(uint8_t(i), uint8_t(255 - i), uint8_t(i * 7));
  } else {
    bmp.SetSize(w, h, fmt);
  }
  std::mt19937 rng(seed);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Dark clusters as well as noise, so block sums run the whole range.
      const bool dense = ((x / 13 + y / 7) % 3) == 0;
      if (fmt == TPixelFormat::pf1bit) bmp.SetBit(x, y, dense ? (rng() % 8) == 0 : (rng() % 8) != 0);
      else if (fmt == TPixelFormat::pf24bit) bmp.SetRGB(x, y, CreateRGB(uint8_t(rng()), uint8_t(rng()), uint8_t(rng())));
      else bmp.ScanLine(y)[x] = uint8_t(rng());
    }
  return bmp;
}
}  // namespace

TEST(ViewRender, GreyCurveRunsFromWhiteToBlackAndLiftsThinShares) {
  struct Case {
    uint64_t black, total;
    int grey;  // 255 × (1 − √share), rounded
  };
  const Case cases[] = {{0, 16, 255}, {16, 16, 0}, {1, 1, 0},   {0, 0, 255},  {1, 4, 127},
                        {4, 16, 127}, {1, 16, 191}, {9, 16, 64}, {1, 100, 229}, {36, 100, 102}};
  for (const Case& c : cases) EXPECT_EQ(GreyForShare(c.black, c.total), c.grey) << c.black << "/" << c.total;
  // Never lighter with a black pixel more; in blocks of up to 16 pixels
  // (zooms down to 25 %) every black pixel more is darker.
  for (uint64_t total : {2u, 3u, 12u, 16u, 100u, 10000u})
    for (uint64_t b = 0; b < total; ++b) {
      if (total <= 16) EXPECT_GT(GreyForShare(b, total), GreyForShare(b + 1, total)) << b << "/" << total;
      else EXPECT_GE(GreyForShare(b, total), GreyForShare(b + 1, total)) << b << "/" << total;
    }
}

TEST(ViewRender, OnePixelLineAtAQuarterIsAtLeastMidGrey) {
  // 64 pixels into 16 at 25 %, and the zooms above it up to 100 %: a block is
  // at most four pixels wide, so the line is a quarter of it or more.
  for (bool vertical : {true, false})
    for (int phase = 0; phase < 4; ++phase)
      for (int zoomed : {16, 17, 21, 27, 32, 63}) {
        const int at = 20 + phase;
        const TBitmap page = PageWithLine(64, 64, vertical, at);
        const std::vector<uint32_t> out = Render(page, zoomed, zoomed, {0, 0, zoomed, zoomed});
        int line = 0;  // the block holding the line
        while ((line + 1) * 64 / zoomed <= at) ++line;
        for (int y = 0; y < zoomed; ++y)
          for (int x = 0; x < zoomed; ++x) {
            const uint32_t v = out[size_t(y) * zoomed + x] & 0xFFu;
            if ((vertical ? x : y) == line)
              ASSERT_LE(v, 128u) << (vertical ? "vertical" : "horizontal") << " at " << at << " into " << zoomed;
            else
              ASSERT_EQ(v, 255u) << x << "," << y << " into " << zoomed;
          }
      }
}

TEST(ViewRender, EveryZoomedPixelIsItsBlockWholeOrInPieces) {
  struct Case {
    TPixelFormat fmt;
    int w, h, zw, zh;
  };
  const Case cases[] = {
      {TPixelFormat::pf1bit, 203, 77, 50, 19},     // about 25 %
      {TPixelFormat::pf1bit, 203, 77, 55, 21},     // about 27 %, blocks of 3 and 4
      {TPixelFormat::pf1bit, 203, 77, 10, 4},      // blocks wider than a byte
      {TPixelFormat::pf1bit, 203, 77, 1, 1},       // the whole page in one pixel
      {TPixelFormat::pf1bit, 203, 77, 203, 30},    // rows reduced, columns 1:1
      {TPixelFormat::pf1bit, 203, 600, 3, 1},      // blocks of 600 rows
      {TPixelFormat::pf1bit, 203, 77, 203, 77},    // 1:1
      {TPixelFormat::pf1bit, 203, 77, 812, 308},   // 400 %
      {TPixelFormat::pf1bit, 203, 77, 260, 99},    // 128 %
      {TPixelFormat::pf24bit, 203, 77, 50, 19},
      {TPixelFormat::pf24bit, 203, 77, 67, 25},
      {TPixelFormat::pf24bit, 203, 600, 5, 1},     // column sums past 16 bits
      {TPixelFormat::pf24bit, 203, 77, 203, 77},
      {TPixelFormat::pf24bit, 203, 77, 609, 231},
      {TPixelFormat::pfOther, 67, 41, 20, 12},     // 8-bit palette page
      {TPixelFormat::pfOther, 67, 41, 134, 82},
  };
  std::mt19937 rng(11);
  for (const Case& c : cases) {
    const TBitmap page = NoisePage(c.w, c.h, c.fmt, uint32_t(c.w * 31 + c.zw));
    // The whole zoomed page, then random pieces of it.
    std::vector<TViewRect> rects{{0, 0, c.zw, c.zh}};
    for (int i = 0; i < 6; ++i) {
      const int l = int(rng() % c.zw), t = int(rng() % c.zh);
      rects.push_back({l, t, l + 1 + int(rng() % (c.zw - l)), t + 1 + int(rng() % (c.zh - t))});
    }
    for (const TViewRect& r : rects) {
      const std::vector<uint32_t> out = Render(page, c.zw, c.zh, r);
      for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x)
          ASSERT_EQ(out[size_t(y - r.Top) * r.Width() + (x - r.Left)], Expected(page, c.zw, c.zh, x, y))
              << page.BitsPerPixel() << " bit " << c.w << "x" << c.h << " into " << c.zw << "x" << c.zh << " at "
              << x << "," << y << " of piece " << r.Left << "," << r.Top << "-" << r.Right << "," << r.Bottom;
    }
  }
}

TEST(ViewRender, ZoomSpansCoverTheAxisOnceWhenReducedAndRepeatWhenEnlarged) {
  for (int zoomed : {1, 7, 50, 99}) {
    int next = 0;
    for (int z = 0; z < zoomed; ++z) {
      const TZoomSpan s = ZoomSpan(z, 100, zoomed);
      EXPECT_EQ(s.Start, next) << z << " of " << zoomed;
      EXPECT_GE(s.Length(), 1);
      next = s.End;
    }
    EXPECT_EQ(next, 100) << zoomed;
  }
  for (int z = 0; z < 400; ++z) EXPECT_EQ(ZoomSpan(z, 100, 400).Start, z / 4);
  EXPECT_EQ(ZoomSpan(399, 100, 400).Length(), 1);
}
