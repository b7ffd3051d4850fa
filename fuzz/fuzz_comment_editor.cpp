// The comment editor driven by an arbitrary sequence of commands: starting
// a comment at any point of a page of any size and at any scale (zero,
// negative, NaN), zoom changes, Enter, Backspace, Up, Down, text of any
// UTF-32 (controls, surrogates, values past U+10FFFF), fonts of any size,
// storing and leaving.
//
// The editor draws on a fake canvas that measures text with a fixed width
// per code point (from the font size, or very wide, so that widths reach
// the int32 limit) and keeps the preview's pixels while they are few. A
// model of the lines, the caret and the preview width runs beside it;
// after every command the editor must agree with the model, the line count
// stays within 1..50 while typing, the current line within the lines, the
// preview is what the lines and the caret make, and a stored comment burns
// one line per line in use.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "pseudotext/CommentEditor.h"

namespace {

#define CHECK(c) ((c) ? (void)0 : FuzzFail("fuzz_comment_editor", #c, __LINE__))

int32_t Int(TFuzzReader& in, int32_t near) {
  const uint8_t mode = in.U8();
  switch (mode & 3) {
    case 0: return int32_t(in.U8()) - 8;
    case 1: return int32_t(in.U8() % uint32_t(near));
    case 2: return int32_t(in.U32());
    default: {
      const int32_t extremes[] = {INT32_MIN, -1, 0, 1, near - 1, near, INT32_MAX - 1, INT32_MAX};
      return extremes[in.U8() & 7];
    }
  }
}

double Real(TFuzzReader& in) {
  const uint8_t mode = in.U8();
  if (mode & 1) return in.F64();
  const double table[] = {0.0,  -0.0, -1.0,  NAN,   INFINITY, -INFINITY, 1e-310, 1e300,
                          0.25, 0.5,  1.0,   2.0,   8.0,      12.5,      999.9,  1000.0,
                          1001, 1e9,  0.667, 1e-9,  3.0,      100.0,     -8.0,   4.0};
  return table[(mode >> 1) % (sizeof table / sizeof table[0])];
}

char32_t CodePoint(TFuzzReader& in) {
  const uint8_t mode = in.U8(), b = in.U8();
  switch (mode % 7) {
    case 0:
    case 1: return char32_t(0x20 + b % 95);
    case 2: return b < 128 ? char32_t(b % 32) : char32_t(0x7F + b % 33);
    case 3: return char32_t(0x410 + b % 64);
    case 4: return char32_t(0xD800 + b * 8);
    case 5: return char32_t(0x110000 + b) | (char32_t(mode) << 24);
    default: return char32_t(in.U32());
  }
}

// Line k's top row: a line height apart, stopping at the last int32 row
// (a line past it is off every page) rather than wrapping.
int32_t BurnRow(int32_t y, size_t k, int32_t lh) {
  return int32_t(std::min<int64_t>(int64_t(y) + int64_t(k) * lh, INT32_MAX));
}

// Well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(const std::string& s) {
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = uint8_t(s[i]);
    const int len = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) return false;
    uint32_t c = len == 1 ? b : len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07;
    for (int k = 1; k < len; ++k) {
      const uint8_t t = uint8_t(s[i + size_t(k)]);
      if ((t & 0xC0) != 0x80) return false;
      c = c << 6 | (t & 0x3F);
    }
    const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < least[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += size_t(len);
  }
  return true;
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// The pixel size the window's font would have.
int64_t FontPixels(double points) {
  const double px = std::nearbyint(std::min(points, kMaxCommentPoints) * 96.0 / 72.0);
  return px >= 1.0 ? int64_t(px) : 1;
}

class TFakeCanvas final : public TCommentCanvas {
 public:
  static constexpr uint32_t kTextTag = 0x1000000;
  static constexpr int64_t kTrackedPixels = int64_t(1) << 13;

  // 0: a width per code point from the font size; 1: a width that also
  // depends on the code point, zero for some; 2: very wide characters.
  int measure = 0;
  int wideShift = 0;
  TCommentFont font;
  int32_t bw = 1, bh = 1, cw = 1, ch = 1;
  bool tracked = true;
  std::vector<uint32_t> px = std::vector<uint32_t>(1, TCommentEditor::kWhite);
  int draws = 0;

  int64_t CharWidth(char32_t c) const {
    const int64_t p = FontPixels(font.Points);
    switch (measure) {
      case 0: return std::max<int64_t>(1, p * 3 / 5);
      case 1: return int64_t((uint32_t(c) * 2654435761u) >> 28) * p / 8;
      default: return int64_t(1) << wideShift;
    }
  }
  HARNESS_LOOP int32_t Width(const std::u32string& t) const {
    int64_t w = 0;
    if (measure == 1) {
      for (char32_t c : t) w += CharWidth(c);  // at most a few thousand narrow characters
    } else {
      w = int64_t(t.size()) * CharWidth(0);
    }
    return int32_t(std::min<int64_t>(w, INT32_MAX));
  }

  void SetFont(const TCommentFont& f) override { font = f; }
  int32_t TextWidth(const std::u32string& t) override { return Width(t); }
  HARNESS_LOOP void SetSize(int32_t w, int32_t h, int32_t controlW, int32_t controlH) override {
    CHECK(w >= 1 && h >= 1 && controlW >= 0 && controlH >= 0);
    if (tracked && int64_t(w) * h <= kTrackedPixels) {
      std::vector<uint32_t> fresh(size_t(w) * size_t(h), TCommentEditor::kWhite);
      for (int32_t y = 0; y < std::min(h, bh); ++y)
        for (int32_t x = 0; x < std::min(w, bw); ++x) fresh[size_t(y) * size_t(w) + size_t(x)] = At(x, y);
      px.swap(fresh);
    } else {
      tracked = false;
      px.clear();
    }
    bw = w, bh = h, cw = controlW, ch = controlH;
    ++draws;
  }
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, TColor c) override {
    // A white fill over the whole bitmap makes its pixels known again.
    if (!tracked && c == TCommentEditor::kWhite && x1 <= 0 && y1 <= 0 && x2 >= bw && y2 >= bh &&
        int64_t(bw) * bh <= kTrackedPixels) {
      tracked = true;
      px.assign(size_t(bw) * size_t(bh), TCommentEditor::kWhite);
    }
    Paint(x1, y1, x2, y2, c);
    ++draws;
  }
  void DrawLine(int32_t x, int32_t y, const std::u32string& t) override {
    const int64_t lh = CommentLineHeight(font.Points);
    Paint(x, y, int64_t(x) + Width(t), y + lh, Tag(t));
    ++draws;
  }
  void Repaint() override { ++draws; }

  HARNESS_LOOP static uint32_t Tag(const std::u32string& t) {
    uint32_t h = 2166136261u;
    for (char32_t c : t) h = (h ^ uint32_t(c)) * 16777619u;
    return kTextTag | (h & 0xFFFFFF);
  }
  uint32_t At(int32_t x, int32_t y) const { return px[size_t(y) * size_t(bw) + size_t(x)]; }

 private:
  HARNESS_LOOP void Paint(int64_t x1, int64_t y1, int64_t x2, int64_t y2, uint32_t v) {
    if (!tracked) return;
    for (int64_t y = std::max<int64_t>(y1, 0); y < std::min<int64_t>(y2, bh); ++y)
      for (int64_t x = std::max<int64_t>(x1, 0); x < std::min<int64_t>(x2, bw); ++x)
        px[size_t(y) * size_t(bw) + size_t(x)] = v;
  }
};

// What the editor must hold.
struct TModel {
  bool mode = false, typing = false, caret = false;
  double scale = 1.0;
  int32_t x = 0, y = 0;
  std::vector<std::u32string> lines = std::vector<std::u32string>(1);
  int32_t line = 0;
  int64_t width = 0;
};

struct THarness {
  TFakeCanvas canvas;
  bool withCanvas = true;
  TCommentEditor ed;
  TModel m;

  int64_t TW(const std::u32string& t) const { return withCanvas ? canvas.Width(t) : 0; }
  int64_t Cell(const std::u32string& t) const { return std::min<int64_t>(TW(t) + 6, INT32_MAX); }
  void Show1() {
    m.width = std::max(m.width, Cell(m.lines[size_t(m.line)]));
    m.caret = true;
  }
  void ShowAll() {
    m.width = 0;
    for (const auto& l : m.lines) m.width = std::max(m.width, Cell(l));
    m.caret = true;
  }

  // The preview: every line's cell in its text's tag, the caret where the
  // model has it, white elsewhere.
  HARNESS_LOOP void CheckPixels(int32_t lh) const {
    const int64_t caretX = TW(m.lines[size_t(m.line)]), caretY = int64_t(m.line) * lh;
    std::vector<int64_t> cells;
    std::vector<uint32_t> tags;
    for (const auto& l : m.lines) {
      cells.push_back(TW(l));
      tags.push_back(TFakeCanvas::Tag(l));
    }
    for (int32_t py = 0; py < canvas.bh; ++py) {
      const size_t k = size_t(py / lh);
      const int64_t cell = cells[k];
      const uint32_t tag = tags[k];
      for (int32_t px = 0; px < canvas.bw; ++px) {
        uint32_t want = TCommentEditor::kWhite;
        if (px < cell) want = tag;
        if (m.caret && px >= caretX + 1 && px < caretX + 5 && py >= caretY + 1 && py < caretY + lh)
          want = TCommentEditor::kCaretColour;
        CHECK(canvas.At(px, py) == want);
      }
    }
  }

  void Check() {
    CHECK(ed.ModeActive() == m.mode);
    CHECK(ed.Typing() == m.typing);
    CHECK(!m.typing || m.mode);
    if (m.mode) {
      CHECK(std::isfinite(ed.Scale()) && ed.Scale() > 0.0);
      CHECK(ed.Scale() == m.scale);
    }
    const int32_t lh = ed.LineHeight();
    CHECK(lh >= 1 && lh <= 1500);
    CHECK(lh == CommentLineHeight(ed.Font().Points));
    if (m.typing) {
      CHECK(ed.LineCount() >= 1 && ed.LineCount() <= TCommentEditor::kMaxLines);
      CHECK(ed.CurrentLine() >= 0 && ed.CurrentLine() < ed.LineCount());
      CHECK(ed.X() == m.x && ed.Y() == m.y);
    }
    if (m.mode) {
      CHECK(size_t(ed.LineCount()) == m.lines.size());
      CHECK(ed.CurrentLine() == m.line);
    }
    // Lines past those in use are empty, and all are once the mode ends.
    for (int32_t i = 0; i < TCommentEditor::kMaxLines; ++i)
      CHECK(ed.Line(i) == (m.mode && size_t(i) < m.lines.size() ? m.lines[size_t(i)] : std::u32string()));
    if (!m.typing) return;

    // The preview width: what the redraws made it (it grows with the
    // current line and is measured afresh over all lines), wide enough for
    // every line and its caret.
    CHECK(ed.Width() >= 1);
    CHECK(ed.Width() == m.width);
    for (const auto& l : m.lines) CHECK(l.empty() || ed.Width() >= Cell(l));

    // The burn plan: one line per line in use, a line height apart.
    const TCommentBurn plan = ed.BurnPlan();
    CHECK(plan.Lines.size() == m.lines.size());
    CHECK(plan.LineHeight == lh);
    for (size_t k = 0; k < plan.Lines.size(); ++k) {
      CHECK(plan.Lines[k].X == m.x);
      CHECK(plan.Lines[k].Y == BurnRow(m.y, k, lh));
      CHECK(plan.Lines[k].Text == m.lines[k]);
    }

    if (!withCanvas) return;
    // The preview bitmap and its control.
    const int64_t wantW = m.width == 1 ? 6 : m.width;
    CHECK(canvas.bw == wantW);
    CHECK(int64_t(canvas.bh) == int64_t(m.lines.size()) * lh);
    auto control = [&](int32_t b) { return int32_t(std::min(std::trunc(double(b) / m.scale), double(INT32_MAX))); };
    CHECK(canvas.cw == control(canvas.bw) && canvas.ch == control(canvas.bh));
    if (canvas.tracked) CheckPixels(lh);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TFuzzReader in(data, size);
  THarness h;
  const uint8_t setup = in.U8();
  h.canvas.measure = setup % 3;
  h.canvas.wideShift = (setup >> 2) % 31;
  h.withCanvas = (setup & 0x80) == 0;
  if (h.withCanvas) h.ed.SetCanvas(&h.canvas);
  h.Check();

  size_t typed = 0;
  for (int step = 0; step < 100 && !in.Empty(); ++step) {
    const uint8_t op = in.U8();
    const int drawsBefore = h.canvas.draws;
    switch (op % 10) {
      case 0: {
        const int32_t pw = Int(in, 5000), ph = Int(in, 5000);
        const int32_t x = Int(in, std::max(pw, 1)), y = Int(in, std::max(ph, 1));
        const double scale = Real(in);
        const auto r = h.ed.InsertComment(x, y, pw, ph, scale);
        const bool on = x >= 0 && y >= 0 && x < pw && y < ph;
        CHECK(r.started == on);
        CHECK(r.modeEntered == (on && !h.m.mode));
        if (!on) {
          CHECK(h.canvas.draws == drawsBefore);
          break;
        }
        if (!h.m.mode) h.m.scale = (std::isfinite(scale) && scale > 0.0) ? scale : 1.0;
        h.m.mode = h.m.typing = true;
        h.m.x = x, h.m.y = y;
        h.m.lines.assign(1, std::u32string());
        h.m.line = 0;
        h.m.width = 1;
        h.m.caret = true;
        break;
      }
      case 1: {
        // Enter, often many times, to reach the end of the table.
        const int times = 1 + (op / 10) * 2;
        for (int i = 0; i < times; ++i) {
          const bool did = h.ed.KeyDown(TCommentKey::Enter);
          const bool can = h.m.typing && h.m.lines.size() < size_t(TCommentEditor::kMaxLines);
          CHECK(did == can);
          if (can) {
            ++h.m.line;
            h.m.lines.insert(h.m.lines.begin() + h.m.line, std::u32string());
            h.ShowAll();
          }
        }
        break;
      }
      case 2: {
        const bool did = h.ed.KeyDown(TCommentKey::Backspace);
        CHECK(did == h.m.typing);
        if (h.m.typing) {
          auto& l = h.m.lines[size_t(h.m.line)];
          if (l.empty()) {
            h.m.caret = false;  // erased; the next redraw brings it back
          } else {
            l.pop_back();
            h.Show1();
          }
        }
        break;
      }
      case 3:
      case 4: {
        const bool up = op % 10 == 3;
        const bool did = h.ed.KeyDown(up ? TCommentKey::Up : TCommentKey::Down);
        const bool can = h.m.typing && (up ? h.m.line > 0 : size_t(h.m.line) + 1 < h.m.lines.size());
        CHECK(did == can);
        if (can) {
          h.m.line += up ? -1 : 1;
          h.Show1();
        }
        break;
      }
      case 5: {
        std::u32string text;
        const int n = in.U8() % 12;
        for (int i = 0; i < n; ++i) text.push_back(CodePoint(in));
        // Long lines: the same text many times over, as one input method commit.
        const size_t repeat = size_t(1) << (in.U8() % 13);
        std::u32string all;
        for (size_t i = 0; i < repeat && typed + all.size() < 4000; ++i) all += text;
        typed += all.size();
        const bool did = h.ed.TypeText(all);
        std::u32string kept;
        for (char32_t c : all)
          if (!IsControl(c)) kept.push_back(c);
        CHECK(did == (h.m.typing && !kept.empty()));
        if (h.m.typing && !kept.empty()) {
          h.m.lines[size_t(h.m.line)] += kept;
          h.Show1();
        }
        if (!h.m.typing) CHECK(h.canvas.draws == drawsBefore);
        break;
      }
      case 6: {
        TCommentFont f;
        f.Points = Real(in);
        const uint8_t style = in.U8();
        f.Bold = style & 1;
        f.Italic = style & 2;
        f.Color = in.U32() & 0xFFFFFF;
        const int nameLength = style >> 4;
        f.Family.clear();
        for (int i = 0; i < nameLength; ++i) f.Family.push_back(char(in.U8()));
        h.ed.SetFont(f);
        CHECK(h.ed.Font().Points == f.Points || (std::isnan(f.Points) && std::isnan(h.ed.Font().Points)));
        CHECK(h.ed.Font().Family == f.Family);
        if (h.m.typing) h.ShowAll();
        else CHECK(h.canvas.draws == drawsBefore);
        break;
      }
      case 7: {
        const auto burn = h.ed.Store();
        CHECK(burn.has_value() == h.m.typing);
        if (burn) {
          CHECK(burn->Lines.size() == h.m.lines.size());
          CHECK(burn->LineHeight == h.ed.LineHeight());
          for (size_t k = 0; k < burn->Lines.size(); ++k) {
            CHECK(burn->Lines[k].Text == h.m.lines[k]);
            CHECK(burn->Lines[k].Y == BurnRow(h.m.y, k, burn->LineHeight));
          }
          if (h.withCanvas) CHECK(h.canvas.bw == 1 && h.canvas.bh == 1);
          h.m.typing = false;
        }
        break;
      }
      case 9: {
        if (op & 0x80) {
          // The editor's text to and from UTF-8, as the CLI and the
          // clipboard give it: any bytes in, well-formed UTF-8 out, and a
          // well-formed string comes back as it went.
          std::string bytes;
          const int n = in.U8() % 24;
          for (int i = 0; i < n; ++i) bytes.push_back(char(in.U8()));
          const std::u32string text = Utf8ToU32(bytes);
          CHECK(text.size() <= bytes.size());
          const std::string back = U32ToUtf8(text);
          CHECK(ValidUtf8(back));
          CHECK(Utf8ToU32(back) == text);
          if (ValidUtf8(bytes)) CHECK(back == bytes);
          std::u32string any;
          for (int i = 0; i < n; ++i) any.push_back(CodePoint(in));
          const std::string coded = U32ToUtf8(any);
          CHECK(ValidUtf8(coded));
          const std::u32string decoded = Utf8ToU32(coded);
          CHECK(decoded.size() == any.size());
          for (size_t i = 0; i < any.size(); ++i) {
            const bool valid = any[i] <= 0x10FFFF && !(any[i] >= 0xD800 && any[i] <= 0xDFFF);
            CHECK(decoded[i] == (valid ? any[i] : U'\uFFFD'));
          }
          break;
        }
        // The view's zoom changed while the mode is on.
        const double scale = Real(in);
        h.ed.SetScale(scale);
        const bool takes = h.m.mode && std::isfinite(scale) && scale > 0.0;
        if (takes) {
          h.m.scale = scale;
          // The control follows; the bitmap stays as it was.
          if (h.withCanvas) {
            const double c = std::min(std::trunc(double(h.canvas.bw) / scale), double(INT32_MAX));
            CHECK(h.canvas.cw == int32_t(c));
          }
        } else {
          CHECK(h.canvas.draws == drawsBefore);
        }
        break;
      }
      default: {
        const bool did = h.ed.Leave();
        CHECK(did == h.m.mode);
        if (did) {
          h.m = TModel{.scale = h.m.scale};
          if (h.withCanvas) CHECK(h.canvas.bw == 1 && h.canvas.bh == 1);
        }
        break;
      }
    }
    h.Check();
  }
  return 0;
}
