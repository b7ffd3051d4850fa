// Pixel-for-pixel agreement with libtiff: its files decoded here, and our
// files decoded there.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "test_tiff_support.h"

using namespace tifftest;

namespace {

// What the reader makes of libtiff's decoded samples (the conversions of the
// TIFF codec; 4-bit grey levels are multiplied by 16).
TRGB Expected(const TLibtiffImage& im, const std::vector<uint8_t>& raw, uint32_t x, uint32_t y) {
  const size_t w = im.width;
  const auto grey = [&](int g) {
    if (im.photometric == PHOTOMETRIC_MINISWHITE) g = 255 - g;
    return CreateRGB(uint8_t(g), uint8_t(g), uint8_t(g));
  };
  const auto pal = [&](size_t i) {
    const size_t n = im.colormap.size() / 3;
    return CreateRGB(uint8_t(im.colormap[i] >> 8), uint8_t(im.colormap[n + i] >> 8),
                     uint8_t(im.colormap[2 * n + i] >> 8));
  };
  if (im.bits == 1) {
    const size_t bpr = (w + 7) / 8;
    const bool bit = raw[y * bpr + x / 8] & (0x80 >> (x % 8));
    bool white = bit;
    if (im.photometric == PHOTOMETRIC_MINISWHITE) white = !bit;
    if (im.photometric == PHOTOMETRIC_PALETTE) white = GreyLevel(pal(bit)) >= GreyLevel(pal(!bit));
    return white ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0);
  }
  if (im.samples >= 3) {
    if (im.planar == 2) {
      const size_t plane = w * im.height, i = y * w + x;
      return CreateRGB(raw[i], raw[plane + i], raw[2 * plane + i]);
    }
    const size_t i = (y * w + x) * im.samples;
    return CreateRGB(raw[i], raw[i + 1], raw[i + 2]);
  }
  if (im.bits == 16) return grey(raw[(y * w + x) * 2 + 1]);  // libtiff hands out host-order (little-endian) samples
  size_t v;
  if (im.bits == 4) {
    const uint8_t b = raw[y * ((w + 1) / 2) + x / 2];
    v = x % 2 ? b & 15 : b >> 4;
  } else {
    v = raw[y * w + x];
  }
  if (im.photometric == PHOTOMETRIC_PALETTE) return pal(v);
  return grey(int(v) * (im.bits == 4 ? 16 : 1));
}

void ExpectAgreement(const std::string& file, const TLibtiffImage& im, const TBitmap& ours, int dir = 0) {
  const std::vector<uint8_t> raw = LibtiffDecode(file, dir);
  ASSERT_EQ(ours.Width(), int32_t(im.width));
  ASSERT_EQ(ours.Height(), int32_t(im.height));
  ASSERT_EQ(ours.PixelFormat(), im.bits == 1 ? TPixelFormat::pf1bit : TPixelFormat::pf24bit);
  for (uint32_t y = 0; y < im.height; ++y)
    for (uint32_t x = 0; x < im.width; ++x) {
      const TRGB e = Expected(im, raw, x, y), o = ours.Pixel(int32_t(x), int32_t(y));
      if (!(e == o)) {
        FAIL() << "first difference at (" << x << ", " << y << "): libtiff " << int(e.r) << "," << int(e.g) << ","
               << int(e.b) << " ours " << int(o.r) << "," << int(o.g) << "," << int(o.b);
      }
    }
}

TLibtiffImage Bilevel(uint16_t compression, uint16_t photometric, uint32_t w = 1800, uint32_t h = 61) {
  TLibtiffImage im;
  im.width = w;
  im.height = h;
  im.compression = compression;
  im.photometric = photometric;
  im.raw = BilevelRows(int(w), int(h));
  return im;
}

struct TCase {
  const char* name;
  TLibtiffImage image;
  bool big;
};

std::vector<TCase> Cases() {
  std::vector<TCase> c;
  for (bool big : {false, true}) {
    for (uint16_t ph : {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}) {
      for (uint16_t comp : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW, COMPRESSION_CCITTRLE,
                            COMPRESSION_CCITTFAX4})
        c.push_back({"bilevel", Bilevel(comp, ph), big});
      for (uint16_t fill : {FILLORDER_MSB2LSB, FILLORDER_LSB2MSB})
        for (uint32_t opts : {0u, uint32_t(GROUP3OPT_2DENCODING), uint32_t(GROUP3OPT_2DENCODING | GROUP3OPT_FILLBITS),
                              uint32_t(GROUP3OPT_FILLBITS)}) {
          TLibtiffImage im = Bilevel(COMPRESSION_CCITTFAX3, ph);
          im.fillOrder = fill;
          im.g3Options = opts;
          c.push_back({"g3", im, big});
        }
      // Grey of 4 and 8 bits, every compression that carries bytes.
      for (uint16_t bits : {4, 8})
        for (uint16_t comp : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW}) {
          TLibtiffImage im;
          im.width = 301;
          im.height = 37;
          im.bits = bits;
          im.photometric = ph;
          im.compression = comp;
          im.raw = ByteRows((size_t(im.width) * bits + 7) / 8 * im.height);
          c.push_back({"grey", im, big});
        }
      TLibtiffImage g16;
      g16.width = 203;
      g16.height = 19;
      g16.bits = 16;
      g16.photometric = ph;
      g16.raw = ByteRows(size_t(g16.width) * 2 * g16.height);
      c.push_back({"grey16", g16, big});
    }
    // Grey and RGB with the horizontal predictor.
    for (uint16_t samples : {1, 3}) {
      TLibtiffImage im;
      im.width = 257;
      im.height = 40;
      im.bits = 8;
      im.samples = samples;
      im.photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
      im.compression = COMPRESSION_LZW;
      im.predictor = 2;
      im.raw = ByteRows(size_t(im.width) * samples * im.height);
      c.push_back({"predictor", im, big});
    }
    // RGB with an alpha sample (read as RGB), contiguous with the predictor and planar.
    for (uint16_t planar : {1, 2}) {
      TLibtiffImage im;
      im.width = 77;
      im.height = 21;
      im.bits = 8;
      im.samples = 4;
      im.photometric = PHOTOMETRIC_RGB;
      im.planar = planar;
      im.compression = COMPRESSION_LZW;
      im.predictor = planar == 1 ? 2 : 1;
      im.rowsPerStrip = 5;
      im.raw = ByteRows(size_t(im.width) * 4 * im.height);
      c.push_back({"rgba", im, big});
    }
    // Palettes of 1, 4 and 8 bits.
    for (uint16_t bits : {1, 4, 8}) {
      TLibtiffImage im;
      im.width = 190;
      im.height = 23;
      im.bits = bits;
      im.photometric = PHOTOMETRIC_PALETTE;
      im.compression = COMPRESSION_PACKBITS;
      const size_t n = size_t(1) << bits;
      for (size_t i = 0; i < 3 * n; ++i) im.colormap.push_back(uint16_t((i * 40503u) & 0xFFFF));
      if (bits == 1) im.colormap = {0xFFFF, 0x0000, 0xFFFF, 0x0000, 0xFFFF, 0x0000};  // white, black
      im.raw = ByteRows((size_t(im.width) * bits + 7) / 8 * im.height);
      c.push_back({"palette", im, big});
    }
    // RGB contiguous and planar, several strips.
    for (uint16_t planar : {1, 2})
      for (uint16_t comp : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW}) {
        TLibtiffImage im;
        im.width = 211;
        im.height = 33;
        im.bits = 8;
        im.samples = 3;
        im.photometric = PHOTOMETRIC_RGB;
        im.planar = planar;
        im.compression = comp;
        im.rowsPerStrip = 8;
        im.raw = ByteRows(size_t(im.width) * 3 * im.height);
        c.push_back({"rgb", im, big});
      }
  }
  return c;
}

}  // namespace

TEST(TiffOracle, LibtiffFilesDecodeAsLibtiffDecodesThem) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-oracle");
  int k = 0;
  for (const TCase& c : Cases()) {
    const auto file = dir / ("case" + std::to_string(k++) + ".tif");
    const std::vector<uint8_t> bytes = WriteLibtiff(file, {c.image}, c.big);
    SCOPED_TRACE(std::string(c.name) + " compression " + std::to_string(c.image.compression) + " photometric " +
                 std::to_string(c.image.photometric) + " bits " + std::to_string(c.image.bits) + " fill " +
                 std::to_string(c.image.fillOrder) + " g3 " + std::to_string(c.image.g3Options) +
                 (c.big ? " MM" : " II") + " file " + file.string());
    TBitmap ours;
    ASSERT_NO_THROW(ours = ReadOurs(bytes));
    ExpectAgreement(file.string(), c.image, ours);
  }
}

TEST(TiffOracle, MultiPageFilesGiveEveryPage) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-oracle");
  std::vector<TLibtiffImage> pages = {Bilevel(COMPRESSION_CCITTFAX4, 0, 640, 30),
                                      Bilevel(COMPRESSION_PACKBITS, 1, 333, 20),
                                      Bilevel(COMPRESSION_CCITTFAX3, 0, 100, 9)};
  pages[1].raw = BilevelRows(333, 20, 99);
  const auto file = dir / "pages.tif";
  const std::vector<uint8_t> bytes = WriteLibtiff(file, pages);
  for (int i = 0; i < 3; ++i) {
    int32_t n = 0;
    const TBitmap b = ReadOurs(bytes, i, nullptr, &n);
    EXPECT_EQ(n, 3);
    ExpectAgreement(file.string(), pages[size_t(i)], b, i);
  }
  // An index past the last page decodes nothing and still counts the pages.
  TMemoryStream m(bytes);
  TBitmap untouched(5, 5, TPixelFormat::pf24bit);
  TIOParamsVals p;
  p.TIFF_ImageIndex = 5;
  TProgressRec progress;
  int32_t n = 0;
  TIFFReadStream(&untouched, m, n, &p, progress);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(untouched.Width(), 5);
  EXPECT_EQ(p.Width, 0);
}

TEST(TiffOracle, FixturePagesDecodeAsLibtiff) {
  for (const char* name : {"8087_054.3B.tif", "8071_093.3B.tif", "eurotext.tif", "phototest.tif"}) {
    const std::string path = testsupport::FixturePage(name);
    SKIP_WITHOUT_FIXTURE(path);
    SCOPED_TRACE(name);
    TLibtiffImage info;
    LibtiffDecode(path, 0, &info);
    TIOParamsVals p;
    const TBitmap ours = ReadOurs(ReadWholeFile(path), 0, &p);
    ExpectAgreement(path, info, ours);
  }
}

// ---- our files read by libtiff ----

namespace {

TBitmap TestBitmap1(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  const std::vector<uint8_t> rows = BilevelRows(w, h, 11);
  const size_t bpr = (size_t(w) + 7) / 8;
  for (int y = 0; y < h; ++y) std::memcpy(b.ScanLine(y), &rows[size_t(y) * bpr], bpr);
  return b;
}

TBitmap TestBitmap24(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  const std::vector<uint8_t> bytes = ByteRows(size_t(w) * h * 3, 5);
  for (int y = 0; y < h; ++y) std::memcpy(b.ScanLine(y), &bytes[size_t(y) * w * 3], size_t(w) * 3);
  return b;
}

// libtiff opens the file without a word and decodes our pixels.
void ExpectLibtiffReadsOurs(const std::string& file, int dir, const TBitmap& src, uint16_t compression) {
  Warnings() = 0;
  TLibtiffImage info;
  const std::vector<uint8_t> raw = LibtiffDecode(file, dir, &info);
  EXPECT_EQ(Warnings(), 0) << LastWarning();
  EXPECT_EQ(info.compression, compression);
  ASSERT_EQ(info.width, uint32_t(src.Width()));
  ASSERT_EQ(info.height, uint32_t(src.Height()));
  const bool oneBit = src.PixelFormat() == TPixelFormat::pf1bit;
  ASSERT_EQ(info.photometric, oneBit ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
  ASSERT_EQ(raw.size(), oneBit ? (size_t(src.Width()) + 7) / 8 * src.Height() : size_t(src.Width()) * 3 * src.Height());
  for (int y = 0; y < src.Height(); ++y)
    for (int x = 0; x < src.Width(); ++x) {
      TRGB e;
      if (oneBit) {
        const bool bit = raw[size_t(y) * ((size_t(src.Width()) + 7) / 8) + size_t(x) / 8] & (0x80 >> (x % 8));
        e = bit ? CreateRGB(255, 255, 255) : CreateRGB(0, 0, 0);
      } else {
        const size_t i = (size_t(y) * src.Width() + x) * 3;
        e = CreateRGB(raw[i], raw[i + 1], raw[i + 2]);
      }
      if (!(e == src.Pixel(x, y))) FAIL() << "first difference at (" << x << ", " << y << ")";
    }
}

int32_t WriteOurs(TStream& s, bool insert, TBitmap& b, TIOParamsVals p) {
  TProgressRec progress;
  return TIFFWriteStream(s, insert, b, p, progress);
}

TIOParamsVals WriteParams(TIOTIFFCompression c, bool oneBit) {
  TIOParamsVals p;
  p.TIFF_Compression = c;
  p.BitsPerSample = oneBit ? 1 : 8;
  p.SamplesPerPixel = oneBit ? 1 : 3;
  p.DpiX = 300;
  p.DpiY = 200;
  return p;
}

}  // namespace

TEST(TiffOracle, OurFilesOpenInLibtiffWithOurPixels) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-ours");
  struct {
    TIOTIFFCompression ours;
    bool oneBit;
    uint16_t tag;
  } const cases[] = {
      {ioTIFF_UNCOMPRESSED, true, COMPRESSION_NONE}, {ioTIFF_PACKBITS, true, COMPRESSION_PACKBITS},
      {ioTIFF_CCITT1D, true, COMPRESSION_CCITTRLE},  {ioTIFF_G3FAX1D, true, COMPRESSION_CCITTFAX3},
      {ioTIFF_G3FAX2D, true, COMPRESSION_CCITTFAX3}, {ioTIFF_G4FAX, true, COMPRESSION_CCITTFAX4},
      {ioTIFF_UNCOMPRESSED, false, COMPRESSION_NONE}, {ioTIFF_PACKBITS, false, COMPRESSION_PACKBITS},
      // No LZW coder: written as PackBits; CCITT asked for a colour image: uncompressed.
      {ioTIFF_LZW, true, COMPRESSION_PACKBITS},      {ioTIFF_G4FAX, false, COMPRESSION_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("compression " + std::to_string(c.ours) + (c.oneBit ? " 1-bit" : " 24-bit"));
    TBitmap b = c.oneBit ? TestBitmap1(2000, 40) : TestBitmap24(123, 17);
    const auto file = (dir / ("ours" + std::to_string(c.ours) + (c.oneBit ? "a" : "b") + ".tif")).string();
    TIOParamsVals p = WriteParams(c.ours, c.oneBit);
    p.TIFF_DocumentName = "page";
    p.TIFF_ImageDescription = "ab";  // fits in the entry
    p.TIFF_PageName = "first page";
    p.TIFF_PageNumber = 1;
    p.TIFF_PageCount = 3;
    {
      TFileStream f(file, TFileMode::fmCreate);
      EXPECT_EQ(WriteOurs(f, false, b, p), 1);
    }
    ExpectLibtiffReadsOurs(file, 0, b, c.tag);
    // And back here, with the parameters.
    TIOParamsVals back;
    const TBitmap again = ReadOurs(ReadWholeFile(file), 0, &back);
    EXPECT_EQ(again.Bits() == nullptr, false);
    EXPECT_EQ(back.TIFF_DocumentName, "page");
    EXPECT_EQ(back.TIFF_ImageDescription, "ab");
    EXPECT_EQ(back.TIFF_PageName, "first page");
    EXPECT_EQ(back.TIFF_PageNumber, 1);
    EXPECT_EQ(back.TIFF_PageCount, 3);
    EXPECT_EQ(back.DpiX, 300);
    EXPECT_EQ(back.DpiY, 200);
    for (int y = 0; y < b.Height(); ++y)
      for (int x = 0; x < b.Width(); ++x)
        if (!(again.Pixel(x, y) == b.Pixel(x, y))) FAIL() << "round trip differs at " << x << "," << y;
  }
}

TEST(TiffOracle, InsertedAndDeletedPagesOpenInLibtiff) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-pages");
  const auto file = (dir / "book.tif").string();
  TBitmap a = TestBitmap1(300, 20), b = TestBitmap1(500, 11), c = TestBitmap24(40, 30), d = TestBitmap1(70, 64);
  // (Not 64 wide: libtiff's own modified Huffman decoder overflows on a row of
  // alternating pixels whose width is a multiple of 32, even in its own files.)
  {
    TFileStream f(file, TFileMode::fmCreate);
    WriteOurs(f, false, a, WriteParams(ioTIFF_G4FAX, true));
  }
  const auto insert = [&](TBitmap& bmp, int32_t index, TIOTIFFCompression comp, bool oneBit) {
    TFileStream f(file, TFileMode::fmOpenReadWrite);
    TIOParamsVals p = WriteParams(comp, oneBit);
    p.TIFF_ImageIndex = index;
    return WriteOurs(f, true, bmp, p);
  };
  EXPECT_EQ(insert(b, 0, ioTIFF_G3FAX2D, true), 2);      // b a
  EXPECT_EQ(insert(c, 99, ioTIFF_PACKBITS, false), 3);   // b a c
  EXPECT_EQ(insert(d, 1, ioTIFF_CCITT1D, true), 4);      // b d a c
  const TBitmap* order[] = {&b, &d, &a, &c};
  const uint16_t tags[] = {COMPRESSION_CCITTFAX3, COMPRESSION_CCITTRLE, COMPRESSION_CCITTFAX4, COMPRESSION_PACKBITS};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ExpectLibtiffReadsOurs(file, i, *order[i], tags[i]);
  }
  {
    TFileStream f(file, TFileMode::fmOpenReadWrite);
    EXPECT_EQ(_DeleteTIFFImStream(f, 1), 4);  // b a c
  }
  {
    TFileStream f(file, TFileMode::fmOpenRead);
    EXPECT_EQ(_EnumTIFFImStream(f), 3);
  }
  ExpectLibtiffReadsOurs(file, 0, b, COMPRESSION_CCITTFAX3);
  ExpectLibtiffReadsOurs(file, 1, a, COMPRESSION_CCITTFAX4);
  ExpectLibtiffReadsOurs(file, 2, c, COMPRESSION_PACKBITS);
}

TEST(TiffOracle, DeletingFromALibtiffFileKeepsItsByteOrderAndStrips) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-pages");
  std::vector<TLibtiffImage> pages = {Bilevel(COMPRESSION_CCITTFAX4, 0, 640, 300), Bilevel(COMPRESSION_LZW, 1, 99, 80)};
  pages[0].rowsPerStrip = 16;  // many strips: offsets in an array
  pages[1].raw = BilevelRows(99, 80, 5);
  const auto file = dir / "mm.tif";
  WriteLibtiff(file, pages, true);
  {
    TFileStream f(file.string(), TFileMode::fmOpenReadWrite);
    EXPECT_EQ(_DeleteTIFFImStream(f, 1), 2);
  }
  const std::vector<uint8_t> bytes = ReadWholeFile(file.string());
  EXPECT_EQ(bytes[0], 'M');
  Warnings() = 0;
  int32_t n = 0;
  const TBitmap ours = ReadOurs(bytes, 0, nullptr, &n);
  EXPECT_EQ(n, 1);
  ExpectAgreement(file.string(), pages[0], ours);
  EXPECT_EQ(Warnings(), 0) << LastWarning();
}
