#include "Lists.h"

#include <cstring>
#include <exception>
#include <memory>

#include "imageio/Stream.h"

namespace {

void PutU32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
uint32_t GetU32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }

// Byte length of the last `n` UTF-8 characters of `s` (all of it when
// shorter), so a non-ASCII extension loses whole characters.
size_t TailBytes(const std::string& s, int n) {
  size_t pos = s.size();
  for (int i = 0; i < n && pos > 0; ++i) {
    --pos;
    while (pos > 0 && (uint8_t(s[pos]) & 0xC0) == 0x80) --pos;
  }
  return s.size() - pos;
}

std::string ReplaceLastThree(const std::string& name, const char* with) {
  return name.substr(0, name.size() - TailBytes(name, 3)) + with;
}

template <class Encode, class List>
bool WriteListFile(const std::string& fileName, const List& list, size_t recSize, Encode encode) {
  try {
    TSafeFileWriter writer(fileName);
    std::vector<uint8_t> bytes(size_t(list.Count()) * recSize);
    for (int32_t i = 0; i < list.Count(); ++i) encode(list[i], bytes.data() + size_t(i) * recSize);
    if (!bytes.empty()) writer.Stream().WriteBuffer(bytes.data(), bytes.size());
    writer.Commit();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// The file's bytes, or nothing when it cannot be read or holds more records
// than a list can (its size is looked at before anything is read).
bool ReadListFile(const std::string& fileName, std::vector<uint8_t>& bytes, size_t recSize) {
  try {
    {
      const TFileStream f(fileName, TFileMode::fmOpenRead);
      if (f.Size() < 0 || uint64_t(f.Size()) / recSize > kMaxListRecords) return false;
    }
    bytes = ReadWholeFile(fileName);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::string AreaFileName(const std::string& docFileName) { return ReplaceLastThree(docFileName, "ar1"); }
std::string RegionFileName(const std::string& docFileName) { return ReplaceLastThree(docFileName, "re1"); }

void EncodeAreaRecord(const TAreaRec& r, uint8_t out[28]) {
  PutU32(out + 0, uint32_t(r.Left));
  PutU32(out + 4, uint32_t(r.Top));
  PutU32(out + 8, uint32_t(r.Right));
  PutU32(out + 12, uint32_t(r.Bottom));
  PutU32(out + 16, uint32_t(r.CharWidth));
  PutU32(out + 20, uint32_t(r.CharHeight));
  PutU32(out + 24, uint32_t(r.RegionCount));
}

void EncodeRegionRecord(const TRegionRec& r, uint8_t out[32]) {
  PutU32(out + 0, uint32_t(r.Left));
  PutU32(out + 4, uint32_t(r.Top));
  PutU32(out + 8, uint32_t(r.Right));
  PutU32(out + 12, uint32_t(r.Bottom));
  out[16] = 0;  // marks belong to the session, never to the file
  out[17] = out[18] = out[19] = 0;
  PutU32(out + 20, uint32_t(r.CharWidth));
  PutU32(out + 24, uint32_t(r.CharHeight));
  PutU32(out + 28, r.BackColor);
}

TAreaRec DecodeAreaRecord(const uint8_t in[28]) {
  TAreaRec r;
  r.Left = GetI32(in + 0);
  r.Top = GetI32(in + 4);
  r.Right = GetI32(in + 8);
  r.Bottom = GetI32(in + 12);
  r.CharWidth = GetI32(in + 16);
  r.CharHeight = GetI32(in + 20);
  r.RegionCount = GetI32(in + 24);
  return r;
}

TRegionRec DecodeRegionRecord(const uint8_t in[32]) {
  TRegionRec r;
  r.Left = GetI32(in + 0);
  r.Top = GetI32(in + 4);
  r.Right = GetI32(in + 8);
  r.Bottom = GetI32(in + 12);
  r.Marked = 0;
  r.CharWidth = GetI32(in + 20);
  r.CharHeight = GetI32(in + 24);
  r.BackColor = GetU32(in + 28);
  return r;
}

void AppendAreaRecords(const uint8_t* data, size_t size, TAreaList& areas) {
  for (size_t off = 0; off + 28 <= size; off += 28) areas.Add(DecodeAreaRecord(data + off));
}

void AppendRegionRecords(const uint8_t* data, size_t size, TRegionList& regions) {
  for (size_t off = 0; off + 32 <= size; off += 32) regions.Add(DecodeRegionRecord(data + off));
}

bool SaveListsToFile(const std::string& docFileName, const TAreaList& areas, const TRegionList& regions) {
  const bool a = WriteListFile(AreaFileName(docFileName), areas, 28, EncodeAreaRecord);
  const bool r = WriteListFile(RegionFileName(docFileName), regions, 32, EncodeRegionRecord);
  return a && r;
}

bool LoadListsFromFile(const std::string& docFileName, TAreaList& areas, TRegionList& regions) {
  areas.Clear();
  regions.Clear();
  std::vector<uint8_t> bytes;
  if (ReadListFile(AreaFileName(docFileName), bytes, 28)) AppendAreaRecords(bytes.data(), bytes.size(), areas);
  if (ReadListFile(RegionFileName(docFileName), bytes, 32)) AppendRegionRecords(bytes.data(), bytes.size(), regions);
  return areas.Count() > 0 && regions.Count() > 0;
}

TAreaHit GetAreaNumber(const TAreaList& areas, int32_t x, int32_t y) {
  int64_t best = 3000;
  TAreaHit hit;
  for (int32_t i = 0; i < areas.Count(); ++i) {
    const TAreaRec& a = areas[i];
    const bool inColumns = a.Left <= x && x <= a.Right;
    const bool inRows = a.Top <= y && y <= a.Bottom;
    if (inColumns && inRows) return {true, i};
    // 64-bit: coordinates from a list file may lie anywhere.
    int64_t d = 3000;
    if (inColumns) d = y < a.Top ? int64_t(a.Top) - y + 1 : int64_t(y) - a.Bottom + 1;
    if (inRows) d = x < a.Left ? int64_t(a.Left) - x + 1 : int64_t(x) - a.Right + 1;
    if (d < best) {
      best = d;
      hit = {true, i};
    }
  }
  return hit;
}

TAreaParams GetAreaParameters(const TRegionList& regions, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                              TSmallIntArray& medianList1, TSmallIntArray& medianList2) {
  medianList1.Clear();
  medianList2.Clear();
  TAreaParams p;
  for (const TRegionRec& r : regions.Items()) {
    if (!RecordOverlaps(r, x1, y1, x2, y2)) continue;
    medianList1.AddUnsorted(Extent(r.Top, r.Bottom));
    medianList2.AddUnsorted(Extent(r.Left, r.Right));
    ++p.count;
  }
  p.medianHeight = medianList1.TakeMedian();
  p.medianWidth = medianList2.TakeMedian();
  return p;
}

void SetAreaParameters(TRegionList& regions, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t medianWidth,
                       int32_t medianHeight) {
  for (TRegionRec& r : regions.Items()) {
    if (!RecordOverlaps(r, x1, y1, x2, y2)) continue;
    r.CharWidth = medianWidth;
    r.CharHeight = medianHeight;
  }
}

void MakeAreaRegions(const TRegionList& regions, int32_t x1, int32_t y1, int32_t x2, int32_t y2, TRegionList& out) {
  out.Clear();
  for (const TRegionRec& r : regions.Items())
    if (RecordOverlaps(r, x1, y1, x2, y2)) out.Add(r);
}
