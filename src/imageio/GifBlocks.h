// The block structure of a GIF file held in memory: the header, the global
// colour table and a walk over the blocks that follow, bounded by the data.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "imaging/Imgdefs.h"

constexpr uint8_t kGifExtension = 0x21;
constexpr uint8_t kGifImage = 0x2C;
constexpr uint8_t kGifTrailer = 0x3B;
constexpr uint8_t kGifControlLabel = 0xF9;
constexpr uint8_t kGifApplicationLabel = 0xFF;
constexpr size_t kGifHeaderSize = 13;

// A colour table read from a file: always 256 entries, those past the
// file's table black, so any index is safe.
using TGifPalette = std::array<TRGB, 256>;

struct TGifHeader {
  std::string version;  // the 6-byte signature
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t packed = 0;
  uint8_t background = 0;
  uint8_t aspect = 0;
  bool hasGlobalTable = false;
  bool tableCut = false;    // the data ends inside the global table
  int tableEntries = 0;     // 2^(size + 1) when the flag is set, else 0
  size_t blocksStart = 0;   // first byte after the global table
  TGifPalette globalTable{};
};

// Reads the 13-byte header and the global table. False when the data does
// not begin with "GIF" or is shorter than the header; a global table cut by
// the end of the data leaves blocksStart at the end.
bool ParseGifHeader(const uint8_t* data, size_t size, TGifHeader& header);

enum class TGifBlockKind { Extension, Image };

struct TGifBlock {
  TGifBlockKind kind = TGifBlockKind::Extension;
  size_t start = 0;        // the introducer byte
  size_t end = 0;          // one past the terminator (or the end of the data)
  uint8_t label = 0;       // extension label
  size_t subBlocks = 0;    // first sub-block length byte
  // Image descriptor.
  uint16_t left = 0, top = 0, width = 0, height = 0;
  uint8_t packed = 0;
  size_t codeSizePos = 0;  // the code-size byte; == end when the data stops before it
  bool hasLocalTable() const { return (packed & 0x80) != 0; }
  bool interlaced() const { return (packed & 0x40) != 0; }
  int localEntries() const { return hasLocalTable() ? 2 << (packed & 7) : 0; }
};

// The next extension or image from `pos`, skipping stray bytes. False at the
// trailer, at the end of the data, or when an image descriptor or its local
// table is cut by the end of the data (all taken as the trailer).
bool NextGifBlock(const uint8_t* data, size_t size, size_t& pos, TGifBlock& block);

// Position after the sub-blocks that start at `pos` (bounded by `size`).
size_t SkipGifSubBlocks(const uint8_t* data, size_t size, size_t pos);

// Copies a block, its sub-blocks made whole: one cut by the end of the data
// is shortened to what is there and terminated.
void AppendGifBlock(std::vector<uint8_t>& out, const uint8_t* data, size_t size, const TGifBlock& block);

// Colour table from file order (red, green, blue) into `out`.
void ReadGifColorTable(const uint8_t* rgb, int entries, TGifPalette& out);
// Colour table into file order.
void AppendGifColorTable(std::vector<uint8_t>& out, const TRGB* table, int entries);

inline void AppendU16LE(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}

// True for an application extension "NETSCAPE2.0" at `pos`.
bool IsNetscapeExtension(const uint8_t* data, size_t size, size_t pos);
