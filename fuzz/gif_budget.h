// Huge GIF images only make a fuzz run slow (the size rules have tests of
// their own): the GIF targets pass over inputs that declare one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "imageio/GifBlocks.h"

inline bool GifImageTooLargeToFuzz(const uint8_t* data, size_t size) {
  TGifHeader h;
  if (!ParseGifHeader(data, size, h)) return false;
  size_t pos = h.blocksStart;
  TGifBlock b;
  while (NextGifBlock(data, size, pos, b))
    if (b.kind == TGifBlockKind::Image && uint64_t(b.width) * b.height > (uint64_t(1) << 22)) return true;
  return false;
}
