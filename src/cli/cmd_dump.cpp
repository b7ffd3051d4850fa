#include <cstdio>
#include <vector>

#include "CliCommon.h"

// The decoded image as 8-bit RGB triples, rows top to bottom, no header.
int CmdDump(const TArgs& args) {
  return RunCommand([&] {
    const TParsedArgs a = ParseArgs(args, {"--page"}, {});
    if (a.positional.size() != 1) throw EUsage("usage: pagorin-cli dump FILE [--page N]");
    TCliDocument doc;
    doc.Load(a.positional[0], int32_t(a.Int("--page", 0)));
    const TBitmap& bm = doc.Bitmap();
    std::vector<uint8_t> row(size_t(bm.Width()) * 3);
    for (int32_t y = 0; y < bm.Height(); ++y) {
      const uint8_t* src = bm.ScanLine(y);
      if (bm.PixelFormat() == TPixelFormat::pf1bit) {
        for (int32_t x = 0; x < bm.Width(); ++x) {
          const uint8_t v = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
          row[3 * size_t(x)] = row[3 * size_t(x) + 1] = row[3 * size_t(x) + 2] = v;
        }
      } else {
        for (int32_t x = 0; x < bm.Width(); ++x) {
          row[3 * size_t(x)] = src[3 * size_t(x) + 2];
          row[3 * size_t(x) + 1] = src[3 * size_t(x) + 1];
          row[3 * size_t(x) + 2] = src[3 * size_t(x)];
        }
      }
      if (std::fwrite(row.data(), 1, row.size(), stdout) != row.size()) throw EStreamError("cannot write to stdout");
    }
    if (std::fflush(stdout) != 0) throw EStreamError("cannot write to stdout");
    return 0;
  });
}
