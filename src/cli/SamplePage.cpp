#include "SamplePage.h"

#include <cstdint>
#include <vector>

#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "imaging/ImageHost.h"

namespace {

constexpr int32_t kWidth = 2480;
constexpr int32_t kHeight = 3508;
constexpr int32_t kDpi = 300;

// A glyph is a 5-column pattern of strokes: stems (left, middle, right
// column) and full-width bars (top, middle, bottom row). Every bar crosses
// every stem, so each glyph is one connected blob, as a printed letter is.
struct TGlyph {
  uint8_t stems;  // bit 0 left, bit 1 middle, bit 2 right
  uint8_t bars;   // bit 0 top, bit 1 middle, bit 2 bottom
};

std::vector<TGlyph> GlyphSet() {
  std::vector<TGlyph> set;
  for (uint8_t stems = 1; stems < 8; ++stems)
    for (uint8_t bars = 0; bars < 8; ++bars) {
      const int stemCount = (stems & 1) + ((stems >> 1) & 1) + ((stems >> 2) & 1);
      if (stemCount >= 2 && bars == 0) continue;  // stems alone would fall apart
      if (stemCount == 1 && bars == 0 && stems != 1) continue;
      set.push_back({stems, bars});
    }
  return set;
}

// Small deterministic generator, so the page is the same on every run.
class TRandom {
 public:
  explicit TRandom(uint32_t seed) : state_(seed) {}
  uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  int32_t Range(int32_t lo, int32_t hi) { return lo + int32_t(Next() % uint32_t(hi - lo + 1)); }

 private:
  uint32_t state_;
};

void FillBlack(TBitmap& bmp, int32_t x, int32_t y, int32_t w, int32_t h) {
  for (int32_t yy = y; yy < y + h; ++yy)
    for (int32_t xx = x; xx < x + w; ++xx) bmp.SetBit(xx, yy, false);
}

// Draws one glyph of `rows` cells in height with its bottom on `baseline`;
// returns its width in pixels.
int32_t DrawGlyph(TBitmap& bmp, const TGlyph& g, int32_t x, int32_t baseline, int32_t rows, int32_t cell) {
  const int32_t w = 5 * cell, h = rows * cell, top = baseline - h;
  const int32_t stemX[3] = {0, 2 * cell, 4 * cell};
  const int32_t barY[3] = {0, (rows / 2) * cell, (rows - 1) * cell};
  for (int i = 0; i < 3; ++i) {
    if (g.stems & (1 << i)) FillBlack(bmp, x + stemX[i], top, cell, h);
    if (g.bars & (1 << i)) FillBlack(bmp, x, top + barY[i], w, cell);
  }
  return w;
}

struct TTextStyle {
  int32_t cell;       // pixels per glyph cell
  int32_t letterGap;  // between glyphs of a word
  int32_t wordGap;    // between words
  int32_t linePitch;  // baseline to baseline
};

// Fills the lines of one column from `top` down to `bottom` with paragraphs
// of random words; returns nothing, the column simply ends where it ends.
void DrawColumn(TBitmap& bmp, TRandom& rnd, const std::vector<TGlyph>& glyphs, int32_t left, int32_t width,
                int32_t top, int32_t bottom, const TTextStyle& st) {
  const int32_t glyphW = 5 * st.cell;
  int32_t baseline = top + 7 * st.cell;
  while (baseline <= bottom) {
    const int lines = rnd.Range(4, 9);
    for (int line = 0; line < lines && baseline <= bottom; ++line) {
      const bool last = line == lines - 1;
      const int32_t lineEnd = left + (last ? width * rnd.Range(35, 80) / 100 : width);
      int32_t x = left + (line == 0 ? 3 * glyphW : 0);  // paragraph indent
      bool sentenceStart = line == 0;
      for (;;) {
        const int letters = rnd.Range(2, 9);
        const int32_t wordW = letters * glyphW + (letters - 1) * st.letterGap;
        if (x + wordW > lineEnd) break;
        for (int i = 0; i < letters; ++i) {
          const TGlyph& g = glyphs[rnd.Next() % glyphs.size()];
          // Capitals are seven cells high, small letters five.
          const int32_t rows = (i == 0 && sentenceStart) ? 7 : 5;
          x += DrawGlyph(bmp, g, x, baseline, rows, st.cell) + st.letterGap;
        }
        sentenceStart = rnd.Range(0, 7) == 0;
        x += st.wordGap - st.letterGap;
      }
      baseline += st.linePitch;
    }
    baseline += st.linePitch / 2;  // blank half line between paragraphs
  }
}

void DrawHeading(TBitmap& bmp, TRandom& rnd, const std::vector<TGlyph>& glyphs, int32_t centre, int32_t baseline) {
  const int32_t cell = 7, gap = 10, wordGap = 50, glyphW = 5 * cell;
  const int words[] = {rnd.Range(4, 8), rnd.Range(3, 6), rnd.Range(5, 9)};
  int32_t total = 0;
  for (int n : words) total += n * glyphW + (n - 1) * gap + wordGap;
  total -= wordGap;
  int32_t x = centre - total / 2;
  for (int n : words) {
    for (int i = 0; i < n; ++i) x += DrawGlyph(bmp, glyphs[rnd.Next() % glyphs.size()], x, baseline, 7, cell) + gap;
    x += wordGap - gap;
  }
}

}  // namespace

TBitmap MakeSamplePage() {
  TBitmap page(kWidth, kHeight, TPixelFormat::pf1bit);
  const std::vector<TGlyph> glyphs = GlyphSet();
  TRandom rnd(20240607u);
  const int32_t margin = 200, gutter = 120, top = 260;
  DrawHeading(page, rnd, glyphs, kWidth / 2, top + 49);
  const TTextStyle body{4, 6, 26, 50};
  const int32_t columnW = (kWidth - 2 * margin - gutter) / 2;
  const int32_t bodyTop = top + 170, bodyBottom = kHeight - 300;
  DrawColumn(page, rnd, glyphs, margin, columnW, bodyTop, bodyBottom, body);
  DrawColumn(page, rnd, glyphs, margin + columnW + gutter, columnW, bodyTop, bodyBottom, body);
  // A page number at the foot.
  DrawGlyph(page, glyphs[rnd.Next() % glyphs.size()], kWidth / 2 - 10, kHeight - 160, 5, 4);
  page.Touch();
  return page;
}

void SaveSamplePage(const std::string& fileName) {
  TPlainImageHost host;
  MakeSamplePage().Swap(*host.GetFBitmap());
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  TIOParamsVals& p = io.Params();
  InstallLZWCoders(p);
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  p.DpiX = p.DpiY = kDpi;
  p.TIFF_Compression = ioTIFF_PACKBITS;
  p.TIFF_PhotometInterpret = ioTIFF_WHITEISZERO;
  p.BMP_Compression = ioBMP_UNCOMPRESSED;
  io.SaveToFile(fileName);
}
