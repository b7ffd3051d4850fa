// Operations on the region and area lists and the two list files kept
// beside a document.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Records.h"

// Inclusive ranges [a1, a2] of a rectangle and [b1, b2] of a record overlap
// when b2 or b1 lies in [a1, a2] or the record's range covers the other.
inline bool RangesOverlap(int32_t a1, int32_t a2, int32_t b1, int32_t b2) {
  return (b2 >= a1 && b2 <= a2) || (b1 >= a1 && b1 <= a2) || (b1 <= a1 && b2 >= a2);
}
// Width or height of an inclusive range, wrapping instead of overflowing
// for records read from a file.
inline int32_t Extent(int32_t first, int32_t last) { return int32_t(uint32_t(last) - uint32_t(first) + 1u); }

template <class R>
inline bool RecordOverlaps(const R& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return RangesOverlap(x1, x2, r.Left, r.Right) && RangesOverlap(y1, y2, r.Top, r.Bottom);
}

// List-file names: the document name with its last three characters
// replaced (scan.tif -> scan.ar1 / scan.re1, page.jpeg -> page.jar1).
std::string AreaFileName(const std::string& docFileName);
std::string RegionFileName(const std::string& docFileName);

// Record bytes as they lie in the files (little-endian, padding zero,
// Marked written as 0).
void EncodeAreaRecord(const TAreaRec& rec, uint8_t out[28]);
void EncodeRegionRecord(const TRegionRec& rec, uint8_t out[32]);
TAreaRec DecodeAreaRecord(const uint8_t in[28]);
TRegionRec DecodeRegionRecord(const uint8_t in[32]);

// Whole records of a file's bytes appended to a list; a trailing partial
// record is dropped. Regions come in unmarked.
void AppendAreaRecords(const uint8_t* data, size_t size, TAreaList& areas);
void AppendRegionRecords(const uint8_t* data, size_t size, TRegionList& regions);

// Writes the area file, then the region file. A file that cannot be written
// is skipped silently and the one it replaces stays as it was. Returns true
// when both were written.
bool SaveListsToFile(const std::string& docFileName, const TAreaList& areas, const TRegionList& regions);

// A list file of more records than this is refused unread: the analysis of
// a page writes some thousands, so a file this large is none of its lists.
inline constexpr uint64_t kMaxListRecords = uint64_t(4) << 20;

// Empties both lists, then fills them from the list files that exist.
// Returns true when both lists hold at least one record (the caller then
// enters pseudo-text mode). The records are kept as read: whoever draws
// them clips them to the page.
bool LoadListsFromFile(const std::string& docFileName, TAreaList& areas, TRegionList& regions);

// The area containing the point, else the nearest one whose column band or
// row band holds it (gap + 1, below 3000, earlier area on ties).
struct TAreaHit {
  bool found = false;
  int32_t index = 0;
};
TAreaHit GetAreaNumber(const TAreaList& areas, int32_t x, int32_t y);

// Count and medians of the regions overlapping a rectangle; both medians
// are 0 when none does. The median lists are used and left empty.
struct TAreaParams {
  int32_t count = 0;
  int16_t medianHeight = 0;
  int16_t medianWidth = 0;
};
TAreaParams GetAreaParameters(const TRegionList& regions, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              TSmallIntArray& medianList1, TSmallIntArray& medianList2);
// Writes the cell size into every region overlapping the rectangle.
void SetAreaParameters(TRegionList& regions, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t medianWidth,
                       int32_t medianHeight);
// Empties `out`, then copies every region overlapping the rectangle into it,
// in list order.
void MakeAreaRegions(const TRegionList& regions, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRegionList& out);
