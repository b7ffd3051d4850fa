// TIFF LZW strip decoder (installed in TIFF_LZWDecompress).
#pragma once
#include "IOParams.h"

const uint8_t* TIFFLZWDecompress(const uint8_t* data, size_t dataSize, int32_t bytesPerRow, void*& state);
