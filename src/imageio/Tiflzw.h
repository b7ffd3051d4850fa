// TIFF LZW strip decoder (installed in TIFF_LZWDecompress).
#pragma once
#include "IOParams.h"

// With `state` empty: starts decoding the strip of `dataSize` bytes at
// `data` and returns its first row. With `state` set: returns the next row
// of `bytesPerRow` bytes (`data` is then not used). With `data` null: frees
// the state. Returns null when the strip ends (end of information, end of
// data or a broken code) before a whole row is decoded.
const uint8_t* TIFFLZWDecompress(const uint8_t* data, size_t dataSize, int32_t bytesPerRow, void*& state);
