#include <algorithm>
#include <cstdio>
#include <vector>

#include "CliCommon.h"
#include "imaging/Expand1to24.h"

// The decoded image as 8-bit RGB triples, rows top to bottom, no header.
int CmdDump(const TArgs& args) {
  return RunCommand([&] {
    const TParsedArgs a = ParseArgs(args, {"--page"}, {});
    if (a.positional.size() != 1) throw EUsage("usage: pagorin-cli dump FILE [--page N]");
    TCliDocument doc;
    doc.Load(a.positional[0], int32_t(a.Int("--page", 0)));
    const TBitmap& bm = doc.Bitmap();
    // Rows go out in blocks of about 256 KB: few writes, and the block stays in cache.
    const size_t rowSize = size_t(bm.Width()) * 3;
    const size_t rows = std::max<size_t>(1, (size_t(1) << 18) / std::max<size_t>(rowSize, 1));
    std::vector<uint8_t> block(rowSize * rows);
    for (int32_t y = 0; y < bm.Height();) {
      size_t n = 0;
      for (; n < rows && y < bm.Height(); ++n, ++y) RowToRGB(bm, y, block.data() + n * rowSize);
      if (std::fwrite(block.data(), 1, n * rowSize, stdout) != n * rowSize) throw EStreamError("cannot write to stdout");
    }
    if (std::fflush(stdout) != 0) throw EStreamError("cannot write to stdout");
    return 0;
  });
}
