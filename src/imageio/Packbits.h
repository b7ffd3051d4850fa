// PackBits run-length coding of TIFF rows (compression 32773).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes one row of `rowBytes` bytes from data[pos..size); returns the new
// position. A run that would pass the row's end is cut there; bytes the data
// does not deliver are left as they are, and `produced` says how many were.
size_t PackBitsDecodeRow(const uint8_t* data, size_t size, size_t pos, uint8_t* row, size_t rowBytes,
                         size_t* produced = nullptr);

// Appends the PackBits code of one row to `out`.
void PackBitsEncodeRow(const uint8_t* row, size_t n, std::vector<uint8_t>& out);
