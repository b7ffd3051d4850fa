// The JPEG glue over hostile data: the library's errors come back as
// exceptions, warnings are passed over.
#include <csetjmp>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

#include "imageio/Jpegfilt.h"

namespace {

struct TProbeError {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void ProbeExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TProbeError*>(cinfo->err)->jump, 1); }
void ProbeSilence(j_common_ptr, int) {}

// Huge images only make the run slow; the size rules have their own tests.
bool TooLarge(const uint8_t* data, size_t size) {
  jpeg_decompress_struct cinfo;
  TProbeError err;
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ProbeExit;
  err.pub.emit_message = ProbeSilence;
  volatile bool large = false;
  if (setjmp(err.jump) == 0) {
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK)
      large = uint64_t(cinfo.image_width) * cinfo.image_height > (uint64_t(1) << 22);
  }
  jpeg_destroy_decompress(&cinfo);
  return large;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (TooLarge(data, size)) return 0;
  TMemoryStream s(data, size);
  TBitmap bmp;
  TIOParamsVals p;
  p.JPEG_DCTMethod = size ? TIOJPEGDctMethod(data[size - 1] % 3) : ioJPEG_ISLOW;
  TProgressRec prog;
  try {
    ReadJPegStream(s, bmp, p, prog);
  } catch (const EInvalidGraphic&) {
  }
  return 0;
}
