// TIFF strip coding against libtiff, ours and libtiff in alternating rounds:
// the fixture pages decoded from G4, G3 1-D, G3 2-D, LZW and PackBits (one
// strip, as both sides write it) and encoded as G4, PackBits and LZW; a
// 24-bit A4 page encoded and decoded as LZW with horizontal differencing.
#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "imageio/Stream.h"
#include "imageio/Tiffilt.h"
#include "imageio/Tiflzw.h"
#include "BenchCommon.h"

namespace {

// libtiff over a vector in memory, so neither side touches the disk.
struct TMem {
  std::vector<uint8_t> data;
  toff_t pos = 0;
};
tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TMem*>(h);
  const tmsize_t k = std::max<tmsize_t>(0, std::min<tmsize_t>(n, tmsize_t(m->data.size()) - tmsize_t(m->pos)));
  std::memcpy(buf, m->data.data() + m->pos, size_t(k));
  m->pos += toff_t(k);
  return k;
}
tmsize_t MemWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* m = static_cast<TMem*>(h);
  if (m->pos + toff_t(n) > m->data.size()) m->data.resize(size_t(m->pos) + size_t(n));
  std::memcpy(m->data.data() + m->pos, buf, size_t(n));
  m->pos += toff_t(n);
  return n;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
  auto* m = static_cast<TMem*>(h);
  m->pos = whence == SEEK_SET ? off : whence == SEEK_CUR ? m->pos + off : m->data.size() + off;
  return m->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<TMem*>(h)->data.size(); }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}
TIFF* Open(TMem& m, const char* mode) {
  return TIFFClientOpen("mem", mode, &m, MemRead, MemWrite, MemSeek, MemClose, MemSize, MemMap, MemUnmap);
}

struct TPage {
  uint32_t w = 0, h = 0;
  uint16_t samples = 1;      // 1: 1-bit min-is-white rows; 3: 8-bit RGB rows
  std::vector<uint8_t> raw;
};

TPage LoadPage(const std::string& file) {
  TPage p;
  TIFF* t = TIFFOpen(file.c_str(), "r");
  if (!t) return p;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &p.w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &p.h);
  const size_t bpr = (p.w + 7) / 8;
  p.raw.resize(bpr * p.h);
  for (uint32_t y = 0; y < p.h; ++y) TIFFReadScanline(t, p.raw.data() + y * bpr, y);
  TIFFClose(t);
  return p;
}

// The page as libtiff writes it with one compression, in one strip; 24-bit
// LZW with horizontal differencing.
std::vector<uint8_t> Encode(const TPage& p, uint16_t compression, uint32_t g3) {
  TMem m;
  TIFF* t = Open(m, "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, p.w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, p.h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, p.samples == 1 ? 1 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, p.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, p.samples == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_RGB);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, g3);
  if (compression == COMPRESSION_LZW && p.samples == 3) TIFFSetField(t, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, p.h);
  TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(p.raw.data()), tmsize_t(p.raw.size()));
  TIFFClose(t);
  return m.data;
}

// A photo-like A4 page at 300 dpi in RGB: smooth shading, a disc, noise.
TPage PhotoPage() {
  TPage p;
  p.w = 2480;
  p.h = 3508;
  p.samples = 3;
  p.raw.resize(size_t(p.w) * p.h * 3);
  std::mt19937 rng(7);
  for (uint32_t y = 0; y < p.h; ++y)
    for (uint32_t x = 0; x < p.w; ++x) {
      const int n = int(rng() % 8) - 4;
      const int dx = int(x) - 1200, dy = int(y) - 1500;
      const bool disc = dx * dx + dy * dy < 700 * 700;
      const int v[3] = {int(x * 255 / p.w) + n, int(y * 255 / p.h) + n,
                        disc ? 200 - int(x + y) / 40 + n : int((x + y) * 255 / (p.w + p.h))};
      for (int c = 0; c < 3; ++c) p.raw[(size_t(y) * p.w + x) * 3 + size_t(c)] = uint8_t(std::clamp(v[c], 0, 255));
    }
  return p;
}

// Our reader over a file in memory, into the bitmap of the previous call.
void OurDecode(TMemoryStream& m, TBitmap& bmp) {
  m.Seek(0);
  TIOParamsVals p;
  p.TIFF_LZWDecompress = TIFFLZWDecompress;
  TProgressRec progress;
  int32_t n = 0;
  TIFFReadStream(&bmp, m, n, &p, progress);
}

size_t OurEncode(const TBitmap& bmp, TIOTIFFCompression compression) {
  TMemoryStream m;
  TIOParamsVals p;
  const bool oneBit = bmp.PixelFormat() == TPixelFormat::pf1bit;
  p.BitsPerSample = oneBit ? 1 : 8;
  p.SamplesPerPixel = oneBit ? 1 : 3;
  p.TIFF_Compression = compression;
  TProgressRec progress;
  TIFFWriteStream(m, false, const_cast<TBitmap&>(bmp), p, progress);
  return size_t(m.Size());
}

}  // namespace

int main() {
  TIFFSetWarningHandler(nullptr);
  const std::filesystem::path dir = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages";
  const bench::TOptions fast{15, 1, 3};
  const bench::TOptions slow{7, 1, 1};
  for (const char* name : {"8087_054.3B.tif", "8071_093.3B.tif"}) {
    const TPage page = LoadPage((dir / name).string());
    if (page.raw.empty()) {
      std::printf("%s: fixture missing\n", name);
      continue;
    }
    const std::string tag = std::string(name).substr(0, 4);
    std::printf("%s (%u x %u)\n", name, page.w, page.h);
    const struct {
      const char* label;
      uint16_t compression;
      uint32_t g3;
    } kinds[] = {{"G4", COMPRESSION_CCITTFAX4, 0},
                 {"G3 1-D", COMPRESSION_CCITTFAX3, 0},
                 {"G3 2-D", COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
                 {"LZW", COMPRESSION_LZW, 0},
                 {"PackBits", COMPRESSION_PACKBITS, 0}};
    for (const auto& k : kinds) {
      TMem file;
      file.data = Encode(page, k.compression, k.g3);
      std::vector<uint8_t> out(page.raw.size());
      TIFF* t = Open(file, "r");
      // Both sides decode into memory they already have: libtiff into its
      // buffer, we into the bitmap of the previous run.
      TMemoryStream m(file.data);
      TBitmap bmp;
      bench::Row(std::string("decode ") + k.label + ", page " + tag,
                 bench::Alternate([&] { OurDecode(m, bmp); },
                                  [&] { TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size())); }, fast),
                 1.0);
      TIFFClose(t);
    }
    // Encoding: the same page from our bitmap and from libtiff's rows.
    TBitmap bmp;
    {
      TMemoryStream m(Encode(page, COMPRESSION_CCITTFAX4, 0));
      OurDecode(m, bmp);
    }
    const struct {
      const char* label;
      uint16_t compression;
      TIOTIFFCompression ours;
    } encodings[] = {{"G4", COMPRESSION_CCITTFAX4, ioTIFF_G4FAX},
                     {"PackBits", COMPRESSION_PACKBITS, ioTIFF_PACKBITS},
                     {"LZW", COMPRESSION_LZW, ioTIFF_LZW}};
    for (const auto& k : encodings) {
      size_t ours = 0, theirs = 0;
      bench::Row(std::string("encode ") + k.label + ", page " + tag,
                 bench::Alternate([&] { ours = OurEncode(bmp, k.ours); },
                                  [&] { theirs = Encode(page, k.compression, 0).size(); }, fast),
                 1.0);
      if (k.ours == ioTIFF_LZW)
        bench::Row(std::string("size of LZW file, page ") + tag + " [bytes]", double(ours), double(theirs), 0);
    }
  }

  // The 24-bit A4 page: LZW with horizontal differencing both ways.
  const TPage photo = PhotoPage();
  TBitmap rgb(int32_t(photo.w), int32_t(photo.h), TPixelFormat::pf24bit);
  for (uint32_t y = 0; y < photo.h; ++y)
    for (uint32_t x = 0; x < photo.w; ++x) {
      const uint8_t* px = &photo.raw[(size_t(y) * photo.w + x) * 3];
      rgb.SetRGB(int32_t(x), int32_t(y), CreateRGB(px[0], px[1], px[2]));
    }
  size_t ours = 0, theirs = 0;
  bench::Row("encode LZW + predictor, 24-bit A4 (ours swaps BGR to RGB)",
             bench::Alternate([&] { ours = OurEncode(rgb, ioTIFF_LZW); },
                              [&] { theirs = Encode(photo, COMPRESSION_LZW, 0).size(); }, slow),
             1.0);
  bench::Row("size of LZW + predictor file, 24-bit A4 [bytes]", double(ours), double(theirs), 0);
  {
    TMem file;
    file.data = Encode(photo, COMPRESSION_LZW, 0);
    std::vector<uint8_t> out(photo.raw.size());
    TIFF* t = Open(file, "r");
    TMemoryStream m(file.data);
    TBitmap back;
    bench::Row("decode LZW + predictor, 24-bit A4 (ours swaps RGB to BGR)",
               bench::Alternate([&] { OurDecode(m, back); },
                                [&] { TIFFReadEncodedStrip(t, 0, out.data(), tmsize_t(out.size())); }, slow),
               1.0);
    TIFFClose(t);
  }
  return 0;
}
