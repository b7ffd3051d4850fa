// GIF LZW decoder, the LZW encoder, and the run-length encoder that never
// uses an unsafe code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "IOParams.h"
#include "Stream.h"

// Reads the code-size byte and the data sub-blocks of one image from the
// stream and fills `pixels` (width * height indices, top row first; rows
// the data does not reach keep their contents). Throws "Corrupted GIF".
void GIFLZWDecompress(TStream& stream, int32_t width, int32_t height, bool interlaced, uint8_t* pixels);

// Writes the code-size byte, the data sub-blocks and the zero-length
// terminator for `pixels` (width * height indices, top row first). With
// `interlaced` the rows are coded in the order of the four GIF passes.
// The code stream uses only codes any decoder's table is known to hold.
void GIFNONLZWCompress(TStream& stream, int32_t width, int32_t height, bool interlaced, const uint8_t* pixels,
                       int32_t bitsPerPixel);

// The LZW encoder, with the same arguments: greedy longest matches against
// a string table, a clear code when the table reaches 4095 codes. This is
// the coder the program writes GIF files with.
void GIFLZWCompress(TStream& stream, int32_t width, int32_t height, bool interlaced, const uint8_t* pixels,
                    int32_t bitsPerPixel);

// The data sub-blocks from the stream position up to the zero-length block,
// joined; sub-blocks running past the end of the stream are cut there.
std::vector<uint8_t> GifReadSubBlocks(TStream& stream);
// Skips them the same way.
void GifSkipSubBlocks(TStream& stream);

// Decodes an LZW code stream of the given code size into `out`, stopping at
// the end code, at the end of the data or when `count` pixels are out.
// Returns the number of pixels written.
size_t GifLzwDecodeCodes(const uint8_t* data, size_t size, int codeSize, uint8_t* out, size_t count);

// Row order of an interlaced image: entry i is the row the i-th coded row
// goes to.
std::vector<int32_t> GifInterlacedRows(int32_t height);

// Integer square root by Newton's iteration (floor, for x >= 0).
int64_t GifIntSqrt(int64_t x);
