// The TIFF file layer: what the reader makes of odd and broken files, the
// layout the writer produces, the file entry points and pagorin-cli.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>

#include "TestSupport.h"
#include "imageio/Imageboxio.h"
#include "imageio/TiffiltDir.h"
#include "test_tiff_support.h"

using namespace tifftest;

namespace {

// Builds little-endian TIFFs entry by entry, for files no writer makes.
struct TBuilder {
  struct TValue {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> bytes;  // the values; up to four bytes stay in the entry
    bool rawField = false;       // `bytes` is the 4-byte field as it stands
  };
  std::vector<TValue> values;
  std::vector<std::vector<uint8_t>> strips;

  static std::vector<uint8_t> Le(uint32_t v, int n) {
    std::vector<uint8_t> b;
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return b;
  }
  TBuilder& Short(uint16_t tag, uint16_t v) { return Add({tag, 3, 1, Le(v, 2)}); }
  TBuilder& Long(uint16_t tag, uint32_t v) { return Add({tag, 4, 1, Le(v, 4)}); }
  TBuilder& Field(uint16_t tag, uint16_t type, uint32_t count, uint32_t field) {
    return Add({tag, type, count, Le(field, 4), true});
  }
  TBuilder& Add(TValue v) {
    values.push_back(std::move(v));
    return *this;
  }
  // A bilevel image of `w` x `h` with the given strips; `stripTags` adds
  // StripOffsets and StripByteCounts for them.
  static TBuilder Bilevel(uint32_t w, uint32_t h, uint16_t compression, std::vector<std::vector<uint8_t>> strips) {
    TBuilder b;
    b.Long(256, w).Long(257, h).Short(258, 1).Short(259, compression).Short(262, 0).Short(277, 1).Long(278, h);
    b.strips = std::move(strips);
    return b;
  }
  std::vector<uint8_t> Bytes(uint32_t next = 0, bool withStripTags = true) const {
    std::vector<uint8_t> f = {'I', 'I', 42, 0, 0, 0, 0, 0};
    std::vector<uint32_t> offsets, counts;
    for (const auto& s : strips) {
      offsets.push_back(uint32_t(f.size()));
      counts.push_back(uint32_t(s.size()));
      f.insert(f.end(), s.begin(), s.end());
    }
    std::vector<TValue> all = values;
    if (withStripTags && !strips.empty()) {
      const auto arr = [](const std::vector<uint32_t>& v) {
        std::vector<uint8_t> b;
        for (uint32_t x : v) {
          const auto le = Le(x, 4);
          b.insert(b.end(), le.begin(), le.end());
        }
        return b;
      };
      all.push_back({273, 4, uint32_t(offsets.size()), arr(offsets)});
      all.push_back({279, 4, uint32_t(counts.size()), arr(counts)});
    }
    std::sort(all.begin(), all.end(), [](const TValue& a, const TValue& b) { return a.tag < b.tag; });
    std::vector<std::array<uint8_t, 4>> fields;
    for (const auto& v : all) {
      std::array<uint8_t, 4> field{};
      if (v.rawField || v.bytes.size() <= 4) {
        std::copy(v.bytes.begin(), v.bytes.begin() + std::ptrdiff_t(std::min<size_t>(4, v.bytes.size())), field.begin());
      } else {
        const auto at = Le(uint32_t(f.size()), 4);
        std::copy(at.begin(), at.end(), field.begin());
        f.insert(f.end(), v.bytes.begin(), v.bytes.end());
      }
      fields.push_back(field);
    }
    if (f.size() & 1) f.push_back(0);
    const auto ifd = Le(uint32_t(f.size()), 4);
    std::copy(ifd.begin(), ifd.end(), f.begin() + 4);
    const auto n = Le(uint32_t(all.size()), 2);
    f.insert(f.end(), n.begin(), n.end());
    for (size_t i = 0; i < all.size(); ++i) {
      for (const auto& part : {Le(all[i].tag, 2), Le(all[i].type, 2), Le(all[i].count, 4)})
        f.insert(f.end(), part.begin(), part.end());
      f.insert(f.end(), fields[i].begin(), fields[i].end());
    }
    const auto nx = Le(next, 4);
    f.insert(f.end(), nx.begin(), nx.end());
    return f;
  }
};

std::string LoadMessage(const std::vector<uint8_t>& bytes, TBitmap* out = nullptr) {
  const auto dir = testsupport::TempDir("tiff-file");
  const std::string name = (dir / "in.tif").string();
  {
    TFileStream f(name, TFileMode::fmCreate);
    f.Write(bytes.data(), bytes.size());
  }
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().TIFF_LZWDecompress = TIFFLZWDecompress;
  try {
    io.LoadFromFileTIFF(name);
  } catch (const EInvalidGraphic& e) {
    return e.what();
  }
  if (out) *out = *host.GetFBitmap();
  return "";
}

// One row of 16 pixels, white 3 / black 13, in modified Huffman: 1000 + 00000111 + pad.
const std::vector<uint8_t> kMhRow = {0x80, 0x70};

}  // namespace

TEST(TiffFile, BrokenAndUnsupportedFilesGiveAClearMessage) {
  const auto bilevel = [](std::vector<std::vector<uint8_t>> strips) {
    return TBuilder::Bilevel(16, 2, 1, std::move(strips));
  };
  std::vector<uint8_t> loop = bilevel({{0, 0, 0, 0}}).Bytes();
  const uint32_t ifd = loop[4] | (loop[5] << 8);
  struct {
    const char* name;
    std::vector<uint8_t> bytes;
    std::string message;  // "" when the file loads
  } cases[] = {
      {"no byte-order mark", {'X', 'X', 42, 0, 8, 0, 0, 0, 0, 0}, "unrecognized TIFF"},
      {"shorter than a header", {'I', 'I', 42}, "unrecognized TIFF"},
      {"first IFD past the end", {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, "Invalid TIFF stream : unrecognized TIFF"},
      {"IFD linked to itself", bilevel({{0, 0, 0, 0}}).Bytes(ifd), ""},
      {"unequal bits per sample",
       TBuilder::Bilevel(4, 1, 1, {{0, 0, 0, 0, 0, 0}}).Add({258, 3, 3, {8, 0, 8, 0, 4, 0}}).Bytes(),
       "Invalid TIFF stream : unrecognized TIFF"},
      {"strip count beyond the file", bilevel({}).Field(273, 4, 0x40000000, 8).Bytes(),
       "Invalid TIFF stream : unrecognized TIFF"},
      {"JPEG compression", TBuilder::Bilevel(16, 2, 7, {{1, 2}}).Bytes(), "TIFF JPEG compression not supported : unrecognized TIFF"},
      {"tiled", TBuilder::Bilevel(16, 2, 1, {}).Long(322, 16).Long(323, 16).Long(324, 8).Long(325, 4).Bytes(),
       "TIFF tiled image not supported : unrecognized TIFF"},
      {"CMYK", TBuilder::Bilevel(16, 2, 1, {{0, 0}}).Short(262, 5).Bytes(),
       "TIFF image of photometric 5 with 1 samples of 1 bits not supported : unrecognized TIFF"},
      {"2-bit grey", TBuilder::Bilevel(16, 2, 1, {{0, 0}}).Short(258, 2).Bytes(),
       "TIFF image of photometric 0 with 1 samples of 2 bits not supported : unrecognized TIFF"},
      {"palette without colour map", TBuilder::Bilevel(16, 2, 1, {{0, 0}}).Short(258, 8).Short(262, 3).Bytes(),
       "TIFF palette image without its colour map : unrecognized TIFF"},
      {"zero width", TBuilder::Bilevel(0, 2, 1, {{0}}).Bytes(), "Invalid TIFF image size : unrecognized TIFF"},
      {"no strips", TBuilder::Bilevel(16, 2, 1, {}).Bytes(), "TIFF image without strips : unrecognized TIFF"},
      {"absurd size", TBuilder::Bilevel(0x7FFFFFFF, 0x7FFFFFFF, 4, {{0}}).Bytes(), "*"},
      {"strip offset past the end", bilevel({{0, 0}}).Field(273, 4, 1, 0xFFFFFF00).Bytes(), ""},
      {"LZW strip of a Clear code only", TBuilder::Bilevel(16, 2, 5, {{0x80}}).Bytes(), ""},
  };
  // (A repeated tag counts by its last entry: "CMYK" above has 262 twice.)
  for (auto& c : cases) {
    const std::string got = LoadMessage(c.bytes);
    if (c.message == "*") {
      EXPECT_NE(got.find(" : unrecognized TIFF"), std::string::npos) << c.name << ": " << got;
    } else {
      EXPECT_EQ(got, c.message) << c.name;
    }
  }
  // Without an installed decoder the reader says so.
  TMemoryStream m(TBuilder::Bilevel(16, 2, 5, {{0x80}}).Bytes());
  TBitmap bmp;
  TIOParamsVals p;
  TProgressRec progress;
  int32_t n = 0;
  try {
    TIFFReadStream(&bmp, m, n, &p, progress);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "LZW Decompressor not found");
  }
}

TEST(TiffFile, RowsAShortStripDoesNotDeliverAreWhite) {
  struct {
    const char* name;
    uint16_t compression;
    std::vector<uint8_t> strip;
    int goodRows;
  } const cases[] = {
      {"uncompressed", 1, {0x00, 0x00, 0x0F, 0xF0, 0x12}, 2},  // 2 rows and one byte of the third
      {"PackBits", 32773, {1, 0x00, 0x00, 1, 0x0F, 0xF0, uint8_t(-1)}, 2},
      {"modified Huffman", 2, {0x80, 0x70, 0x80, 0x70}, 2},
      {"LZW", 5, {0x80, 0x00, 0x00, 0x10, 0x10}, 1},  // Clear, 0, 0, end: one row
      {"LZW at once ended", 5, {0x80, 0x40, 0x40}, 0},  // Clear, end
  };
  for (const auto& c : cases) {
    TBitmap bmp;
    std::vector<uint8_t> strip = c.strip;
    ASSERT_EQ(LoadMessage(TBuilder::Bilevel(16, 4, c.compression, {strip}).Short(262, 1).Bytes(), &bmp), "") << c.name;
    ASSERT_EQ(bmp.Height(), 4);
    for (int y = c.goodRows; y < 4; ++y)
      for (int x = 0; x < 16; ++x) EXPECT_TRUE(bmp.GetBit(x, y)) << c.name << " " << x << "," << y;
    if (c.goodRows) {
      EXPECT_FALSE(bmp.GetBit(0, 0)) << c.name;
    }
  }
  // A byte count larger than the file: the strip is what there is.
  TBitmap bmp;
  TBuilder b = TBuilder::Bilevel(16, 2, 2, {kMhRow});
  std::vector<uint8_t> bytes = b.Bytes();
  ASSERT_EQ(LoadMessage(b.Field(279, 4, 1, 100000).Bytes(), &bmp), "");
  EXPECT_TRUE(bmp.GetBit(0, 0));   // white 3 (photometric 0: white is zero)
  EXPECT_FALSE(bmp.GetBit(3, 0));  // then black
  EXPECT_TRUE(bmp.GetBit(3, 1));   // the second row was not there
}

TEST(TiffFile, PhotometricDecidesWhatCodedRunsShow) {
  for (int photometric : {0, 1}) {
    TBitmap bmp;
    ASSERT_EQ(LoadMessage(TBuilder::Bilevel(16, 1, 2, {kMhRow}).Short(262, uint16_t(photometric)).Bytes(), &bmp), "");
    EXPECT_EQ(bmp.GetBit(0, 0), photometric == 0);   // a white code run
    EXPECT_EQ(bmp.GetBit(15, 0), photometric == 1);  // a black code run
  }
}

TEST(TiffFile, MissingPhotometricIsReadAsLibtiffReadsIt) {
  // libtiff's RGBA reading takes CCITT data as white-is-zero and other
  // bilevel data as black-is-zero.
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-file");
  for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_CCITTFAX4}) {
    const std::string name = (dir / ("nophoto" + std::to_string(compression) + ".tif")).string();
    TIFF* t = TIFFOpen(name.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
    uint8_t row[2] = {0x0F, 0x00};
    TIFFWriteEncodedStrip(t, 0, row, 2);
    TIFFClose(t);
    t = TIFFOpen(name.c_str(), "r");
    uint32_t rgba[16];
    ASSERT_TRUE(TIFFReadRGBAImageOriented(t, 16, 1, rgba, ORIENTATION_TOPLEFT, 0));
    TIFFClose(t);
    TIOParamsVals p;
    const TBitmap ours = ReadOurs(ReadWholeFile(name), 0, &p);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(ours.GetBit(x, 0), TIFFGetR(rgba[x]) == 255) << compression << " " << x;
  }
}

TEST(TiffFile, WriterLayout) {
  TBitmap b(20, 3, TPixelFormat::pf1bit);
  TIOParamsVals p;
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  p.TIFF_Compression = ioTIFF_G3FAX2D;
  p.TIFF_ImageDescription = "ab";
  p.TIFF_DocumentName = "a longer name";
  p.TIFF_XPos = 2;
  p.DpiX = p.DpiY = 300;
  TMemoryStream m;
  m.Write("xyz", 3);  // a TIFF written after other data keeps absolute offsets
  TProgressRec progress;
  std::vector<int> reports;
  progress.fOnProgress = [&](void*, int per) { reports.push_back(per); };
  EXPECT_EQ(TIFFWriteStream(m, false, b, p, progress), 1);
  EXPECT_EQ(reports, (std::vector<int>{33, 66, 100}));
  const std::vector<uint8_t>& f = m.Data();
  const tiffdir::TTiffData t(f.data(), f.size(), 3);
  const std::vector<uint32_t> chain = t.Chain();
  ASSERT_EQ(chain.size(), 1u);
  EXPECT_EQ(chain[0] % 2, 0u);
  std::vector<uint16_t> tags;
  std::map<uint16_t, tiffdir::TEntry> byTag;
  for (const auto& e : t.Entries(chain[0])) {
    tags.push_back(e.tag);
    byTag[e.tag] = e;
  }
  EXPECT_EQ(tags, (std::vector<uint16_t>{256, 257, 258, 259, 262, 269, 270, 273, 277, 278, 279, 282, 283, 286, 287,
                                         292, 296}));
  // "ab" and its zero fit into the entry itself (TIFF 6.0), the longer name does not.
  EXPECT_EQ(byTag[270].count, 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&f[byTag[270].pos + 8]), 2), "ab");
  EXPECT_EQ(t.Ascii(byTag[269]), "a longer name");
  EXPECT_GT(t.U32(byTag[269].pos + 8), 3u);
  // Out-of-line data in the order the entries are made: name, strip, rationals.
  const uint32_t name = t.U32(byTag[269].pos + 8), strip = t.Int(byTag[273]), xres = t.U32(byTag[282].pos + 8),
                 xpos = t.U32(byTag[286].pos + 8);
  EXPECT_LT(name, strip);
  EXPECT_LT(strip, xres);
  EXPECT_LT(xres, xpos);
  EXPECT_EQ(t.U32(xpos), 20000u);
  EXPECT_EQ(t.U32(xpos + 4), 10000u);
  EXPECT_EQ(t.Int(byTag[292]), 1u);
  EXPECT_EQ(t.Int(byTag[259]), 3u);
  // And the reader gets the values back.
  m.Seek(3);
  TBitmap back;
  TIOParamsVals q;
  int32_t n = 0;
  TIFFReadStream(&back, m, n, &q, progress);
  EXPECT_EQ(q.TIFF_XPos, 2);
  EXPECT_EQ(q.TIFF_Compression, ioTIFF_G3FAX2D);
}

TEST(TiffFile, InsertingAfterALoopingChainEndsTheChain) {
  // The only IFD points at itself; the new page is linked after it and ends the chain.
  std::vector<uint8_t> bytes = TBuilder::Bilevel(16, 1, 2, {kMhRow}).Bytes();
  const uint32_t ifd = bytes[4] | (bytes[5] << 8);
  bytes = TBuilder::Bilevel(16, 1, 2, {kMhRow}).Bytes(ifd);
  TMemoryStream m(bytes);
  TBitmap page(9, 2, TPixelFormat::pf1bit);
  TIOParamsVals p;
  p.BitsPerSample = 1;
  p.SamplesPerPixel = 1;
  p.TIFF_ImageIndex = 5;
  TProgressRec progress;
  EXPECT_EQ(TIFFWriteStream(m, true, page, p, progress), 2);
  int32_t n = 0;
  const TBitmap second = ReadOurs(m.Data(), 1, nullptr, &n);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(second.Width(), 9);
  EXPECT_EQ(ReadOurs(m.Data(), 0).Width(), 16);
}

TEST(TiffFile, InsertNeedsAnIntelFileAndDeleteNeedsATiff) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-file");
  TLibtiffImage im;
  im.width = 8;
  im.height = 1;
  im.raw = {0};
  const auto mm = dir / "mm.tif";
  WriteLibtiff(mm, {im}, true);
  TFileStream f(mm.string(), TFileMode::fmOpenReadWrite);
  TBitmap b(4, 4, TPixelFormat::pf1bit);
  TIOParamsVals p;
  TProgressRec progress;
  try {
    TIFFWriteStream(f, true, b, p, progress);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidGraphic& e) {
    EXPECT_STREQ(e.what(), "Multi image TIFF limited to Intel format");
  }
  TMemoryStream junk(std::vector<uint8_t>{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0});
  EXPECT_THROW(_DeleteTIFFImStream(junk, 0), EInvalidGraphic);
}

TEST(TiffFile, FileEntryPointsInsertDeleteAndCount) {
  const auto dir = testsupport::TempDir("tiff-file");
  const std::string name = (dir / "book.tif").string();
  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  io.Params().TIFF_LZWDecompress = TIFFLZWDecompress;
  io.Params().BitsPerSample = 1;
  io.Params().SamplesPerPixel = 1;
  io.Params().TIFF_Compression = ioTIFF_G4FAX;
  for (int32_t w : {10, 20, 30}) {
    host.GetFBitmap()->SetSize(w, 5, TPixelFormat::pf1bit);
    host.GetFBitmap()->SetBit(1, 1, false);
    if (w == 10) io.SaveToFileTIFF(name);
    else {
      io.Params().TIFF_ImageIndex = 99;
      EXPECT_EQ(io.InsertToFileTIFF(name), w / 10);
    }
  }
  EXPECT_EQ(EnumTIFFIm(name), 3);
  EXPECT_EQ(DeleteTIFFIm(name, 0), 3);
  EXPECT_EQ(EnumTIFFIm(name), 2);
  io.Params().TIFF_ImageIndex = 1;
  io.LoadFromFileTIFF(name);
  EXPECT_EQ(host.GetFBitmap()->Width(), 30);
  EXPECT_FALSE(host.GetFBitmap()->GetBit(1, 1));
  EXPECT_TRUE(host.GetFBitmap()->GetBit(2, 1));
}

// ---- pagorin-cli ----


TEST(TiffCli, PagesAndCompressions) {
  QuietLibtiff();
  const auto dir = testsupport::TempDir("tiff-cli");
  TLibtiffImage a, b;
  a.width = 40;
  a.height = 10;
  a.compression = COMPRESSION_CCITTFAX4;
  a.raw = BilevelRows(40, 10);
  b = a;
  b.width = 24;
  b.raw = BilevelRows(24, 10, 3);
  const auto multi = dir / "multi.tif";
  WriteLibtiff(multi, {a, b});
  testsupport::TCliRun run = testsupport::RunCli("info '" + multi.string() + "' --page 1");
  ASSERT_EQ(run.code, 0);
  EXPECT_NE(run.out.find("\"width\": 24"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\"tiffImages\": 2"), std::string::npos) << run.out;
  // A page the file does not have is an error, not an empty image.
  EXPECT_EQ(testsupport::RunCli("info '" + multi.string() + "' --page 2").code, 1);
  run = testsupport::RunCli("dump '" + multi.string() + "' --page 1");
  ASSERT_EQ(run.code, 0);
  EXPECT_GE(run.out.size(), size_t(24 * 10 * 3));
  const struct {
    const char* name;
    uint16_t tag;
  } names[] = {{"none", COMPRESSION_NONE},   {"packbits", COMPRESSION_PACKBITS}, {"lzw", COMPRESSION_LZW},
               {"mh", COMPRESSION_CCITTRLE}, {"g3", COMPRESSION_CCITTFAX3},      {"g3-2d", COMPRESSION_CCITTFAX3},
               {"g4", COMPRESSION_CCITTFAX4}};
  for (const auto& c : names) {
    const std::string target = (dir / (std::string(c.name) + ".tif")).string();
    ASSERT_EQ(testsupport::RunCli("convert '" + multi.string() + "' '" + target + "' --page 1 --compression " + c.name).code, 0)
        << c.name;
    Warnings() = 0;
    TLibtiffImage info;
    const std::vector<uint8_t> raw = LibtiffDecode(target, 0, &info);
    EXPECT_EQ(Warnings(), 0) << c.name << ": " << LastWarning();
    EXPECT_EQ(info.compression, c.tag) << c.name;
    EXPECT_EQ(info.width, 24u) << c.name;
    // Same pixels as page 1 (written black-is-zero, page 1 is white-is-zero).
    const std::vector<uint8_t> src = LibtiffDecode(multi.string(), 1);
    ASSERT_EQ(raw.size(), src.size());
    for (size_t i = 0; i < raw.size(); ++i) EXPECT_EQ(raw[i], uint8_t(~src[i])) << c.name << " byte " << i;
  }
}
