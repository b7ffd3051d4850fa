// CCITT bilevel coding for TIFF: modified Huffman (compression 2), Group 3
// 1-D and 2-D (compression 3) and Group 4 (compression 4).
//
// Rows are rows of bits, most significant bit first; pixels of white runs
// are 0 and pixels of black runs 1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BitReader.h"
#include "Stream.h"

struct TRowBuild;

// Decodes the rows of one strip. Runs are gathered as change positions and
// the row is then filled a byte at a time; the reference row of 2-D coding
// is kept as change positions too. Every call advances through the data
// and stops at its end: rows (or parts of rows) the data does not deliver
// are white.
class TCcittDecoder {
 public:
  TCcittDecoder(const uint8_t* data, size_t size, int32_t width, bool reversedBits);

  // The reference row: all white (the start of a strip) or given as bits.
  void ResetReference();
  void SetReference(const uint8_t* row);

  // Each decodes one row into `row` (ceil(width / 8) bytes). With `invert`
  // white runs become 1 bits instead of 0. They return false when the data
  // ended before the row was complete.
  bool DecodeMH(uint8_t* row, bool invert = false);  // starts and ends on a byte boundary
  bool Decode1D(uint8_t* row, bool invert = false);  // Group 3 1-D
  bool Decode2D(uint8_t* row, bool invert = false);  // Group 3 2-D (EOL + tag bit) and Group 4

  int64_t BitPos() const { return br_.BitPos(); }
  void SetBitPos(int64_t pos) { br_.SetBitPos(pos); }
  bool AtEnd() const { return br_.AtEnd(); }

 private:
  void FinishRow(TRowBuild& rb, uint8_t* row, bool invert);

  TBitReader br_;
  int32_t width_;
  std::vector<int32_t> ref_;  // change positions, then sentinels at width_
  std::vector<int32_t> cur_;
  int32_t nref_ = 0;
};

// Encodes rows one after another; whole bytes gather in Out().
class TCcittEncoder {
 public:
  enum TKind { ckMH, ckG3, ckG32D, ckG4 };
  TCcittEncoder(TKind kind, int32_t width);

  void PutRow(const uint8_t* row);
  // Ends the strip (EOLs as the kind asks, zero padding to a byte).
  void Finish();

  // The previous row, for 2-D coding of the next one.
  void SetReference(const uint8_t* row);

  std::vector<uint8_t>& Out() { return out_; }
  TBitWriter& Writer() { return bw_; }

 private:
  TKind kind_;
  int32_t width_;
  std::vector<uint8_t> out_;
  TBitWriter bw_;
  std::vector<int32_t> cur_, ref_;
  bool first_ = true;
};

// Coders over change positions (followed by sentinels at width): one run
// of a colour, a row in 1-D coding, a row in 2-D coding against `ref`.
void PutCcittRun(TBitWriter& bw, int colour, int32_t run);
void PutCcitt1D(TBitWriter& bw, const int32_t* changes, int32_t n, int32_t width);
void PutCcitt2D(TBitWriter& bw, const int32_t* cur, const int32_t* ref, int32_t width);

// Change positions of a bit row (1 bits black), followed by three sentinels
// equal to width; returns the number of changes.
int32_t RowChanges(const uint8_t* row, int32_t width, std::vector<int32_t>& out);

// One modified Huffman row from the first bit of `data`; returns the bytes used.
int32_t CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int32_t width, int32_t fillOrder);
// One Group 3 1-D row from `bitPos`; returns the new bit position.
int64_t _CCITTHuffmanGetLine(uint8_t* row, const uint8_t* data, size_t size, int32_t width, int32_t fillOrder,
                             int64_t bitPos);
// One 2-D coded row (Group 3 2-D, Group 4) against `refRow`, which receives
// the decoded row too; returns the new bit position.
int64_t CCITT3_2D_GetLine(uint8_t* row, const uint8_t* data, size_t size, int32_t width, uint8_t* refRow,
                          int32_t fillOrder, int64_t bitPos);

// Encoders called once per row; the Group 3 and Group 4 ones once more with
// `row` null to finish the strip. Whole bytes go to the stream; up to seven
// bits wait in the pending byte. An empty `refRow` means the first row.
void CCITTHuffmanPutLine(const uint8_t* row, int32_t width, TStream& stream);
void CCITTHuffmanPutLineG3(const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                           int32_t& pendingBits);
void CCITTHuffmanPutLineG32D(const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                             int32_t& pendingBits, std::vector<uint8_t>& refRow);
void CCITTHuffmanPutLineG4(const uint8_t* row, int32_t width, TStream& stream, uint8_t& pendingByte,
                           int32_t& pendingBits, std::vector<uint8_t>& refRow);
// The run coder the 1-D encoders share.
void _CCITTHuffmanPutLine(const uint8_t* row, int32_t width, TBitWriter& out);
