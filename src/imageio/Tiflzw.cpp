#include "Tiflzw.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kClear = 256;
constexpr int kEndOfInfo = 257;
constexpr int kFirstFree = 258;
constexpr int kMaxEntries = 4096;

// The strip's decoded bytes stay in `out` (from the last Clear on), so a
// table entry is just a place in them: its string is the previous output
// plus the first byte of the output after it.
struct TLzwState {
  const uint8_t* data = nullptr;
  size_t size = 0;
  uint64_t bitPos = 0;
  size_t rowBytes = 0;
  int width = 9;
  int entries = kFirstFree;
  bool ended = false;
  int64_t prevPos = -1;  // where the previous code's string lies in `out`
  uint32_t prevLen = 0;
  uint32_t offset[kMaxEntries];
  uint16_t length[kMaxEntries];
  std::vector<uint8_t> out;  // out.size() is capacity; `used` bytes hold output
  size_t used = 0;
  size_t handed = 0;  // bytes of `out` already returned

  // The next code, or -1 at the end of the data.
  int NextCode() {
    if (bitPos + uint64_t(width) > uint64_t(size) * 8) return -1;
    const size_t byte = size_t(bitPos >> 3);
    uint32_t w;
    if (byte + 4 <= size) {
      std::memcpy(&w, data + byte, 4);
      w = __builtin_bswap32(w);
    } else {
      w = 0;
      for (size_t i = 0; i < 4; ++i) w = (w << 8) | (byte + i < size ? data[byte + i] : 0);
    }
    const int code = int((w << (bitPos & 7)) >> (32 - width));
    bitPos += uint64_t(width);
    return code;
  }

  void Clear() {
    entries = kFirstFree;
    width = 9;
    prevPos = -1;
    // Entries made after a Clear never look back past it.
    std::memmove(out.data(), out.data() + handed, used - handed);
    used -= handed;
    handed = 0;
  }

  // Copies an earlier string to the end of the output. Most are short: they
  // go as two 8-byte words, loaded before they are stored (the words may
  // reach into the bytes being written, never the string's own); `out`
  // always has room for them.
  static void CopyString(uint8_t* dst, const uint8_t* src, size_t len) {
    if (len <= 16) {
      uint64_t a, b;
      std::memcpy(&a, src, 8);
      std::memcpy(&b, src + 8, 8);
      std::memcpy(dst, &a, 8);
      std::memcpy(dst + 8, &b, 8);
    } else {
      std::memcpy(dst, src, len);
    }
  }

  // Decodes codes until `need` bytes wait in `out` or the strip ends.
  void Fill(size_t need) {
    while (used - handed < need && !ended) {
      // Grown with what is decoded, not with what a row claims to need.
      if (out.size() < used + kMaxEntries + 1) out.resize(std::max(out.size() * 2, used + 2 * kMaxEntries));
      uint8_t* const o = out.data();
      const int code = NextCode();
      if (code < 0 || code == kEndOfInfo) {
        ended = true;
        break;
      }
      if (code == kClear) {
        Clear();
        continue;
      }
      const size_t pos = used;
      if (prevPos < 0) {
        if (code > 255) {  // nothing to refer to yet
          ended = true;
          break;
        }
        o[used++] = uint8_t(code);
        prevPos = int64_t(pos);
        prevLen = 1;
        continue;
      }
      uint32_t len;
      if (code < 256) {
        o[pos] = uint8_t(code);
        len = 1;
      } else if (code < entries) {
        len = length[code];
        CopyString(o + pos, o + offset[code], len);
      } else if (code == entries && entries < kMaxEntries) {
        // The entry being made: previous string plus its own first byte.
        len = prevLen + 1;
        CopyString(o + pos, o + prevPos, prevLen);
        o[pos + prevLen] = o[prevPos];
      } else {
        ended = true;  // a code the table does not have
        break;
      }
      used += len;
      if (entries < kMaxEntries) {
        offset[entries] = uint32_t(prevPos);
        length[entries] = uint16_t(prevLen + 1);
        ++entries;
        if (entries == 511) width = 10;
        else if (entries == 1023) width = 11;
        else if (entries == 2047) width = 12;
      }
      prevPos = int64_t(pos);
      prevLen = len;
    }
  }
};

}  // namespace

const uint8_t* TIFFLZWDecompress(const uint8_t* data, size_t dataSize, int32_t bytesPerRow, void*& state) {
  if (!data) {
    delete static_cast<TLzwState*>(state);
    state = nullptr;
    return nullptr;
  }
  if (bytesPerRow <= 0) return nullptr;
  auto* s = static_cast<TLzwState*>(state);
  if (!s) {
    s = new TLzwState;
    s->data = data;
    s->size = dataSize;
    s->rowBytes = size_t(bytesPerRow);
    state = s;
  }
  s->Fill(s->rowBytes);
  if (s->used - s->handed < s->rowBytes) return nullptr;
  const uint8_t* row = s->out.data() + s->handed;
  s->handed += s->rowBytes;
  return row;
}
