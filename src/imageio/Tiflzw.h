// TIFF LZW strip decoder (installed in TIFF_LZWDecompress) and encoder.
#pragma once
#include <memory>
#include <vector>

#include "IOParams.h"

// With `state` empty: starts decoding the strip of `dataSize` bytes at
// `data` and returns its first row. With `state` set: returns the next row
// of `bytesPerRow` bytes (`data` is then not used). With `data` null: frees
// the state. Returns null when the strip ends (end of information, end of
// data or a broken code) before a whole row is decoded.
const uint8_t* TIFFLZWDecompress(const uint8_t* data, size_t dataSize, int32_t bytesPerRow, void*& state);

class TLzwStringTable;

// TIFF LZW strip encoder: the strip's bytes in, row by row or in any
// pieces; codes out, most significant bit first, a Clear at the start and
// whenever the table reaches 4094 entries, End of Information last.
class TTiffLzwEncoder {
 public:
  TTiffLzwEncoder();
  ~TTiffLzwEncoder();
  TTiffLzwEncoder(const TTiffLzwEncoder&) = delete;
  TTiffLzwEncoder& operator=(const TTiffLzwEncoder&) = delete;

  void Put(const uint8_t* data, size_t size);
  // The pending code and End of Information; the output ends on a byte.
  void Finish();
  // The coded bytes so far; the caller may take them out and clear it.
  std::vector<uint8_t>& Out() {
    Drain();
    return out_;
  }

 private:
  void Code(uint32_t code);
  void Grow(uint32_t cur, uint32_t c, uint32_t slot);
  size_t Run(const uint8_t* p, const uint8_t* end, uint32_t c, uint32_t& cur);
  void Drain() {
    out_.insert(out_.end(), stage_, stage_ + staged_);
    staged_ = 0;
  }

  std::unique_ptr<TLzwStringTable> table_;
  std::vector<uint8_t> out_;
  // The strings of 0x00 and of 0xFF repeated 1, 2, ... `longest` times.
  struct TRunChain {
    uint16_t code[4096];
    uint32_t longest;
  } chains_[2];
  uint8_t stage_[4096];  // whole 32-bit words on their way to out_
  size_t staged_ = 0;
  uint64_t acc_ = 0;
  int bits_ = 0;
  int width_ = 9;
  uint32_t next_ = 258;
  uint32_t cur_ = 0xFFFFFFFFu;
};
