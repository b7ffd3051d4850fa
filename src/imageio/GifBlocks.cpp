#include "GifBlocks.h"

#include <algorithm>
#include <cstring>

bool ParseGifHeader(const uint8_t* data, size_t size, TGifHeader& h) {
  if (size < kGifHeaderSize || std::memcmp(data, "GIF", 3) != 0) return false;
  h.version.assign(reinterpret_cast<const char*>(data), 6);
  h.width = uint16_t(data[6] | (data[7] << 8));
  h.height = uint16_t(data[8] | (data[9] << 8));
  h.packed = data[10];
  h.background = data[11];
  h.aspect = data[12];
  h.hasGlobalTable = (h.packed & 0x80) != 0;
  h.tableEntries = h.hasGlobalTable ? 2 << (h.packed & 7) : 0;
  h.globalTable.fill(TRGB{});
  h.tableCut = false;
  const size_t tableBytes = size_t(h.tableEntries) * 3;
  if (tableBytes > size - kGifHeaderSize) {
    h.tableCut = true;
    h.blocksStart = size;
    return true;
  }
  ReadGifColorTable(data + kGifHeaderSize, h.tableEntries, h.globalTable);
  h.blocksStart = kGifHeaderSize + tableBytes;
  return true;
}

void ReadGifColorTable(const uint8_t* rgb, int entries, TGifPalette& out) {
  out.fill(TRGB{});
  for (int i = 0; i < entries && i < 256; ++i) out[size_t(i)] = CreateRGB(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
}

void AppendGifColorTable(std::vector<uint8_t>& out, const TRGB* table, int entries) {
  for (int i = 0; i < entries; ++i) {
    out.push_back(table[i].r);
    out.push_back(table[i].g);
    out.push_back(table[i].b);
  }
}

size_t SkipGifSubBlocks(const uint8_t* data, size_t size, size_t pos) {
  while (pos < size) {
    const size_t len = data[pos];
    ++pos;
    if (len == 0) return pos;
    if (len > size - pos) return size;
    pos += len;
  }
  return size;
}

bool NextGifBlock(const uint8_t* data, size_t size, size_t& pos, TGifBlock& b) {
  while (pos < size) {
    const uint8_t intro = data[pos];
    if (intro == kGifTrailer) return false;
    if (intro == kGifExtension) {
      b = TGifBlock{};
      b.kind = TGifBlockKind::Extension;
      b.start = pos;
      if (pos + 1 >= size) return false;
      b.label = data[pos + 1];
      b.subBlocks = pos + 2;
      b.end = SkipGifSubBlocks(data, size, b.subBlocks);
      pos = b.end;
      return true;
    }
    if (intro == kGifImage) {
      b = TGifBlock{};
      b.kind = TGifBlockKind::Image;
      b.start = pos;
      if (size - pos < 10) return false;
      const uint8_t* d = data + pos + 1;
      b.left = uint16_t(d[0] | (d[1] << 8));
      b.top = uint16_t(d[2] | (d[3] << 8));
      b.width = uint16_t(d[4] | (d[5] << 8));
      b.height = uint16_t(d[6] | (d[7] << 8));
      b.packed = d[8];
      const size_t tableBytes = size_t(b.localEntries()) * 3;
      if (tableBytes > size - pos - 10) return false;
      b.codeSizePos = pos + 10 + tableBytes;
      if (b.codeSizePos >= size) {
        b.subBlocks = b.end = size;
      } else {
        b.subBlocks = b.codeSizePos + 1;
        b.end = SkipGifSubBlocks(data, size, b.subBlocks);
      }
      pos = b.end;
      return true;
    }
    ++pos;  // a stray byte
  }
  return false;
}

void AppendGifBlock(std::vector<uint8_t>& out, const uint8_t* data, size_t size, const TGifBlock& b) {
  size_t pos = b.subBlocks;
  if (b.kind == TGifBlockKind::Extension) {
    out.push_back(kGifExtension);
    out.push_back(b.label);
  } else {
    out.insert(out.end(), data + b.start, data + b.codeSizePos);
    // Without its code-size byte the image still needs one to be readable.
    out.push_back(b.codeSizePos < size ? data[b.codeSizePos] : uint8_t(2));
  }
  while (pos < b.end && pos < size) {
    const size_t len = data[pos++];
    if (len == 0) break;
    const size_t have = std::min(len, size - pos);
    if (have == 0) break;
    out.push_back(uint8_t(have));
    out.insert(out.end(), data + pos, data + pos + have);
    pos += have;
  }
  out.push_back(0);
}

bool IsNetscapeExtension(const uint8_t* data, size_t size, size_t pos) {
  static const char kId[] = "NETSCAPE2.0";
  return size >= 14 && pos <= size - 14 && data[pos] == kGifExtension && data[pos + 1] == kGifApplicationLabel &&
         data[pos + 2] == 11 && std::memcmp(data + pos + 3, kId, 11) == 0;
}
