// Generated pages for the differential tests: paragraphs of text-like blobs
// in columns, headings, frames, inverted blocks, underlined lines, rules and
// specks, at 1 and 8 bits, of odd sizes, blank and full. One seed gives one
// page on every machine (only the engine's raw numbers are used).
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "analysis/Options.h"
#include "imaging/Bitmap.h"

namespace generator {

struct TGenerated {
  TBitmap page;
  TAnalysisOptions options;
  std::string kind;  // what the page holds, for failure messages
};

class TPageGenerator {
 public:
  explicit TPageGenerator(uint32_t seed) : rng_(seed) {}

  TGenerated Make() {
    TGenerated g;
    const uint32_t shape = R(40);
    int32_t w, h;
    if (shape == 0) {  // tiny
      w = 1 + R(12);
      h = 1 + R(12);
    } else if (shape == 1) {  // a thin strip
      w = R(2) ? 1 + R(3) : 20 + R(600);
      h = w < 4 ? 20 + R(600) : 1 + R(3);
    } else {
      w = 24 + R(560);
      h = 24 + R(560);
    }
    eight_ = R(3) == 0;
    MakeCanvas(g.page, w, h);
    g.kind = std::string(eight_ ? "8-bit " : "1-bit ") + std::to_string(w) + "x" + std::to_string(h);
    const uint32_t fill = R(30);
    if (fill == 0) {
      g.kind += " blank";
    } else if (fill == 1) {
      Box(g.page, 0, 0, w - 1, h - 1, ink_);
      g.kind += " full";
    } else if (fill < 20) {
      Document(g.page);
      g.kind += " document";
      if (R(3) == 0) Content(g.page);
    } else {
      Content(g.page);
    }
    if (R(4) == 0) {
      g.options.SpY = 1.0 + R(30) / 10.0;
      g.options.SpGY = 1.5 + R(30) / 10.0;
      g.options.SpX = 1.0 + R(30) / 10.0;
      g.options.SpChar = R(10) / 10.0;
      g.kind += " own options";
    }
    return g;
  }

 private:
  uint32_t R(uint32_t n) { return n ? uint32_t(rng_() % n) : 0; }
  // lo..hi; lo when the range is empty.
  int32_t Ri(int32_t lo, int32_t hi) { return hi <= lo ? lo : lo + int32_t(R(uint32_t(hi - lo + 1))); }

  void MakeCanvas(TBitmap& b, int32_t w, int32_t h) {
    if (!eight_) {
      b.SetSize(w, h, TPixelFormat::pf1bit);
      b.Fill1(true);
      paper_ = 1;
      ink_ = 0;
      return;
    }
    // Colours apart enough that coarsening keeps several of them; a few
    // near copies that it merges.
    b.SetSizeOther(w, h, 8);
    b.palette.resize(256);
    const TRGB base[] = {CreateRGB(255, 255, 255), CreateRGB(0, 0, 0),     CreateRGB(200, 30, 30),
                         CreateRGB(30, 30, 200),    CreateRGB(20, 140, 20), CreateRGB(250, 250, 240)};
    for (int i = 0; i < 256; ++i) {
      if (i < 6) b.palette[size_t(i)] = base[i];
      else b.palette[size_t(i)] = CreateRGB(uint8_t(R(256)), uint8_t(R(256)), uint8_t(R(256)));
    }
    paper_ = R(4) == 0 ? 5 : 0;
    ink_ = R(3) == 0 ? uint8_t(1 + R(4)) : 1;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) b.ScanLine(y)[x] = uint8_t(paper_);
  }

  void Put(TBitmap& b, int32_t x, int32_t y, uint32_t v) {
    if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height()) return;
    if (eight_) b.ScanLine(y)[x] = uint8_t(v);
    else b.SetBit(x, y, v != 0);
  }
  void Box(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt, uint32_t v) {
    for (int32_t y = std::max(t, 0); y <= std::min(bt, b.Height() - 1); ++y)
      for (int32_t x = std::max(l, 0); x <= std::min(r, b.Width() - 1); ++x) Put(b, x, y, v);
  }
  void Outline(TBitmap& b, int32_t l, int32_t t, int32_t r, int32_t bt, int32_t thick, uint32_t v) {
    Box(b, l, t, r, t + thick - 1, v);
    Box(b, l, bt - thick + 1, r, bt, v);
    Box(b, l, t, l + thick - 1, bt, v);
    Box(b, r - thick + 1, t, r, bt, v);
  }
  // A text-like blob: solid, hollow, or scattered dots in its box.
  void Letter(TBitmap& b, int32_t l, int32_t t, int32_t w, int32_t h, uint32_t v) {
    switch (R(4)) {
      case 0: Box(b, l, t, l + w - 1, t + h - 1, v); break;
      case 1: Outline(b, l, t, l + w - 1, t + h - 1, 1, v); break;
      case 2:
        for (int32_t y = t; y < t + h; ++y)
          for (int32_t x = l; x < l + w; ++x)
            if (R(2)) Put(b, x, y, v);
        break;
      default:  // a stem with a bowl
        Box(b, l, t, l, t + h - 1, v);
        Outline(b, l, t + h / 2, l + w - 1, t + h - 1, 1, v);
    }
  }
  // Lines of words of letters; returns the row below the last line. A
  // letter height or line count of 0 is chosen here.
  int32_t Paragraph(TBitmap& b, int32_t l, int32_t t, int32_t width, uint32_t v, int32_t ch = 0, int32_t lines = 0) {
    if (!ch) ch = Ri(3, 20);
    if (!lines) lines = Ri(1, 8);
    const int32_t step = ch + Ri(2, 14), cw = std::max(1, ch * Ri(3, 9) / 10), space = Ri(1, cw / 2 + 2);
    const int32_t word = Ri(cw, 3 * cw);
    int32_t bottom = t;
    for (int32_t line = 0; line < lines; ++line) {
      const int32_t y = t + line * step;
      // The last line of a paragraph is often short.
      const int32_t end = l + (line + 1 == lines && R(2) ? Ri(cw, width) : width);
      for (int32_t x = l; x + cw <= end;) {
        for (int32_t k = Ri(1, 8); k > 0 && x + cw <= end; --k) {
          // Ascenders, descenders and small letters around the base line.
          const uint32_t form = R(8);
          const int32_t hh = form == 0 ? ch + ch / 3 + 1 : form == 1 ? ch * 2 / 3 + 1 : ch;
          Letter(b, x, form == 0 ? y : y + ch - hh, cw, hh, v);
          x += cw + space;
        }
        x += word;
      }
      bottom = y + ch;
    }
    return bottom;
  }
  // Columns of paragraphs down the page, with headings, framed and
  // inverted paragraphs and underlined lines among them.
  void Document(TBitmap& b) {
    const int32_t w = b.Width(), h = b.Height();
    const int32_t margin = Ri(0, w / 10 + 1), gutter = Ri(4, 40);
    int32_t cols = 1 + int32_t(R(3));
    while (cols > 1 && (w - 2 * margin - (cols - 1) * gutter) / cols < 30) --cols;
    const int32_t colW = std::max(8, (w - 2 * margin - (cols - 1) * gutter) / cols);
    const int32_t ch = Ri(4, 16);
    for (int32_t c = 0; c < cols; ++c) {
      const int32_t x = margin + c * (colW + gutter);
      for (int32_t y = margin + Ri(0, 20); y < h;) {
        int32_t bottom;
        switch (R(12)) {
          case 0: bottom = Paragraph(b, x, y, colW * Ri(3, 10) / 10, ink_, ch * 2, 1); break;
          case 1: {
            const int32_t m = Ri(1, 6), thick = Ri(1, 3);
            bottom = Paragraph(b, x + m + thick, y + m + thick, colW - 2 * (m + thick), ink_, ch) + m;
            Outline(b, x, y, x + colW - 1, bottom + thick - 1, thick, ink_);
            bottom += thick;
            break;
          }
          case 2: {
            const int32_t m = Ri(2, 6);
            const int32_t lines = Ri(1, 4), inner = lines * (ch + 8);
            Box(b, x, y, x + colW - 1, y + inner + 2 * m, ink_);
            Paragraph(b, x + m, y + m, colW - 2 * m, paper_, ch, lines);
            bottom = y + inner + 2 * m;
            break;
          }
          case 3: {
            bottom = Paragraph(b, x, y, colW, ink_, ch, 1);
            const int32_t thick = Ri(1, 3), gap = Ri(0, 2);
            Box(b, x, bottom + gap, x + colW - 1, bottom + gap + thick - 1, ink_);
            bottom += gap + thick;
            break;
          }
          default: bottom = Paragraph(b, x, y, colW, ink_, R(4) ? ch : 0);
        }
        y = bottom + Ri(2, 4 * ch);
      }
    }
  }
  void Content(TBitmap& b) {
    const int32_t w = b.Width(), h = b.Height();
    const int things = 1 + int(R(9));
    for (int k = 0; k < things; ++k) {
      const int32_t l = Ri(-10, w - 1), t = Ri(-10, h - 1), width = Ri(8, std::max(8, w / 2));
      switch (R(8)) {
        case 0:
        case 1:
        case 2: {  // paragraphs in one or two columns
          const int cols = 1 + int(R(2));
          for (int c = 0; c < cols; ++c) Paragraph(b, l + c * (width + Ri(4, 40)), t, width, ink_);
          break;
        }
        case 3: {  // a framed paragraph
          const int32_t m = Ri(1, 8), thick = Ri(1, 4);
          const int32_t bottom = Paragraph(b, l + m + thick, t + m + thick, width, ink_);
          Outline(b, l, t, l + width + 2 * (m + thick), bottom + m + thick, thick, ink_);
          break;
        }
        case 4: {  // light letters on a dark block
          const int32_t bh = Ri(10, 120);
          Box(b, l, t, l + width + 8, t + bh, ink_);
          Paragraph(b, l + 4, t + 4, width, paper_);
          break;
        }
        case 5: {  // an underlined line
          const int32_t ch = Ri(4, 16), thick = Ri(1, 3), len = Ri(6 * ch, std::max(6 * ch, w));
          for (int32_t x = l; x + ch / 2 < l + len; x += ch / 2 + 2) Letter(b, x, t, std::max(1, ch / 2), ch, ink_);
          Box(b, l, t + ch + Ri(0, 2), l + len, t + ch + Ri(0, 2) + thick, ink_);
          break;
        }
        case 6: {  // rules
          if (R(2)) Box(b, l, t, l + Ri(10, w), t + Ri(0, 2), ink_);
          else Box(b, l, t, l + Ri(0, 2), t + Ri(10, h), ink_);
          break;
        }
        default:  // specks and a heading
          for (int s = int(R(12)); s > 0; --s) {
            const int32_t x = Ri(0, w - 1), y = Ri(0, h - 1);
            Box(b, x, y, x + Ri(0, 2), y + Ri(0, 2), ink_);
          }
          Paragraph(b, l, t, width, ink_);
      }
    }
    if (eight_ && R(2)) {  // a second ink colour here and there
      const uint32_t other = 2 + R(4);
      for (int s = int(R(40)); s > 0; --s) {
        const int32_t x = Ri(0, w - 1), y = Ri(0, h - 1);
        Box(b, x, y, x + Ri(0, 12), y + Ri(0, 12), other);
      }
    }
  }

  std::mt19937 rng_;
  bool eight_ = false;
  uint32_t paper_ = 1, ink_ = 0;
};

}  // namespace generator
