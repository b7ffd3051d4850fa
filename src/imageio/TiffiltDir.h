// The structure of a TIFF held in memory: header, IFD chain, entries and
// their values, every read bounded by the data.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tiffdir {

enum TTag : uint16_t {
  tgImageWidth = 256,
  tgImageLength = 257,
  tgBitsPerSample = 258,
  tgCompression = 259,
  tgPhotometric = 262,
  tgFillOrder = 266,
  tgDocumentName = 269,
  tgImageDescription = 270,
  tgStripOffsets = 273,
  tgOrientation = 274,
  tgSamplesPerPixel = 277,
  tgRowsPerStrip = 278,
  tgStripByteCounts = 279,
  tgXResolution = 282,
  tgYResolution = 283,
  tgPlanarConfig = 284,
  tgPageName = 285,
  tgXPosition = 286,
  tgYPosition = 287,
  tgT4Options = 292,
  tgT6Options = 293,
  tgResolutionUnit = 296,
  tgPageNumber = 297,
  tgPredictor = 317,
  tgColorMap = 320,
  tgTileWidth = 322,
  tgTileLength = 323,
  tgTileOffsets = 324,
  tgTileByteCounts = 325,
};

enum TType : uint16_t {
  ttByte = 1,
  ttAscii = 2,
  ttShort = 3,
  ttLong = 4,
  ttRational = 5,
  ttSByte = 6,
  ttUndefined = 7,
  ttSShort = 8,
  ttSLong = 9,
  ttSRational = 10,
  ttFloat = 11,
  ttDouble = 12,
};

struct TEntry {
  uint16_t tag = 0;
  uint16_t type = 0;
  uint32_t count = 0;
  size_t pos = 0;  // of the 12-byte entry; its value field is at pos + 8
};

// Bytes of one value of a type, 0 for a type this reader does not know.
uint32_t TypeSize(uint16_t type);

class TTiffData {
 public:
  // Checks the byte-order mark at `start` ("unrecognized TIFF" otherwise).
  TTiffData(const uint8_t* data, size_t size, size_t start);

  bool BigEndian() const { return big_; }
  size_t Start() const { return start_; }
  size_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }

  bool Fits(uint64_t pos, uint64_t len) const { return pos <= size_ && len <= size_ - pos; }
  // Integers in the file's byte order; "Invalid TIFF stream" past the end.
  uint16_t U16(uint64_t pos) const;
  uint32_t U32(uint64_t pos) const;

  uint32_t FirstIFD() const { return U32(start_ + 4); }
  // Offsets of the IFDs of the chain. It ends at a next offset of 0, at one
  // already visited (a loop), or at an IFD that does not fit in the data.
  std::vector<uint32_t> Chain() const;
  // Position of the next-IFD field of the IFD at `ifd`, or 0 when the IFD
  // does not fit.
  uint64_t NextField(uint32_t ifd) const;
  std::vector<TEntry> Entries(uint32_t ifd) const;

  // Where an entry's values lie: in the entry when they fit in four bytes,
  // else at the offset it holds. False when the type is unknown or the
  // values do not fit in the data.
  bool ValueSpan(const TEntry& e, uint64_t& pos, uint64_t& bytes) const;
  // Integer values of any integer type ("Invalid TIFF stream" when absent
  // or out of the data); Int is the first.
  std::vector<uint32_t> Ints(const TEntry& e) const;
  uint32_t Int(const TEntry& e) const;
  // A RATIONAL (or any number type) as a double; 0 when unreadable.
  double Number(const TEntry& e) const;
  // ASCII up to its first zero.
  std::string Ascii(const TEntry& e) const;

 private:
  uint32_t IntAt(uint16_t type, uint64_t pos, uint32_t i) const;
  const uint8_t* data_;
  size_t size_;
  size_t start_;
  bool big_ = false;
};

}  // namespace tiffdir
