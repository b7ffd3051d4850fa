// GIF and JPEG coding against giflib and libjpeg driven directly, on the
// same data in one run, ours and the peer in alternating rounds: decoding
// giflib's files, the LZW coder against EGifPutLine on the same indices
// (time and size), and JPEG of an A4 page.
#include <cstdio>

#include <gif_lib.h>
#include <jpeglib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imageio/Giffilter.h"
#include "imageio/Giflzw.h"
#include "imageio/Jpegfilt.h"
#include "BenchCommon.h"

namespace {

// ---- inputs ----

// The fixture page through libtiff, as a 1-bit bitmap (set bit white).
bool LoadPage(const std::string& file, TBitmap& out) {
  TIFF* tif = TIFFOpen(file.c_str(), "r");
  if (!tif) return false;
  uint32_t w = 0, h = 0;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  out.SetSize(int32_t(w), int32_t(h), TPixelFormat::pf1bit);
  std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
  const size_t bytes = (w + 7) / 8;
  for (uint32_t y = 0; y < h; ++y) {
    TIFFReadScanline(tif, line.data(), y);
    uint8_t* dst = out.ScanLine(int32_t(y));
    for (size_t i = 0; i < bytes; ++i) dst[i] = photometric == PHOTOMETRIC_MINISWHITE ? uint8_t(~line[i]) : line[i];
  }
  TIFFClose(tif);
  return true;
}

// A photo-like A4 page at 300 dpi: smooth shading, a few shapes, noise.
TBitmap PhotoPage() {
  const int w = 2480, h = 3508;
  TBitmap b(w, h, TPixelFormat::pf24bit);
  std::mt19937 rng(7);
  for (int y = 0; y < h; ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(b.ScanLine(y));
    for (int x = 0; x < w; ++x) {
      const int n = int(rng() % 24) - 12;
      const bool disc = (x - 1200) * (x - 1200) + (y - 1500) * (y - 1500) < 700 * 700;
      int r = x * 255 / w + n, g = y * 255 / h + n, bl = disc ? 200 - (x + y) / 40 + n : (x + y) * 255 / (w + h);
      row[x] = CreateRGB(uint8_t(std::clamp(r, 0, 255)), uint8_t(std::clamp(g, 0, 255)), uint8_t(std::clamp(bl, 0, 255)));
    }
  }
  return b;
}

std::vector<uint8_t> Indices1bit(const TBitmap& b) {
  std::vector<uint8_t> v(size_t(b.Width()) * size_t(b.Height()));
  for (int y = 0; y < b.Height(); ++y) {
    const uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x) v[size_t(y) * size_t(b.Width()) + size_t(x)] = (row[x >> 3] >> (7 - (x & 7))) & 1;
  }
  return v;
}

// ---- giflib in memory ----

struct Buffer {
  std::vector<uint8_t> bytes;
  size_t pos = 0;
};

int PutBytes(GifFileType* gif, const GifByteType* data, int len) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  b->bytes.insert(b->bytes.end(), data, data + len);
  return len;
}

int GetBytes(GifFileType* gif, GifByteType* data, int len) {
  auto* b = static_cast<Buffer*>(gif->UserData);
  const size_t n = std::min(size_t(len), b->bytes.size() - b->pos);
  std::memcpy(data, b->bytes.data() + b->pos, n);
  b->pos += n;
  return int(n);
}

std::vector<uint8_t> GiflibEncode(const std::vector<uint8_t>& idx, int w, int h, const std::vector<TRGB>& table) {
  Buffer buf;
  buf.bytes.reserve(idx.size() / 4);
  int err = 0;
  GifFileType* gif = EGifOpen(&buf, PutBytes, &err);
  std::vector<GifColorType> colours;
  for (const TRGB& c : table) colours.push_back(GifColorType{c.r, c.g, c.b});
  ColorMapObject* map = GifMakeMapObject(int(colours.size()), colours.data());
  EGifPutScreenDesc(gif, w, h, 8, 0, map);
  EGifPutImageDesc(gif, 0, 0, w, h, false, nullptr);
  for (int y = 0; y < h; ++y)
    EGifPutLine(gif, const_cast<GifPixelType*>(idx.data() + size_t(y) * size_t(w)), w);
  EGifCloseFile(gif, &err);
  GifFreeMapObject(map);
  return buf.bytes;
}

size_t GiflibDecode(const std::vector<uint8_t>& bytes) {
  Buffer buf{bytes, 0};
  int err = 0;
  GifFileType* gif = DGifOpen(&buf, GetBytes, &err);
  DGifSlurp(gif);
  const size_t n = gif->ImageCount ? size_t(gif->SavedImages[0].ImageDesc.Width) : 0;
  DGifCloseFile(gif, &err);
  return n;
}

// ---- libjpeg driven directly ----

std::vector<uint8_t> JpegEncodeDirect(const TBitmap& b, int quality) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = JDIMENSION(b.Width());
  c.image_height = JDIMENSION(b.Height());
  c.input_components = 3;
  c.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(b.ScanLine(int32_t(c.next_scanline)));
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> v(out, out + size);
  free(out);
  return v;
}

void JpegDecodeDirect(const std::vector<uint8_t>& bytes, std::vector<uint8_t>& pixels) {
  jpeg_decompress_struct d;
  jpeg_error_mgr err;
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  d.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  const size_t stride = size_t(d.output_width) * 3;
  pixels.resize(stride * d.output_height);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels.data() + stride * d.output_scanline;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
}

TIOParamsVals Params(int bitsPerSample) {
  TIOParamsVals p;
  p.GIF_LZWDecompress = GIFLZWDecompress;
  p.GIF_LZWCompress = GIFLZWCompress;
  p.BitsPerSample = bitsPerSample;
  return p;
}

}  // namespace

int main() {
  const std::string pagesDir = std::string(PAGORIN_FIXTURES_DIR) + "/pages/";
  TBitmap page;
  if (!LoadPage(pagesDir + "8087_054.3B.tif", page)) {
    std::printf("fixture page %s not found\n", (pagesDir + "8087_054.3B.tif").c_str());
    return 1;
  }
  TProgressRec prog;
  const bench::TOptions fast{11, 1, 1};
  const bench::TOptions slow{5, 1, 1};
  const bench::TOptions jpeg{21, 2, 1};

  // 2-colour page GIF.
  const std::vector<uint8_t> pageIdx = Indices1bit(page);
  const std::vector<TRGB> bw = {CreateRGB(0, 0, 0), CreateRGB(255, 255, 255)};
  const std::vector<uint8_t> pageGif = GiflibEncode(pageIdx, page.Width(), page.Height(), bw);
  // Both decoders on the same file written by giflib.
  auto decodeRow = [&](const std::string& name, const std::vector<uint8_t>& gif) {
    TBitmap out;
    TIOParamsVals p = Params(8);
    bench::Row(name,
               bench::Alternate([&] {
                 TMemoryStream s(gif);
                 ReadGifStream(s, out, p, prog);
               }, [&] { GiflibDecode(gif); }, fast),
               1.0);
  };
  decodeRow("decode page GIF, 2560x3300 (ours packs to 1 bit, giflib bytes)", pageGif);
  // 256-colour photo-like A4 GIF.
  const TBitmap photo = PhotoPage();
  std::vector<TRGB> table(256);
  std::vector<uint8_t> photoIdx(size_t(photo.Width()) * size_t(photo.Height()));
  {
    TBitmap copy = photo;
    TIOParamsVals p = Params(8);
    TMemoryStream s;
    WriteGifStream(s, copy, p, prog);
    s.Seek(0);
    TBitmap back;
    ReadGifStream(s, back, p, prog);
    std::copy(p.ColorMap.begin(), p.ColorMap.end(), table.begin());
    // Indices of the quantized page, for both encoders.
    s.Seek(13 + 768 + 8 + 10);
    GIFLZWDecompress(s, photo.Width(), photo.Height(), false, photoIdx.data());
  }
  const std::vector<uint8_t> photoGif = GiflibEncode(photoIdx, photo.Width(), photo.Height(), table);
  decodeRow("decode photo GIF, 256 colours, 2480x3508 (ours expands to 24 bits)", photoGif);

  // The LZW coder against giflib's on the same indices: time, then the
  // size of the whole file (ours: the coder's bytes plus the same 13-byte
  // header, 2- or 256-entry table, 10-byte descriptor and trailer).
  const auto coderRows = [&](const std::string& what, const std::vector<uint8_t>& idx, int w, int h,
                             const std::vector<TRGB>& colours, int depth) {
    size_t ours = 0;
    const size_t frame = 13 + 3 * colours.size() + 10 + 1;
    const std::vector<uint8_t> theirs = GiflibEncode(idx, w, h, colours);
    bench::Row("encode " + what + " GIF, LZW coder vs EGifPutLine",
               bench::Alternate([&] {
                 TMemoryStream s;
                 GIFLZWCompress(s, w, h, false, idx.data(), depth);
                 ours = size_t(s.Size()) + frame;
               }, [&] { GiflibEncode(idx, w, h, colours); }, fast),
               1.0);
    bench::Row("size of " + what + " GIF, LZW [bytes]", double(ours), double(theirs.size()), 1.02);
    size_t rle = 0;
    bench::Row("encode " + what + " GIF, run-length coder vs EGifPutLine",
               bench::Alternate([&] {
                 TMemoryStream s;
                 GIFNONLZWCompress(s, w, h, false, idx.data(), depth);
                 rle = size_t(s.Size()) + frame;
               }, [&] { GiflibEncode(idx, w, h, colours); }, fast),
               0);
    bench::Row("size of " + what + " GIF, run-length coder [bytes]", double(rle), double(theirs.size()), 0);
  };
  coderRows("page 8087", pageIdx, page.Width(), page.Height(), bw, 1);
  {
    TBitmap other;
    if (LoadPage(pagesDir + "8071_093.3B.tif", other))
      coderRows("page 8071", Indices1bit(other), other.Width(), other.Height(), bw, 1);
  }
  coderRows("photo", photoIdx, photo.Width(), photo.Height(), table, 8);
  {
    // The whole writer, from the 1-bit bitmap; giflib starts from indices.
    TIOParamsVals p = Params(1);
    bench::Row("write page GIF from the 1-bit bitmap (ours unpacks the bits)",
               bench::Alternate([&] {
                 TMemoryStream s;
                 WriteGifStream(s, page, p, prog);
               }, [&] { GiflibEncode(pageIdx, page.Width(), page.Height(), bw); }, fast),
               1.0);
  }
  {
    // Our writer quantizes too (NeuQuant); giflib's own median cut is the
    // peer for that whole path. Reported, not a goal: the quantizer is
    // NeuQuant by design.
    TBitmap copy = photo;
    TIOParamsVals p = Params(8);
    std::vector<uint8_t> r(photoIdx.size()), g(photoIdx.size()), b(photoIdx.size());
    for (int y = 0; y < photo.Height(); ++y)
      for (int x = 0; x < photo.Width(); ++x) {
        const TRGB c = photo.GetRGB(x, y);
        const size_t i = size_t(y) * size_t(photo.Width()) + size_t(x);
        r[i] = c.r;
        g[i] = c.g;
        b[i] = c.b;
      }
    bench::Row("write photo GIF from 24 bits (NeuQuant vs giflib's median cut)",
               bench::Alternate([&] {
                 TMemoryStream s;
                 WriteGifStream(s, copy, p, prog);
               }, [&] {
                 int size = 256;
                 std::vector<GifColorType> map(256);
                 std::vector<GifByteType> out(photoIdx.size());
                 GifQuantizeBuffer(unsigned(photo.Width()), unsigned(photo.Height()), &size, r.data(), g.data(),
                                   b.data(), out.data(), map.data());
                 std::vector<TRGB> t;
                 for (const GifColorType& c : map) t.push_back(CreateRGB(c.Red, c.Green, c.Blue));
                 GiflibEncode(out, photo.Width(), photo.Height(), t);
               }, slow),
               0);
  }
  // JPEG of the A4 photo page, quality 75, baseline.
  {
    TIOParamsVals p;
    p.JPEG_Quality = 75;
    TBitmap copy = photo;
    std::vector<uint8_t> ourJpeg;
    {
      TMemoryStream s;
      WriteJPegStream(s, copy, p, prog);
      ourJpeg = s.Data();
    }
    bench::Row("encode A4 JPEG, quality 75",
               bench::Alternate([&] {
                 TMemoryStream s;
                 WriteJPegStream(s, copy, p, prog);
               }, [&] { JpegEncodeDirect(photo, 75); }, jpeg),
               1.0);
    TBitmap out;
    TMemoryStream jpegStream(ourJpeg);  // the bytes in memory, as the peer has them
    bench::Row("decode A4 JPEG",
               bench::Alternate([&] {
                 jpegStream.Seek(0);
                 ReadJPegStream(jpegStream, out, p, prog);
               }, [&] {
                 std::vector<uint8_t> pixels;  // a fresh image each time, as ours
                 JpegDecodeDirect(ourJpeg, pixels);
               }, jpeg),
               1.0);
  }
  return 0;
}
