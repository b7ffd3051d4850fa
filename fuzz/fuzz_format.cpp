// Format sniffing, then the stream loader it names (BMP and PCX with and
// without stream headers).
#include <cstddef>
#include <cstdint>

#include "imageio/Imageboxio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TMemoryStream s(data, size);
  const std::string format = FindStreamFormat(s);
  if (s.Position() != 0) __builtin_trap();
  TBitmap bm;
  TImageBoxIO io;
  io.SetAttachedBitmap(&bm);
  for (const bool headers : {true, false}) {
    io.StreamHeaders = headers;
    s.Seek(0);
    try {
      if (format == "BMP") io.LoadFromStreamBMP(s);
      else if (format == "PCX") io.LoadFromStreamPCX(s);
    } catch (const EInvalidGraphic&) {
    } catch (const EStreamError&) {
    }
  }
  return 0;
}
