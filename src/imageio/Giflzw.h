// GIF LZW decoder and the run-length encoder that never uses an unsafe code.
#pragma once
#include "IOParams.h"
#include "Stream.h"

void GIFLZWDecompress(TStream& stream, int32_t width, int32_t height, bool interlaced, uint8_t* pixels);
void GIFNONLZWCompress(TStream& stream, int32_t width, int32_t height, bool interlaced, const uint8_t* pixels,
                       int32_t bitsPerPixel);
