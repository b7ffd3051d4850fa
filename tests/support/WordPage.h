// A small 1-bit page of "words" for the pseudo-text tests: each letter is a
// hollow box 8 pixels wide and 11 high; letters of a word stand 3 blank
// columns apart, words 14 apart (with the page's median letter width of 8,
// the keys rule keeps a word together and parts words); lines are 20 rows
// apart; the two paragraphs are areas of their own.
#pragma once

#include <string>
#include <vector>

#include "imaging/Bitmap.h"

namespace wordpage {

inline constexpr int kLetterW = 8, kLetterH = 11, kLetterGap = 3, kWordGap = 14, kLinePitch = 20;

struct TLetter {
  int l, t, r, b;  // inclusive
};

struct TWordPage {
  TBitmap bmp;
  std::vector<std::vector<TLetter>> lines;  // letters line by line, over both paragraphs
};

// Lines as strings: 'x' a letter, ' ' a word gap.
inline TWordPage MakeWordPage(TPixelFormat fmt = TPixelFormat::pf1bit) {
  const std::vector<std::string> para1 = {"xx xxxx xxx xx", "xxx xx xxxxx x", "xxxx xxx xx xxx", "xx xxx xxxx"};
  const std::vector<std::string> para2 = {"xxx xxxx xx", "x xxxxx xxx", "xxxx xx"};
  TWordPage p;
  p.bmp = TBitmap(300, 240, fmt);
  auto ink = [&](int l, int t, int r, int b) {
    for (int y = t; y <= b; ++y)
      for (int x = l; x <= r; ++x) {
        if (fmt == TPixelFormat::pf1bit) p.bmp.SetBit(x, y, false);
        else p.bmp.SetRGB(x, y, TRGB{});
      }
  };
  auto paragraph = [&](const std::vector<std::string>& lines, int top) {
    for (size_t i = 0; i < lines.size(); ++i) {
      std::vector<TLetter> letters;
      const int t = top + int(i) * kLinePitch, b = t + kLetterH - 1;
      int x = 20;
      bool first = true;
      for (const char c : lines[i]) {
        if (c == ' ') {
          x += kWordGap - kLetterGap;
          continue;
        }
        if (!first) x += kLetterGap;
        first = false;
        const int r = x + kLetterW - 1;
        ink(x, t, r, t);
        ink(x, b, r, b);
        ink(x, t, x, b);
        ink(r, t, r, b);
        letters.push_back({x, t, r, b});
        x = r + 1;
      }
      p.lines.push_back(letters);
    }
  };
  paragraph(para1, 20);
  paragraph(para2, 160);
  return p;
}

}  // namespace wordpage
