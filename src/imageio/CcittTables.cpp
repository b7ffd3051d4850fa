#include "CcittTables.h"

#include <array>
#include <cstddef>

namespace ccitt {
namespace {

// Code words as strings of binary digits, so they can be checked against the
// printed tables of T.4 at a glance.
struct TCodeText {
  int run;
  const char* bits;
};

constexpr TCodeText kWhiteTermText[64] = {
    {0, "00110101"},  {1, "000111"},    {2, "0111"},      {3, "1000"},      {4, "1011"},      {5, "1100"},
    {6, "1110"},      {7, "1111"},      {8, "10011"},     {9, "10100"},     {10, "00111"},    {11, "01000"},
    {12, "001000"},   {13, "000011"},   {14, "110100"},   {15, "110101"},   {16, "101010"},   {17, "101011"},
    {18, "0100111"},  {19, "0001100"},  {20, "0001000"},  {21, "0010111"},  {22, "0000011"},  {23, "0000100"},
    {24, "0101000"},  {25, "0101011"},  {26, "0010011"},  {27, "0100100"},  {28, "0011000"},  {29, "00000010"},
    {30, "00000011"}, {31, "00011010"}, {32, "00011011"}, {33, "00010010"}, {34, "00010011"}, {35, "00010100"},
    {36, "00010101"}, {37, "00010110"}, {38, "00010111"}, {39, "00101000"}, {40, "00101001"}, {41, "00101010"},
    {42, "00101011"}, {43, "00101100"}, {44, "00101101"}, {45, "00000100"}, {46, "00000101"}, {47, "00001010"},
    {48, "00001011"}, {49, "01010010"}, {50, "01010011"}, {51, "01010100"}, {52, "01010101"}, {53, "00100100"},
    {54, "00100101"}, {55, "01011000"}, {56, "01011001"}, {57, "01011010"}, {58, "01011011"}, {59, "01001010"},
    {60, "01001011"}, {61, "00110010"}, {62, "00110011"}, {63, "00110100"}};

constexpr TCodeText kWhiteMakeupText[27] = {
    {64, "11011"},       {128, "10010"},      {192, "010111"},     {256, "0110111"},    {320, "00110110"},
    {384, "00110111"},   {448, "01100100"},   {512, "01100101"},   {576, "01101000"},   {640, "01100111"},
    {704, "011001100"},  {768, "011001101"},  {832, "011010010"},  {896, "011010011"},  {960, "011010100"},
    {1024, "011010101"}, {1088, "011010110"}, {1152, "011010111"}, {1216, "011011000"}, {1280, "011011001"},
    {1344, "011011010"}, {1408, "011011011"}, {1472, "010011000"}, {1536, "010011001"}, {1600, "010011010"},
    {1664, "011000"},    {1728, "010011011"}};

constexpr TCodeText kBlackTermText[64] = {
    {0, "0000110111"},    {1, "010"},           {2, "11"},            {3, "10"},
    {4, "011"},           {5, "0011"},          {6, "0010"},          {7, "00011"},
    {8, "000101"},        {9, "000100"},        {10, "0000100"},      {11, "0000101"},
    {12, "0000111"},      {13, "00000100"},     {14, "00000111"},     {15, "000011000"},
    {16, "0000010111"},   {17, "0000011000"},   {18, "0000001000"},   {19, "00001100111"},
    {20, "00001101000"},  {21, "00001101100"},  {22, "00000110111"},  {23, "00000101000"},
    {24, "00000010111"},  {25, "00000011000"},  {26, "000011001010"}, {27, "000011001011"},
    {28, "000011001100"}, {29, "000011001101"}, {30, "000001101000"}, {31, "000001101001"},
    {32, "000001101010"}, {33, "000001101011"}, {34, "000011010010"}, {35, "000011010011"},
    {36, "000011010100"}, {37, "000011010101"}, {38, "000011010110"}, {39, "000011010111"},
    {40, "000001101100"}, {41, "000001101101"}, {42, "000011011010"}, {43, "000011011011"},
    {44, "000001010100"}, {45, "000001010101"}, {46, "000001010110"}, {47, "000001010111"},
    {48, "000001100100"}, {49, "000001100101"}, {50, "000001010010"}, {51, "000001010011"},
    {52, "000000100100"}, {53, "000000110111"}, {54, "000000111000"}, {55, "000000100111"},
    {56, "000000101000"}, {57, "000001011000"}, {58, "000001011001"}, {59, "000000101011"},
    {60, "000000101100"}, {61, "000001011010"}, {62, "000001100110"}, {63, "000001100111"}};

constexpr TCodeText kBlackMakeupText[27] = {
    {64, "0000001111"},     {128, "000011001000"},   {192, "000011001001"},   {256, "000001011011"},
    {320, "000000110011"},  {384, "000000110100"},   {448, "000000110101"},   {512, "0000001101100"},
    {576, "0000001101101"}, {640, "0000001001010"},  {704, "0000001001011"},  {768, "0000001001100"},
    {832, "0000001001101"}, {896, "0000001110010"},  {960, "0000001110011"},  {1024, "0000001110100"},
    {1088, "0000001110101"}, {1152, "0000001110110"}, {1216, "0000001110111"}, {1280, "0000001010010"},
    {1344, "0000001010011"}, {1408, "0000001010100"}, {1472, "0000001010101"}, {1536, "0000001011010"},
    {1600, "0000001011011"}, {1664, "0000001100100"}, {1728, "0000001100101"}};

constexpr TCodeText kExtMakeupText[13] = {
    {1792, "00000001000"},  {1856, "00000001100"},  {1920, "00000001101"},  {1984, "000000010010"},
    {2048, "000000010011"}, {2112, "000000010100"}, {2176, "000000010101"}, {2240, "000000010110"},
    {2304, "000000010111"}, {2368, "000000011100"}, {2432, "000000011101"}, {2496, "000000011110"},
    {2560, "000000011111"}};

constexpr TCode Parse(const char* s) {
  uint16_t v = 0;
  uint8_t n = 0;
  for (; s[n]; ++n) v = uint16_t((v << 1) | (s[n] == '1'));
  return TCode{v, n};
}

template <size_t N>
constexpr std::array<TCode, N> ParseAll(const TCodeText (&t)[N]) {
  std::array<TCode, N> out{};
  for (size_t i = 0; i < N; ++i) out[i] = Parse(t[i].bits);
  return out;
}

constexpr auto kWT = ParseAll(kWhiteTermText);
constexpr auto kWM = ParseAll(kWhiteMakeupText);
constexpr auto kBT = ParseAll(kBlackTermText);
constexpr auto kBM = ParseAll(kBlackMakeupText);
constexpr auto kEM = ParseAll(kExtMakeupText);

// The run texts must list runs in order; a slip shows at compile time.
template <size_t N>
constexpr bool InOrder(const TCodeText (&t)[N], int first, int step) {
  for (size_t i = 0; i < N; ++i)
    if (t[i].run != first + int(i) * step) return false;
  return true;
}
static_assert(InOrder(kWhiteTermText, 0, 1) && InOrder(kBlackTermText, 0, 1));
static_assert(InOrder(kWhiteMakeupText, 64, 64) && InOrder(kBlackMakeupText, 64, 64));
static_assert(InOrder(kExtMakeupText, 1792, 64));

template <int Bits>
struct TRunTable {
  std::array<TRunEntry, 1 << Bits> e{};

  // Every slot whose leading bits are the code gets the entry; a slot filled
  // twice would mean two codes share a prefix, which the tables forbid (and
  // the compiler, building the table, would stop here).
  constexpr void Put(const TCode& c, uint16_t run, TRunKind kind) {
    const int shift = Bits - c.len;
    const int first = c.bits << shift;
    for (int i = 0; i < (1 << shift); ++i) {
      if (e[size_t(first + i)].kind != rkInvalid) throw "two codes share a prefix";
      e[size_t(first + i)] = TRunEntry{run, c.len, kind};
    }
  }

  constexpr TRunTable(const std::array<TCode, 64>& term, const std::array<TCode, 27>& makeup) {
    for (int i = 0; i < 64; ++i) Put(term[size_t(i)], uint16_t(i), rkTerm);
    for (int i = 0; i < 27; ++i) Put(makeup[size_t(i)], uint16_t(64 * (i + 1)), rkMakeup);
    for (int i = 0; i < 13; ++i) Put(kEM[size_t(i)], uint16_t(1792 + 64 * i), rkMakeup);
    // Eight leading zeros begin no run code: EOL, fill or garbage.
    Put(TCode{0, 8}, 0, rkZeros);
  }
};

constexpr std::array<uint8_t, 256> MakeReversed() {
  std::array<uint8_t, 256> r{};
  for (int i = 0; i < 256; ++i) {
    int v = 0;
    for (int b = 0; b < 8; ++b)
      if (i & (1 << b)) v |= 0x80 >> b;
    r[size_t(i)] = uint8_t(v);
  }
  return r;
}

struct TModeTable {
  std::array<TModeEntry, 1 << kModeBits> e{};
  constexpr void Put(const char* s, TModeKind kind, int8_t delta) {
    const TCode c = Parse(s);
    const int shift = kModeBits - c.len;
    for (int i = 0; i < (1 << shift); ++i) e[size_t((c.bits << shift) + i)] = TModeEntry{kind, c.len, delta};
  }
  constexpr TModeTable() {
    Put("1", mkVertical, 0);
    Put("011", mkVertical, 1);
    Put("000011", mkVertical, 2);
    Put("0000011", mkVertical, 3);
    Put("010", mkVertical, -1);
    Put("000010", mkVertical, -2);
    Put("0000010", mkVertical, -3);
    Put("0001", mkPass, 0);
    Put("001", mkHorizontal, 0);
    Put("0000001", mkExtension, 0);
    Put("0000000", mkZeros, 0);
  }
};

}  // namespace

const std::array<TCode, 64> kWhiteTerm = ParseAll(kWhiteTermText);
const std::array<TCode, 64> kBlackTerm = ParseAll(kBlackTermText);
const std::array<TCode, 27> kWhiteMakeup = ParseAll(kWhiteMakeupText);
const std::array<TCode, 27> kBlackMakeup = ParseAll(kBlackMakeupText);
const std::array<TCode, 13> kExtMakeup = ParseAll(kExtMakeupText);
const std::array<TCode, 7> kVertical = {Parse("0000010"), Parse("000010"), Parse("010"), Parse("1"),
                                        Parse("011"), Parse("000011"), Parse("0000011")};

constinit const std::array<TRunEntry, 1 << kWhiteBits> kWhiteTable = TRunTable<kWhiteBits>(kWT, kWM).e;
constinit const std::array<TRunEntry, 1 << kBlackBits> kBlackTable = TRunTable<kBlackBits>(kBT, kBM).e;
constinit const std::array<TModeEntry, 1 << kModeBits> kModeTable = TModeTable().e;
constinit const std::array<uint8_t, 256> kReversedBits = MakeReversed();

}  // namespace ccitt
