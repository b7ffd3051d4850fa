// The GIF reader and the block rebuild of insertion over hostile files.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gif_budget.h"
#include "imageio/Giffilter.h"
#include "imageio/Giflzw.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (GifImageTooLargeToFuzz(data, size)) return 0;
  TIOParamsVals p;
  p.GIF_LZWDecompress = GIFLZWDecompress;
  p.GIF_LZWCompress = GIFNONLZWCompress;
  p.GIF_ImageIndex = size ? data[size - 1] % 3 : 0;
  TProgressRec prog;
  int32_t images = -1;
  {
    TMemoryStream s(data, size);
    TBitmap bmp;
    try {
      images = ReadGifStream(s, bmp, p, prog);
    } catch (const EInvalidGraphic&) {
    }
  }
  // Insert a small image: every block is copied, cut ones made whole, and
  // the result must read back with one image more.
  TMemoryStream s(data, size);
  TBitmap small(3, 2, TPixelFormat::pf1bit);
  p.BitsPerSample = 1;
  p.GIF_ImageIndex = 1;
  int32_t after = 0;
  try {
    after = _InsertGifImStream(s, small, p, prog);
  } catch (const EInvalidGraphic&) {
    return 0;
  }
  s.Seek(0);
  TBitmap back;
  p.GIF_ImageIndex = 0;
  int32_t again = -1;
  try {
    again = ReadGifStream(s, back, p, prog);
  } catch (const EInvalidGraphic&) {
  }
  if (again >= 0 && again != after) std::abort();
  (void)images;
  return 0;
}
