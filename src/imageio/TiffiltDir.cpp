#include "TiffiltDir.h"

#include <set>

#include "imaging/Imgdefs.h"

namespace tiffdir {

namespace {
[[noreturn]] void Invalid() { throw EInvalidGraphic("Invalid TIFF stream"); }
}  // namespace

uint32_t TypeSize(uint16_t type) {
  switch (type) {
    case ttByte:
    case ttAscii:
    case ttSByte:
    case ttUndefined:
      return 1;
    case ttShort:
    case ttSShort:
      return 2;
    case ttLong:
    case ttSLong:
    case ttFloat:
    case 13:  // IFD
      return 4;
    case ttRational:
    case ttSRational:
    case ttDouble:
      return 8;
    default:
      return 0;
  }
}

TTiffData::TTiffData(const uint8_t* data, size_t size, size_t start) : data_(data), size_(size), start_(start) {
  if (!Fits(start, 8)) throw EInvalidGraphic("unrecognized TIFF");
  const uint8_t a = data[start], b = data[start + 1];
  if (a == 'I' && b == 'I') big_ = false;
  else if (a == 'M' && b == 'M') big_ = true;
  else throw EInvalidGraphic("unrecognized TIFF");
}

uint16_t TTiffData::U16(uint64_t pos) const {
  if (!Fits(pos, 2)) Invalid();
  const uint8_t* p = data_ + pos;
  return big_ ? uint16_t((p[0] << 8) | p[1]) : uint16_t(p[0] | (p[1] << 8));
}

uint32_t TTiffData::U32(uint64_t pos) const {
  if (!Fits(pos, 4)) Invalid();
  const uint8_t* p = data_ + pos;
  return big_ ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
              : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

uint64_t TTiffData::NextField(uint32_t ifd) const {
  if (!Fits(ifd, 2)) return 0;
  const uint64_t next = uint64_t(ifd) + 2 + 12 * uint64_t(U16(ifd));
  return Fits(next, 4) ? next : 0;
}

std::vector<uint32_t> TTiffData::Chain() const {
  std::vector<uint32_t> chain;
  std::set<uint32_t> seen;
  uint32_t ifd = FirstIFD();
  while (ifd != 0 && seen.insert(ifd).second) {
    const uint64_t next = NextField(ifd);
    if (!next) break;
    chain.push_back(ifd);
    ifd = U32(next);
  }
  return chain;
}

std::vector<TEntry> TTiffData::Entries(uint32_t ifd) const {
  if (!NextField(ifd)) Invalid();
  const uint16_t n = U16(ifd);
  std::vector<TEntry> out(n);
  for (uint16_t i = 0; i < n; ++i) {
    const size_t pos = size_t(ifd) + 2 + 12 * size_t(i);
    out[i] = TEntry{U16(pos), U16(pos + 2), U32(pos + 4), pos};
  }
  return out;
}

bool TTiffData::ValueSpan(const TEntry& e, uint64_t& pos, uint64_t& bytes) const {
  const uint32_t ts = TypeSize(e.type);
  if (!ts) return false;
  bytes = uint64_t(ts) * e.count;
  pos = bytes <= 4 ? e.pos + 8 : uint64_t(U32(e.pos + 8));
  return Fits(pos, bytes);
}

uint32_t TTiffData::IntAt(uint16_t type, uint64_t pos, uint32_t i) const {
  switch (type) {
    case ttByte:
    case ttUndefined:
      return data_[pos + i];
    case ttSByte:
      return uint32_t(int32_t(int8_t(data_[pos + i])));
    case ttShort:
      return U16(pos + 2 * uint64_t(i));
    case ttSShort:
      return uint32_t(int32_t(int16_t(U16(pos + 2 * uint64_t(i)))));
    case ttLong:
    case ttSLong:
    case 13:
      return U32(pos + 4 * uint64_t(i));
    default:
      Invalid();
  }
}

std::vector<uint32_t> TTiffData::Ints(const TEntry& e) const {
  uint64_t pos, bytes;
  if (!ValueSpan(e, pos, bytes) || e.count == 0) Invalid();
  std::vector<uint32_t> v(e.count);
  for (uint32_t i = 0; i < e.count; ++i) v[i] = IntAt(e.type, pos, i);
  return v;
}

uint32_t TTiffData::Int(const TEntry& e) const {
  uint64_t pos, bytes;
  if (!ValueSpan(e, pos, bytes) || e.count == 0) Invalid();
  return IntAt(e.type, pos, 0);
}

double TTiffData::Number(const TEntry& e) const {
  uint64_t pos, bytes;
  if (!ValueSpan(e, pos, bytes) || e.count == 0) return 0;
  if (e.type == ttRational || e.type == ttSRational) {
    const uint32_t n = U32(pos), d = U32(pos + 4);
    if (e.type == ttSRational) return double(int32_t(n)) / (d ? double(int32_t(d)) : 1.0);
    return double(n) / (d ? double(d) : 1.0);
  }
  if (e.type == ttFloat || e.type == ttDouble) return 0;
  return double(Int(e));
}

std::string TTiffData::Ascii(const TEntry& e) const {
  uint64_t pos, bytes;
  if (!ValueSpan(e, pos, bytes)) return std::string();
  std::string s(reinterpret_cast<const char*>(data_ + pos), size_t(bytes));
  const size_t z = s.find('\0');
  if (z != std::string::npos) s.resize(z);
  return s;
}

}  // namespace tiffdir
