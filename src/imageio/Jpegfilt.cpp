// The library reports errors through a callback that must not return. It
// jumps back here with longjmp (no C++ exception may cross the library's C
// frames) and the error is thrown once we are out. Between setjmp and the
// library calls only trivially destructible locals are created; everything
// else is made before setjmp.
#include "Jpegfilt.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <exception>
#include <string>
#include <typeinfo>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include <memory>

#include "imaging/Imageboxproc.h"

namespace {

constexpr size_t kIOBufferSize = 1 << 16;

struct TJpegErrorMgr {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

void ErrorExit(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<TJpegErrorMgr*>(cinfo->err)->jump, 1); }
void EmitMessage(j_common_ptr, int) {}
void OutputMessage(j_common_ptr) {}
void FormatMessage(j_common_ptr, char*) {}
void ResetErrorMgr(j_common_ptr cinfo) {
  cinfo->err->num_warnings = 0;
  cinfo->err->msg_code = 0;
}

jpeg_error_mgr* InitErrorMgr(TJpegErrorMgr& e) {
  jpeg_std_error(&e.pub);
  e.pub.error_exit = ErrorExit;
  e.pub.emit_message = EmitMessage;
  e.pub.output_message = OutputMessage;
  e.pub.format_message = FormatMessage;
  e.pub.reset_error_mgr = ResetErrorMgr;
  return &e.pub;
}

[[noreturn]] void ThrowJpegError(int code) {
  throw EInvalidGraphic("Unrecognized JPeg - JPEG error #" + std::to_string(code));
}

// The library's file source, reading our stream instead of a file.
struct TStreamSource {
  jpeg_source_mgr pub;
  TStream* stream;
  bool startOfFile;
  bool streamFailed = false;
  // A memory stream is read in place, without copying through the buffer.
  TMemoryStream* memory = nullptr;
  const JOCTET* memoryEnd = nullptr;
  JOCTET buffer[kIOBufferSize];
};

void InitSource(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TStreamSource*>(cinfo->src);
  src->startOfFile = src->pub.bytes_in_buffer == 0;
}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TStreamSource*>(cinfo->src);
  size_t n = 0;
  if (src->memory) {
    // Everything was handed over at the start; the stream now stands past it.
    src->memory->Seek(src->memory->Size());
    src->memory = nullptr;
  } else {
    try {
      n = src->stream->Read(src->buffer, kIOBufferSize);
    } catch (...) {
      src->streamFailed = true;
    }
  }
  if (src->streamFailed) ERREXIT(cinfo, JERR_FILE_READ);
  if (n == 0) {
    if (src->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // A fake end-of-image marker lets the library finish a cut file.
    src->buffer[0] = JOCTET(0xFF);
    src->buffer[1] = JOCTET(JPEG_EOI);
    n = 2;
  }
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = n;
  src->startOfFile = false;
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  auto* src = reinterpret_cast<TStreamSource*>(cinfo->src);
  if (count <= 0) return;
  while (count > long(src->pub.bytes_in_buffer)) {
    count -= long(src->pub.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  src->pub.next_input_byte += count;
  src->pub.bytes_in_buffer -= size_t(count);
}

// Leaves a memory stream just past the bytes the library used.
void TermSource(j_decompress_ptr cinfo) {
  auto* src = reinterpret_cast<TStreamSource*>(cinfo->src);
  if (src->memory) src->memory->Seek(src->memory->Size() - int64_t(src->memoryEnd - src->pub.next_input_byte));
}

void AttachSource(TStreamSource& src, TStream& stream, jpeg_decompress_struct& cinfo) {
  src.pub.init_source = InitSource;
  src.pub.fill_input_buffer = FillInputBuffer;
  src.pub.skip_input_data = SkipInputData;
  src.pub.resync_to_restart = jpeg_resync_to_restart;
  src.pub.term_source = TermSource;
  src.pub.bytes_in_buffer = 0;
  src.pub.next_input_byte = nullptr;
  src.stream = &stream;
  src.startOfFile = true;
  // Only a plain memory stream: a derived one may read in its own way.
  if (auto* m = typeid(stream) == typeid(TMemoryStream) ? static_cast<TMemoryStream*>(&stream) : nullptr;
      m && m->Position() < m->Size()) {
    src.memory = m;
    src.pub.next_input_byte = m->Data().data() + m->Position();
    src.pub.bytes_in_buffer = size_t(m->Size() - m->Position());
    src.memoryEnd = src.pub.next_input_byte + src.pub.bytes_in_buffer;
    src.startOfFile = false;
  }
  cinfo.src = &src.pub;
}

// The library's file destination, writing to our stream.
struct TStreamDest {
  jpeg_destination_mgr pub;
  TStream* stream;
  bool streamFailed = false;
  JOCTET buffer[kIOBufferSize];
};

bool WriteOut(TStreamDest* dest, size_t n) {
  try {
    dest->stream->WriteBuffer(dest->buffer, n);
  } catch (...) {
    dest->streamFailed = true;
  }
  return !dest->streamFailed;
}

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TStreamDest*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kIOBufferSize;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TStreamDest*>(cinfo->dest);
  if (!WriteOut(dest, kIOBufferSize)) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kIOBufferSize;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<TStreamDest*>(cinfo->dest);
  const size_t n = kIOBufferSize - dest->pub.free_in_buffer;
  if (n > 0 && !WriteOut(dest, n)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

void AttachDest(TStreamDest& dest, TStream& stream, jpeg_compress_struct& cinfo) {
  dest.pub.init_destination = InitDestination;
  dest.pub.empty_output_buffer = EmptyOutputBuffer;
  dest.pub.term_destination = TermDestination;
  dest.stream = &stream;
  cinfo.dest = &dest.pub;
}

J_DCT_METHOD DctMethod(TIOJPEGDctMethod m) {
  switch (m) {
    case ioJPEG_IFAST: return JDCT_IFAST;
    case ioJPEG_FLOAT: return JDCT_FLOAT;
    default: return JDCT_ISLOW;
  }
}

// Owners of the library's objects, destroyed on every path, with what the
// work between setjmp and the library calls needs: the function that calls
// setjmp keeps nothing else alive across it.
struct TDecompressor {
  jpeg_decompress_struct cinfo;
  TJpegErrorMgr err;
  TStreamSource src;
  volatile bool created = false;
  TBitmap* bitmap = nullptr;
  TIOParamsVals* params = nullptr;
  const TProgressRec* progress = nullptr;
  uint64_t fileBytes = 0;  // what the stream holds from the image on
  ~TDecompressor() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
};

struct TCompressor {
  jpeg_compress_struct cinfo;
  TJpegErrorMgr err;
  TStreamDest dest;
  volatile bool created = false;
  const TBitmap* src = nullptr;
  const TIOParamsVals* params = nullptr;
  const TProgressRec* progress = nullptr;
  JSAMPLE* greyRow = nullptr;  // width bytes when writing greyscale
  ~TCompressor() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
};

// Reports trunc(lines * 100 / height).
void ReportLines(const TProgressRec& progress, double per, JDIMENSION lines) {
  if (progress.fOnProgress) progress.fOnProgress(progress.Sender, int(double(lines) * per));
}

// One row of CMYK samples to BGR. Files with an Adobe marker store the four
// channels inverted (255 is no ink), as Adobe's programs write them; others
// store the ink. Each channel is (1 - ink) * (1 - black), rounded.
void CmykToBgr(const JSAMPLE* in, uint8_t* out, JDIMENSION width, bool inverted) {
  const unsigned flip = inverted ? 0 : 255;
  for (JDIMENSION x = 0; x < width; ++x, in += 4, out += 3) {
    const unsigned k = in[3] ^ flip;
    out[0] = uint8_t(((in[2] ^ flip) * k + 127) / 255);
    out[1] = uint8_t(((in[1] ^ flip) * k + 127) / 255);
    out[2] = uint8_t(((in[0] ^ flip) * k + 127) / 255);
  }
}

void Decode(TDecompressor& d, TStream& stream) {
  jpeg_decompress_struct& cinfo = d.cinfo;
  TIOParamsVals& params = *d.params;
  TBitmap& bitmap = *d.bitmap;
  jpeg_create_decompress(&cinfo);
  d.created = true;
  AttachSource(d.src, stream, cinfo);
  jpeg_read_header(&cinfo, TRUE);

  if (cinfo.out_color_space == JCS_GRAYSCALE) params.JPEG_ColorSpace = ioJPEG_GRAYLEV;
  else params.JPEG_ColorSpace = ioJPEG_RGB;
  // Four-channel files (CMYK, or YCCK that the library turns into CMYK) are
  // read as CMYK and turned into RGB here; the library has no such conversion.
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo.dct_method = DctMethod(params.JPEG_DCTMethod);
  if (cinfo.density_unit == 0 || cinfo.density_unit == 1) {
    params.DpiX = cinfo.X_density;
    params.DpiY = cinfo.Y_density;
  } else if (cinfo.density_unit == 2) {
    params.DpiX = int32_t(cinfo.X_density * 2.54);
    params.DpiY = int32_t(cinfo.Y_density * 2.54);
  }
  params.BitsPerSample = 8;
  params.SamplesPerPixel = 3;
  params.FreeColorMap();
  params.JPEG_Progressive = cinfo.progressive_mode != 0;

  // The size is known, and refused if too large, before the library
  // allocates for it.
  jpeg_calc_output_dimensions(&cinfo);
  params.Width = int32_t(cinfo.output_width);
  params.Height = int32_t(cinfo.output_height);
  // Files of several scans keep every coefficient of the image in the library's memory.
  uint64_t coefficients = 0;
  if (jpeg_has_multiple_scans(&cinfo))
    for (int ci = 0; ci < cinfo.num_components; ++ci)
      coefficients += uint64_t(cinfo.comp_info[ci].width_in_blocks) * cinfo.comp_info[ci].height_in_blocks *
                      DCTSIZE2 * sizeof(JCOEF);
  CheckImageBudget(params.Width, params.Height, BitmapBytesFor(params.Width, params.Height, 24) + coefficients,
                   d.fileBytes);
  bitmap.SetSize(1, 1, TPixelFormat::pf24bit);
  bitmap.SetSize(params.Width, params.Height, TPixelFormat::pf24bit);

  jpeg_start_decompress(&cinfo);
  const double per = cinfo.output_height ? 100.0 / cinfo.output_height : 0.0;
  // The rows lie bottom row first, so each call gets their addresses.
  constexpr int kMaxBatch = 16;
  JSAMPROW rows[kMaxBatch];
  const JDIMENSION batch = JDIMENSION(std::clamp(cinfo.rec_outbuf_height, 1, kMaxBatch));
  // CMYK rows go through the library's own pool (freed with the decompressor,
  // also when an error jumps out).
  JSAMPARRAY cmykRows = nullptr;
  if (cmyk)
    cmykRows = (*cinfo.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&cinfo), JPOOL_IMAGE,
                                          cinfo.output_width * 4, batch);
  const bool inverted = cmyk && cinfo.saw_Adobe_marker;
  while (cinfo.output_scanline < cinfo.output_height) {
    const JDIMENSION y = cinfo.output_scanline;
    const JDIMENSION n = std::min(batch, cinfo.output_height - y);
    for (JDIMENSION k = 0; k < n; ++k) rows[k] = cmyk ? cmykRows[k] : bitmap.ScanLine(int32_t(y + k));
    const JDIMENSION got = jpeg_read_scanlines(&cinfo, rows, n);
    if (got == 0) break;
    if (cmyk)
      for (JDIMENSION k = 0; k < got; ++k)
        CmykToBgr(cmykRows[k], bitmap.ScanLine(int32_t(y + k)), cinfo.output_width, inverted);
    ReportLines(*d.progress, per, cinfo.output_scanline);
  }
  jpeg_finish_decompress(&cinfo);
  bitmap.Touch();
}

void Encode(TCompressor& c, TStream& stream) {
  jpeg_compress_struct& cinfo = c.cinfo;
  const TIOParamsVals& params = *c.params;
  const TBitmap& src = *c.src;
  const bool grey = c.greyRow != nullptr;
  jpeg_create_compress(&cinfo);
  c.created = true;
  AttachDest(c.dest, stream, cinfo);
  cinfo.image_width = JDIMENSION(src.Width());
  cinfo.image_height = JDIMENSION(src.Height());
  cinfo.input_components = grey ? 1 : 3;
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_set_defaults(&cinfo);
  cinfo.density_unit = 1;
  cinfo.X_density = UINT16(params.DpiX);
  cinfo.Y_density = UINT16(params.DpiY);
  cinfo.dct_method = DctMethod(params.JPEG_DCTMethod);
  cinfo.optimize_coding = params.JPEG_OptimalHuffman ? TRUE : FALSE;
  cinfo.smoothing_factor = params.JPEG_Smooth;
  jpeg_set_quality(&cinfo, params.JPEG_Quality, TRUE);
  if (params.JPEG_Progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);

  const double per = cinfo.image_height ? 100.0 / cinfo.image_height : 0.0;
  while (cinfo.next_scanline < cinfo.image_height) {
    const int32_t y = int32_t(cinfo.next_scanline);
    JSAMPROW row;
    if (grey) {
      const TRGB* px = reinterpret_cast<const TRGB*>(src.ScanLine(y));
      for (int32_t x = 0; x < src.Width(); ++x)
        c.greyRow[x] = JSAMPLE((px[x].r * 30 + px[x].g * 59 + px[x].b * 11) / 100);
      row = c.greyRow;
    } else {
      row = const_cast<JSAMPROW>(src.ScanLine(y));
    }
    jpeg_write_scanlines(&cinfo, &row, 1);
    ReportLines(*c.progress, per, cinfo.next_scanline);
  }
  jpeg_finish_compress(&cinfo);
}

}  // namespace

void ReadJPegStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  auto d = std::make_unique<TDecompressor>();
  d->bitmap = &bitmap;
  d->params = &params;
  d->progress = &progress;
  d->fileBytes = uint64_t(std::max<int64_t>(stream.Size() - stream.Position(), 0));
  d->src.stream = &stream;
  d->cinfo.err = InitErrorMgr(d->err);
  if (setjmp(d->err.jump)) {
    if (d->src.streamFailed) throw EStreamError("Stream read error");
    ThrowJpegError(d->err.pub.msg_code);
  }
  Decode(*d, *d->src.stream);
}

void WriteJPegStream(TStream& stream, TBitmap& bitmap, TIOParamsVals& params, TProgressRec& progress) {
  TBitmap expanded;
  const TBitmap* src = &bitmap;
  if (bitmap.PixelFormat() == TPixelFormat::pf1bit) {
    _Conv1to24(bitmap, expanded, progress);
    src = &expanded;
  }
  std::vector<JSAMPLE> greyRow;
  if (params.JPEG_ColorSpace == ioJPEG_GRAYLEV) greyRow.resize(size_t(src->Width()) + 1);
  auto c = std::make_unique<TCompressor>();
  c->src = src;
  c->params = &params;
  c->progress = &progress;
  c->greyRow = greyRow.empty() ? nullptr : greyRow.data();
  c->dest.stream = &stream;
  c->cinfo.err = InitErrorMgr(c->err);
  if (setjmp(c->err.jump)) {
    if (c->dest.streamFailed) throw EStreamError("Stream write error");
    ThrowJpegError(c->err.pub.msg_code);
  }
  Encode(*c, *c->dest.stream);
}
