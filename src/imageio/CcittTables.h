// Code words of ITU-T T.4 / T.6: run lengths of both colours, the 2-D mode
// codes, and the lookup tables the decoders index by the next bits.
#pragma once

#include <array>
#include <cstdint>

namespace ccitt {

struct TCode {
  uint16_t bits;  // right-aligned code word
  uint8_t len;
};

// Terminating codes for runs 0..63.
extern const std::array<TCode, 64> kWhiteTerm;
extern const std::array<TCode, 64> kBlackTerm;
// Make-up codes for 64, 128, ..., 1728 (index run / 64 - 1).
extern const std::array<TCode, 27> kWhiteMakeup;
extern const std::array<TCode, 27> kBlackMakeup;
// Extended make-up codes 1792, 1856, ..., 2560 (index (run - 1792) / 64), both colours.
extern const std::array<TCode, 13> kExtMakeup;

constexpr TCode kEOL{0x001, 12};
constexpr TCode kPass{0x1, 4};
constexpr TCode kHorizontal{0x1, 3};
// Vertical codes for a1 - b1 = -3..+3 (index k + 3).
extern const std::array<TCode, 7> kVertical;

// Run decoding: the next kWhiteBits (white) or kBlackBits (black) bits index
// a table entry. kind: run code (terminating or make-up), or a prefix the
// decoder must look at more closely.
enum TRunKind : uint8_t { rkInvalid = 0, rkTerm, rkMakeup, rkZeros };
struct TRunEntry {
  uint16_t run;
  uint8_t len;
  TRunKind kind;
};
constexpr int kWhiteBits = 12;
constexpr int kBlackBits = 13;
extern const std::array<TRunEntry, 1 << kWhiteBits> kWhiteTable;
extern const std::array<TRunEntry, 1 << kBlackBits> kBlackTable;

// 2-D mode decoding over the next 7 bits.
enum TModeKind : uint8_t { mkInvalid = 0, mkPass, mkHorizontal, mkVertical, mkExtension, mkZeros };
struct TModeEntry {
  TModeKind kind;
  uint8_t len;
  int8_t delta;  // a1 - b1 for vertical modes
};
constexpr int kModeBits = 7;
extern const std::array<TModeEntry, 1 << kModeBits> kModeTable;

// Bit-reversed bytes, for fill order 2.
extern const std::array<uint8_t, 256> kReversedBits;

}  // namespace ccitt
