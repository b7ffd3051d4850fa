// giflib as the oracle of the GIF tests: it writes files with its own LZW
// coder and decodes ours.
#pragma once

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "imageio/Giflzw.h"
#include "imageio/IOParams.h"
#include "imaging/Imgdefs.h"

namespace gifpeer {

struct Image {
  int left = 0, top = 0, width = 0, height = 0;
  bool interlaced = false;
  std::vector<TRGB> localTable;  // empty: none
  std::vector<uint8_t> indices;  // width * height, top row first
  bool hasControl = false;
  int transparent = -1;
  int delay = 0;
};

struct File {
  bool gif89 = true;
  int screenWidth = 0, screenHeight = 0;
  int background = 0;
  std::vector<TRGB> globalTable;  // empty: none
  std::vector<Image> images;
};

struct Buffer {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

inline int WriteToBuffer(GifFileType* gif, const GifByteType* data, int len) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  b->bytes.insert(b->bytes.end(), data, data + len);
  return len;
}

inline int ReadFromBuffer(GifFileType* gif, GifByteType* data, int len) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  const size_t n = std::min(size_t(len), b->bytes.size() - b->pos);
  std::memcpy(data, b->bytes.data() + b->pos, n);
  b->pos += n;
  return int(n);
}

inline int TableBits(size_t n) {
  int bits = 1;
  while ((size_t(1) << bits) < n) ++bits;
  return bits;
}

// Colour tables padded to a power of two, as giflib wants them.
inline ColorMapObject* MakeMap(const std::vector<TRGB>& table) {
  if (table.empty()) return nullptr;
  const int count = 1 << TableBits(table.size());
  std::vector<GifColorType> colours(size_t(count), GifColorType{0, 0, 0});
  for (size_t i = 0; i < table.size(); ++i) colours[i] = GifColorType{table[i].r, table[i].g, table[i].b};
  return GifMakeMapObject(count, colours.data());
}

// Writes `f` with giflib's own LZW coder.
inline std::vector<uint8_t> Write(const File& f) {
  Buffer buf;
  int err = 0;
  GifFileType* gif = EGifOpen(&buf, WriteToBuffer, &err);
  if (!gif) return {};
  EGifSetGifVersion(gif, f.gif89);
  ColorMapObject* global = MakeMap(f.globalTable);
  EGifPutScreenDesc(gif, f.screenWidth, f.screenHeight, 8, f.background, global);
  for (const Image& im : f.images) {
    if (im.hasControl) {
      const uint8_t ext[4] = {uint8_t(im.transparent >= 0 ? 1 : 0), uint8_t(im.delay), uint8_t(im.delay >> 8),
                              uint8_t(im.transparent >= 0 ? im.transparent : 0)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
    }
    ColorMapObject* local = MakeMap(im.localTable);
    EGifPutImageDesc(gif, im.left, im.top, im.width, im.height, im.interlaced, local);
    std::vector<int32_t> rows;
    if (im.interlaced) rows = GifInterlacedRows(im.height);
    else
      for (int y = 0; y < im.height; ++y) rows.push_back(y);
    for (int32_t y : rows)
      EGifPutLine(gif, const_cast<GifPixelType*>(im.indices.data() + size_t(y) * size_t(im.width)), im.width);
    if (local) GifFreeMapObject(local);
  }
  EGifCloseFile(gif, &err);
  if (global) GifFreeMapObject(global);
  return buf.bytes;
}

struct Decoded {
  bool ok = false;
  std::string error;
  int imageCount = 0;
  struct Frame {
    int left, top, width, height;
    bool interlaced;
    std::vector<uint8_t> indices;
    std::vector<TRGB> table;  // the table the frame uses
    bool hasControl = false;
    GraphicsControlBlock control{};
    bool netscapeFirst = false;  // first extension before it is "NETSCAPE2.0"
  };
  int screenWidth = 0, screenHeight = 0;
  std::vector<Frame> frames;
};

// Decodes `bytes` with giflib.
inline Decoded Read(const std::vector<uint8_t>& bytes) {
  Decoded out;
  Buffer buf{bytes, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&buf, ReadFromBuffer, &err);
  if (!gif) {
    out.error = GifErrorString(err);
    return out;
  }
  if (DGifSlurp(gif) != GIF_OK) {
    out.error = GifErrorString(gif->Error);
    DGifCloseFile(gif, &err);
    return out;
  }
  out.ok = true;
  out.imageCount = gif->ImageCount;
  out.screenWidth = gif->SWidth;
  out.screenHeight = gif->SHeight;
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& s = gif->SavedImages[i];
    Decoded::Frame fr{s.ImageDesc.Left, s.ImageDesc.Top, s.ImageDesc.Width, s.ImageDesc.Height,
                      s.ImageDesc.Interlace, {}, {}};
    fr.indices.assign(s.RasterBits, s.RasterBits + size_t(fr.width) * size_t(fr.height));
    const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : gif->SColorMap;
    if (map)
      for (int c = 0; c < map->ColorCount; ++c)
        fr.table.push_back(CreateRGB(map->Colors[c].Red, map->Colors[c].Green, map->Colors[c].Blue));
    fr.hasControl = DGifSavedExtensionToGCB(gif, i, &fr.control) == GIF_OK;
    if (s.ExtensionBlockCount > 0) {
      const ExtensionBlock& e = s.ExtensionBlocks[0];
      fr.netscapeFirst = e.Function == APPLICATION_EXT_FUNC_CODE && e.ByteCount == 11 &&
                         std::memcmp(e.Bytes, "NETSCAPE2.0", 11) == 0;
    }
    out.frames.push_back(std::move(fr));
  }
  DGifCloseFile(gif, &err);
  return out;
}

// Test pictures of `colours` indices.
enum class Pattern { Noise, Bands, Runs, Solid };

inline std::vector<uint8_t> MakeIndices(int w, int h, int colours, Pattern p, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(size_t(w) * size_t(h));
  int runLeft = 0;
  uint8_t runValue = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t& px = v[size_t(y) * size_t(w) + size_t(x)];
      switch (p) {
        case Pattern::Noise: px = uint8_t(rng() % unsigned(colours)); break;
        case Pattern::Bands: px = uint8_t(((x / 7) + (y / 5)) % colours); break;
        case Pattern::Runs:
          if (runLeft == 0) {
            runValue = uint8_t(rng() % unsigned(colours));
            const unsigned kind = rng() % 4;
            runLeft = int(kind == 0 ? 1 : kind == 1 ? 1 + rng() % 8 : kind == 2 ? 1 + rng() % 300 : 1 + rng() % 9000);
          }
          px = runValue;
          --runLeft;
          break;
        case Pattern::Solid: px = uint8_t(colours - 1); break;
      }
    }
  return v;
}

inline std::vector<TRGB> MakeTable(int n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<TRGB> t;
  for (int i = 0; i < n; ++i) t.push_back(CreateRGB(uint8_t(rng()), uint8_t(rng()), uint8_t(rng())));
  return t;
}

}  // namespace gifpeer
