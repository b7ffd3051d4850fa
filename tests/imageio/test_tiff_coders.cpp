// The strip coders on their own: code words, run splitting, EOL handling,
// the LZW width switch, PackBits in both directions.
#include <gtest/gtest.h>

#include <string>

#include "imageio/Packbits.h"
#include "imageio/Tifccitt.h"
#include "imageio/Tiflzw.h"

namespace {

std::string Bits(const std::vector<uint8_t>& bytes, size_t n = SIZE_MAX) {
  std::string s;
  for (uint8_t b : bytes)
    for (int i = 7; i >= 0; --i) s += (b >> i) & 1 ? '1' : '0';
  return s.substr(0, std::min(n, s.size()));
}

std::vector<uint8_t> FromBits(const std::string& bits) {
  std::vector<uint8_t> out((bits.size() + 7) / 8, 0);
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') out[i / 8] |= uint8_t(0x80 >> (i % 8));
  return out;
}

// Row of `width` bits from runs alternating white, black, ...
std::vector<uint8_t> RowFromRuns(int width, std::initializer_list<int> runs) {
  std::vector<uint8_t> row((size_t(width) + 7) / 8, 0);
  int x = 0, colour = 0;
  for (int r : runs) {
    for (int i = 0; i < r; ++i, ++x)
      if (colour) row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
    colour ^= 1;
  }
  return row;
}

}  // namespace

TEST(Ccitt, ModifiedHuffmanWhiteFaxRow) {
  // 1728 white: make-up 1728, terminating 0, padding to a byte.
  const std::vector<uint8_t> row(216, 0);
  TMemoryStream m;
  CCITTHuffmanPutLine(row.data(), 1728, m);
  EXPECT_EQ(Bits(m.Data()), "010011011" "00110101" "0000000");
  std::vector<uint8_t> back(216, 0xFF);
  EXPECT_EQ(CCITTHuffmanGetLine(back.data(), m.Data().data(), m.Data().size(), 1728, 1), 3);
  EXPECT_EQ(back, row);
}

TEST(Ccitt, LongRunsAreSplitAt2560) {
  std::vector<uint8_t> out;
  TBitWriter bw(out);
  PutCcittRun(bw, 0, 6000);  // 2560 + 2560 + 832 (make-up) + 48
  bw.Align();
  EXPECT_EQ(Bits(out, 12 + 12 + 9 + 8), "000000011111" "000000011111" "011010010" "00001011");
  // A whole row of 6000 pixels, both colours, decodes back.
  for (int colour : {0, 1}) {
    const std::vector<uint8_t> row = colour ? RowFromRuns(6001, {1, 6000}) : RowFromRuns(6001, {6000, 1});
    TMemoryStream m;
    CCITTHuffmanPutLine(row.data(), 6001, m);
    std::vector<uint8_t> back(row.size());
    CCITTHuffmanGetLine(back.data(), m.Data().data(), m.Data().size(), 6001, 1);
    EXPECT_EQ(back, row) << colour;
  }
}

TEST(Ccitt, Group3StripIsFinishedWithZeroBits) {
  const std::vector<uint8_t> row = RowFromRuns(10, {3, 7});
  TMemoryStream m;
  uint8_t pending = 0;
  int32_t bits = 0;
  CCITTHuffmanPutLineG3(row.data(), 10, m, pending, bits);
  // EOL, white 3 (1000), black 7 (00011): 21 bits, 2 bytes out, 5 waiting.
  EXPECT_EQ(Bits(m.Data()), "0000000000011000");
  EXPECT_EQ(bits, 5);
  CCITTHuffmanPutLineG3(nullptr, 10, m, pending, bits);
  EXPECT_EQ(Bits(m.Data()), "000000000001100000011000");
  EXPECT_EQ(bits, 0);
}

TEST(Ccitt, Group4OneWhiteRow) {
  // V0, then the end-of-facsimile-block (two EOLs), padded.
  const uint8_t row[1] = {0};
  std::vector<uint8_t> ref;
  TMemoryStream m;
  uint8_t pending = 0;
  int32_t bits = 0;
  CCITTHuffmanPutLineG4(row, 8, m, pending, bits, ref);
  CCITTHuffmanPutLineG4(nullptr, 8, m, pending, bits, ref);
  EXPECT_EQ(m.Data(), (std::vector<uint8_t>{0x80, 0x08, 0x00, 0x80}));
}

TEST(Ccitt, TwoDimensionalModesRoundTrip) {
  // Rows that need pass, horizontal and every vertical code against the row above.
  const int w = 40;
  const std::vector<std::vector<uint8_t>> rows = {
      RowFromRuns(w, {5, 10, 5, 20}), RowFromRuns(w, {8, 3, 9, 20}),  RowFromRuns(w, {2, 30, 8}),
      RowFromRuns(w, {1, 1, 1, 1, 36}), RowFromRuns(w, {0, 40}),      RowFromRuns(w, {39, 1}),
      RowFromRuns(w, {40}),             RowFromRuns(w, {12, 2, 2, 2, 22})};
  for (bool g4 : {false, true}) {
    TMemoryStream m;
    uint8_t pending = 0;
    int32_t bits = 0;
    std::vector<uint8_t> ref;
    for (const auto& r : rows)
      (g4 ? CCITTHuffmanPutLineG4 : CCITTHuffmanPutLineG32D)(r.data(), w, m, pending, bits, ref);
    (g4 ? CCITTHuffmanPutLineG4 : CCITTHuffmanPutLineG32D)(nullptr, w, m, pending, bits, ref);
    TCcittDecoder d(m.Data().data(), m.Data().size(), w, false);
    for (size_t i = 0; i < rows.size(); ++i) {
      std::vector<uint8_t> back(rows[i].size());
      d.Decode2D(back.data());
      EXPECT_EQ(back, rows[i]) << (g4 ? "G4" : "G3 2-D") << " row " << i;
    }
    // The row function steps the same way.
    std::vector<uint8_t> refRow(5, 0), back(5);
    int64_t pos = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
      pos = CCITT3_2D_GetLine(back.data(), m.Data().data(), m.Data().size(), w, refRow.data(), 1, pos);
      EXPECT_EQ(back, rows[i]) << "row function, row " << i;
      EXPECT_EQ(refRow, rows[i]);
    }
  }
}

TEST(Ccitt, EndOfLinesAtAndInsideRows) {
  const int w = 16;
  // EOL before a row is passed over; fill zeros before it too.
  struct {
    const char* name;
    std::string bits;
    std::vector<uint8_t> want;
  } const cases[] = {
      // white 16 = 101010
      {"plain", "101010", RowFromRuns(w, {16})},
      {"after EOL", "000000000001" "101010", RowFromRuns(w, {16})},
      {"after fill and EOL", "00000000" "000000000001" "101010", RowFromRuns(w, {16})},
      // white 3 (1000), then EOL inside the row: the rest is white, the EOL stays for the next row.
      {"EOL inside", "1000" "000000000001", RowFromRuns(w, {16})},
      // white 3, black 2 (11), data ends: the rest white.
      {"short data", "1000" "11", RowFromRuns(w, {3, 2, 11})},
  };
  for (const auto& c : cases) {
    const std::vector<uint8_t> data = FromBits(c.bits);
    std::vector<uint8_t> row(2, 0xAA);
    const int64_t pos = _CCITTHuffmanGetLine(row.data(), data.data(), data.size(), w, 1, 0);
    EXPECT_EQ(row, c.want) << c.name;
    EXPECT_GT(pos, 0) << c.name;
    EXPECT_LE(pos, int64_t(data.size()) * 8) << c.name;
  }
  // Inside a row the EOL is left for the next row, which then decodes whole.
  const std::vector<uint8_t> two = FromBits("1000" "000000000001" "101010");
  TCcittDecoder d(two.data(), two.size(), w, false);
  std::vector<uint8_t> row(2);
  d.Decode1D(row.data());
  d.Decode1D(row.data());
  EXPECT_EQ(row, RowFromRuns(w, {16}));
  EXPECT_EQ(d.BitPos(), 4 + 12 + 6);
}

TEST(Ccitt, Group3TwoDimensionalRowsFollowTheirTagBit) {
  // EOL + 1: a 1-D row; EOL + 0: a 2-D row (V0 copies the row above).
  const std::vector<uint8_t> data = FromBits("000000000001" "1" "1000" "00011" "0111" "000000000001" "0" "1" "1" "1");
  TCcittDecoder d(data.data(), data.size(), 14, false);
  std::vector<uint8_t> a(2), b(2);
  d.Decode2D(a.data());
  d.Decode2D(b.data());
  EXPECT_EQ(a, RowFromRuns(14, {3, 7, 4}));
  EXPECT_EQ(b, a);
}

TEST(Ccitt, UncompressedModeExtension) {
  // 2-D extension 0000001111, then "1" (one black), "01" (white, black),
  // "000001" (five white), exit "00000001" + tag 0 (one white, then white).
  // V0 after that: a1 = b1 on an all-white reference = the row's end.
  const std::vector<uint8_t> data = FromBits("0000001111" "1" "01" "000001" "00000001" "0" "1");
  std::vector<uint8_t> row(2), ref(2, 0);
  CCITT3_2D_GetLine(row.data(), data.data(), data.size(), 12, ref.data(), 1, 0);
  EXPECT_EQ(row, RowFromRuns(12, {0, 1, 1, 1, 9}));
}

TEST(Ccitt, ReversedFillOrderReadsTheSameRow) {
  const std::vector<uint8_t> row = RowFromRuns(30, {4, 9, 1, 16});
  TMemoryStream m;
  CCITTHuffmanPutLine(row.data(), 30, m);
  std::vector<uint8_t> flipped = m.Data();
  for (uint8_t& b : flipped) {
    uint8_t r = 0;
    for (int i = 0; i < 8; ++i) r = uint8_t(r | (((b >> i) & 1) << (7 - i)));
    b = r;
  }
  std::vector<uint8_t> back(row.size());
  CCITTHuffmanGetLine(back.data(), flipped.data(), flipped.size(), 30, 2);
  EXPECT_EQ(back, row);
}

TEST(Ccitt, DecoderAlwaysAdvancesAndStopsAtTheEnd) {
  // Garbage, all zeros, all ones: every row uses bits, and rows after the
  // data are reported as not delivered.
  for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF), uint8_t(0x5A)}) {
    const std::vector<uint8_t> data(64, fill);
    for (int kind = 0; kind < 3; ++kind) {
      TCcittDecoder d(data.data(), data.size(), 100, false);
      std::vector<uint8_t> row(13);
      int rows = 0;
      while (!d.AtEnd() && rows < 10000) {
        const int64_t before = d.BitPos();
        if (kind == 0) d.DecodeMH(row.data());
        else if (kind == 1) d.Decode1D(row.data());
        else d.Decode2D(row.data());
        ASSERT_GT(d.BitPos(), before) << int(fill) << " " << kind;
        ++rows;
      }
      EXPECT_LE(rows, 64 * 8);
      EXPECT_FALSE(d.Decode1D(row.data()));
      EXPECT_EQ(row, std::vector<uint8_t>(13, 0));  // a row the data did not deliver is white
    }
  }
}

// ---- LZW ----

namespace {

// A hand-made TIFF LZW strip: codes of the widths the decoder must use.
struct TLzwWriter {
  std::vector<uint8_t> out;
  uint64_t acc = 0;
  int bits = 0;
  void Code(int code, int width) {
    acc = (acc << width) | uint64_t(code);
    bits += width;
    while (bits >= 8) {
      bits -= 8;
      out.push_back(uint8_t(acc >> bits));
    }
  }
  void End() {
    if (bits) out.push_back(uint8_t(acc << (8 - bits)));
  }
};

}  // namespace

TEST(TiffLzw, CodeWidthGrowsOneCodeEarly) {
  // Clear, then literal codes: each after the first adds an entry. After the
  // entry that makes 511, the next code is read with 10 bits.
  TLzwWriter w;
  w.Code(256, 9);
  std::vector<uint8_t> want;
  int entries = 258;
  for (int i = 0; entries < 511 || i < 300; ++i) {
    const int width = entries >= 511 ? 10 : 9;
    const int value = (i * 7) & 0xFF;
    w.Code(value, width);
    want.push_back(uint8_t(value));
    if (i > 0) ++entries;
  }
  w.Code(257, 10);
  w.End();
  void* state = nullptr;
  std::vector<uint8_t> got;
  while (const uint8_t* row = TIFFLZWDecompress(w.out.data(), w.out.size(), 10, state)) got.insert(got.end(), row, row + 10);
  TIFFLZWDecompress(nullptr, 0, 0, state);
  EXPECT_EQ(state, nullptr);
  want.resize(want.size() / 10 * 10);
  EXPECT_EQ(got, want);
}

TEST(TiffLzw, RepeatedStringsAndEndCodes) {
  // a, b (entry 258 = "ab"), 258 (entry 259 = "ba"), then 260: the entry
  // being made, "ab" + "a".
  TLzwWriter w;
  w.Code(256, 9);
  w.Code('a', 9);
  w.Code('b', 9);
  w.Code(258, 9);
  w.Code(260, 9);
  w.Code(256, 9);  // Clear, then the end: nothing more
  w.Code(257, 9);
  w.Code('z', 9);  // past the end: never read
  w.End();
  void* state = nullptr;
  const uint8_t* row = TIFFLZWDecompress(w.out.data(), w.out.size(), 7, state);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(row), 7), "abababa");
  EXPECT_EQ(TIFFLZWDecompress(w.out.data(), w.out.size(), 7, state), nullptr);
  TIFFLZWDecompress(nullptr, 0, 0, state);
}

TEST(TiffLzw, BrokenStripsEndWithoutReadingPastThem) {
  TLzwWriter w;
  w.Code(256, 9);
  w.Code('x', 9);
  w.Code(400, 9);  // not in the table
  w.End();
  void* state = nullptr;
  EXPECT_EQ(TIFFLZWDecompress(w.out.data(), w.out.size(), 4, state), nullptr);
  TIFFLZWDecompress(nullptr, 0, 0, state);
  // A table that fills up without a Clear stops growing at 4096 entries.
  TLzwWriter full;
  full.Code(256, 9);
  int entries = 258;
  for (int i = 0; i < 5000; ++i) {
    const int width = entries >= 2047 ? 12 : entries >= 1023 ? 11 : entries >= 511 ? 10 : 9;
    full.Code(i & 0xFF, width);
    if (i > 0 && entries < 4096) ++entries;
  }
  full.End();
  state = nullptr;
  size_t rows = 0;
  while (TIFFLZWDecompress(full.out.data(), full.out.size(), 100, state)) ++rows;
  TIFFLZWDecompress(nullptr, 0, 0, state);
  EXPECT_EQ(rows, 50u);
}

// ---- PackBits ----

TEST(PackBits, EncodesRunsAndLiterals) {
  const uint8_t row[] = {9, 9, 9, 9, 9, 1, 2, 3};
  std::vector<uint8_t> out;
  PackBitsEncodeRow(row, sizeof row, out);
  EXPECT_EQ(out, (std::vector<uint8_t>{uint8_t(-4), 9, 2, 1, 2, 3}));
  // Runs of two or three equal bytes stay in the literal; long stretches split at 128.
  std::vector<uint8_t> mixed;
  for (int i = 0; i < 300; ++i) mixed.push_back(uint8_t(i % 3 ? i : i / 2));
  mixed.insert(mixed.end(), 200, 7);
  out.clear();
  PackBitsEncodeRow(mixed.data(), mixed.size(), out);
  EXPECT_EQ(out[0], 127);
  std::vector<uint8_t> back(mixed.size());
  size_t produced = 0;
  EXPECT_EQ(PackBitsDecodeRow(out.data(), out.size(), 0, back.data(), back.size(), &produced), out.size());
  EXPECT_EQ(produced, mixed.size());
  EXPECT_EQ(back, mixed);
}

TEST(PackBits, EncoderFollowsTheStepByStepRule) {
  // The rule as stated: at each position count the run (at most 128); a run
  // under four joins the literal (written first when it holds 128 bytes),
  // four or more is written as a repeat.
  const auto reference = [](const std::vector<uint8_t>& row) {
    std::vector<uint8_t> out, lit;
    const auto flush = [&] {
      if (lit.empty()) return;
      out.push_back(uint8_t(lit.size() - 1));
      out.insert(out.end(), lit.begin(), lit.end());
      lit.clear();
    };
    for (size_t p = 0; p < row.size();) {
      size_t run = 1;
      while (run < 128 && p + run < row.size() && row[p + run] == row[p]) ++run;
      if (run < 4) {
        if (lit.size() == 128) flush();
        lit.push_back(row[p++]);
      } else {
        flush();
        out.push_back(uint8_t(1 - int(run)));
        out.push_back(row[p]);
        p += run;
      }
    }
    flush();
    return out;
  };
  uint32_t seed = 1;
  for (int k = 0; k < 300; ++k) {
    std::vector<uint8_t> row;
    const size_t n = 1 + (k * 37) % 700;
    while (row.size() < n) {
      seed = seed * 1103515245u + 12345u;
      const size_t len = 1 + (seed >> 16) % (k % 2 ? 6 : 300);
      row.insert(row.end(), std::min(len, n - row.size()), uint8_t((seed >> 8) % (k % 3 ? 3 : 256)));
    }
    std::vector<uint8_t> ours;
    PackBitsEncodeRow(row.data(), row.size(), ours);
    ASSERT_EQ(ours, reference(row)) << "row " << k;
  }
}

TEST(PackBits, DecodingCutsRunsAtTheRowEnd) {
  // A 5-byte repeat into a 3-byte row, -128 skipped, then the next row.
  const uint8_t data[] = {uint8_t(-4), 7, uint8_t(-128), 1, 5, 6};
  uint8_t row[3] = {};
  size_t produced = 0;
  const size_t pos = PackBitsDecodeRow(data, sizeof data, 0, row, 3, &produced);
  EXPECT_EQ(produced, 3u);
  EXPECT_EQ(row[2], 7);
  uint8_t next[2] = {};
  PackBitsDecodeRow(data, sizeof data, pos, next, 2, &produced);
  EXPECT_EQ(produced, 2u);
  EXPECT_EQ(next[0], 5);
  EXPECT_EQ(next[1], 6);
  // A literal longer than the data: only what is there.
  const uint8_t cut[] = {10, 1, 2};
  uint8_t r[8] = {};
  PackBitsDecodeRow(cut, sizeof cut, 0, r, 8, &produced);
  EXPECT_EQ(produced, 2u);
}
