#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "MagickOracle.h"
#include "TestSupport.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"

namespace {

std::vector<uint8_t> Bytes(const char* s, size_t total) {
  std::vector<uint8_t> v(total, 0);
  std::memcpy(v.data(), s, std::min(total, std::strlen(s)));
  return v;
}

void WriteFile(const std::string& name, const std::vector<uint8_t>& data) {
  std::ofstream(name, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size()));
}

// A small two-tone 24-bit page.
void Paint(TBitmap& bm, int32_t w, int32_t h) {
  bm.SetSize(w, h, TPixelFormat::pf24bit);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bm.SetRGB(x, y, CreateRGB(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)));
}

struct Fixture {
  TPlainImageHost host;
  TImageBoxIO io;
  Fixture() { io.SetAttachedImageBox(&host); }
  TBitmap& bm() { return *host.GetFBitmap(); }
};

}  // namespace

TEST(FindStreamFormat, ProbesInOrderWithSizeThresholds) {
  std::vector<uint8_t> jfif = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1};
  std::vector<uint8_t> exif = {0xFF, 0xD8, 0xFF, 0xE1, 0, 16, 'E', 'x', 'i', 'f', 0, 0, 0, 0};
  std::vector<uint8_t> pcxHeader(200, 0);
  pcxHeader[0] = 0x0A;
  pcxHeader[1] = 5;
  std::vector<uint8_t> pcxBadVersion = pcxHeader;
  pcxBadVersion[1] = 6;
  std::vector<uint8_t> iiWithGif = Bytes("IIGIF", 20);
  const struct {
    const char* what;
    std::vector<uint8_t> data;
    const char* format;
  } cases[] = {
      {"JFIF APP0, 13 bytes", jfif, "JPG"},
      {"JFIF APP0, 12 bytes is too short", std::vector<uint8_t>(jfif.begin(), jfif.begin() + 12), ""},
      {"APP1 without JFIF", exif, ""},
      {"JFIF stream header", Bytes("JFIF", 13), "JPG"},
      {"GIF, 14 bytes", Bytes("GIF89a", 14), "GIF"},
      {"GIF, 13 bytes is too short", Bytes("GIF89a", 13), ""},
      {"PCX2 stream header", Bytes("PCX2", 13), "PCX"},
      {"old PCX header", Bytes("PCX", 5), "PCX"},
      {"BM, 15 bytes", Bytes("BM", 15), "BMP"},
      {"BM, 14 bytes is too short", Bytes("BM", 14), ""},
      {"PCX manufacturer byte", pcxHeader, "PCX"},
      {"PCX version above 5", pcxBadVersion, ""},
      {"TIFF stream header", Bytes("TIFF", 13), "TIF"},
      {"II, 12 bytes", Bytes("II*", 12), "TIF"},
      {"MM, 9 bytes", Bytes("MM", 9), "TIF"},
      {"MM, 8 bytes is too short", Bytes("MM", 8), ""},
      {"II only after the other probes", iiWithGif, "TIF"},
      {"nothing known", Bytes("hello world!!", 13), ""},
  };
  for (const auto& c : cases) {
    TMemoryStream s(c.data);
    s.Seek(0);
    EXPECT_EQ(FindStreamFormat(s), c.format) << c.what;
    EXPECT_EQ(s.Position(), 0) << c.what;
  }
}

TEST(ImageBoxIO, SaveChoosesTheWriterByExtension) {
  const auto dir = testsupport::TempDir("dispatch");
  Fixture f;
  Paint(f.bm(), 9, 4);
  for (const char* name : {"a.jpe", "noext", "b.BMP"}) {
    const std::string path = (dir / name).string();
    f.io.SaveToFile(path);
    EXPECT_EQ(FindFileFormat(path), "BMP") << name;
  }
  f.io.SaveToFile((dir / "c.PcX").string());
  EXPECT_EQ(FindFileFormat((dir / "c.PcX").string()), "PCX");
}

TEST(ImageBoxIO, LoadFromFileByExtension) {
  const auto dir = testsupport::TempDir("dispatch");
  Fixture f;
  Paint(f.bm(), 9, 4);
  f.io.SaveToFileBMP((dir / "page.bmp").string());
  std::filesystem::copy_file(dir / "page.bmp", dir / "page.xyz");
  std::filesystem::copy_file(dir / "page.bmp", dir / "page.png");
  const TBitmap before = f.bm();

  f.bm().SetSize(2, 2, TPixelFormat::pf1bit);
  f.io.LoadFromFile((dir / "page.bmp").string());
  EXPECT_EQ(f.bm().Width(), 9);
  EXPECT_EQ(f.io.Params().FileName, (dir / "page.bmp").string());

  // An unlisted extension loads nothing, raises nothing, clears FileName.
  f.bm().SetSize(2, 2, TPixelFormat::pf1bit);
  f.io.LoadFromFile((dir / "page.xyz").string());
  EXPECT_EQ(f.bm().Width(), 2);
  EXPECT_TRUE(f.io.Params().FileName.empty());

  // PNG is opened only: pixels unchanged, FileName set.
  f.io.LoadFromFile((dir / "page.png").string());
  EXPECT_EQ(f.bm().Width(), 2);
  EXPECT_EQ(f.io.Params().FileName, (dir / "page.png").string());
}

TEST(ImageBoxIO, LoadFrameReportsProgressResolutionAndUpdate) {
  const auto dir = testsupport::TempDir("dispatch");
  Fixture f;
  Paint(f.bm(), 9, 40);
  f.io.Params().DpiX = 150;
  f.io.Params().DpiY = 75;
  f.io.SaveToFileBMP((dir / "p.bmp").string());
  std::vector<int> seen;
  void* sender = nullptr;
  f.io.OnProgress = [&](void* s, int per) {
    sender = s;
    seen.push_back(per);
  };
  const int updates = f.host.updates;
  f.io.LoadFromFileBMP((dir / "p.bmp").string());
  EXPECT_EQ(f.host.DpiX(), 150);
  EXPECT_EQ(f.host.DpiY(), 75);
  EXPECT_EQ(f.host.updates, updates + 1);
  EXPECT_EQ(sender, &f.io);
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(seen.back(), 100);
}

TEST(ImageBoxIO, EntryPointsRaiseTheirMessages) {
  const auto dir = testsupport::TempDir("dispatch");
  const std::string junk = (dir / "junk").string();
  WriteFile(junk, Bytes("this is no image at all, not even close", 300));
  Fixture f;
  Paint(f.bm(), 3, 3);
  const auto message = [](auto&& fn) {
    try {
      fn();
    } catch (const EInvalidGraphic& e) {
      return std::string(e.what());
    }
    return std::string("(nothing raised)");
  };
  const auto junkStream = [] { return TMemoryStream(Bytes("this is no image at all", 300)); };
  EXPECT_EQ(message([&] { f.io.LoadFromFileBMP(junk); }), "unrecognized BMP");
  EXPECT_EQ(message([&] { f.io.LoadFromFileBMP((dir / "missing.bmp").string()); }), "unrecognized BMP");
  EXPECT_EQ(message([&] { auto s = junkStream(); f.io.LoadFromStreamBMP(s); }), "unrecognized BMP stream");
  EXPECT_EQ(message([&] { f.io.LoadFromFilePCX(junk); }), "unrecognized PCX");
  EXPECT_EQ(message([&] { auto s = junkStream(); f.io.LoadFromStreamPCX(s); }), "unrecognized PCX stream");
  // A reason that repeats the message is not given twice.
  EXPECT_EQ(message([&] { auto s = junkStream(); f.io.LoadFromStreamTIFF(s); }), "unrecognized TIFF stream");
  EXPECT_EQ(message([&] { f.io.LoadFromFileTIFF(junk); }), "unrecognized TIFF");
  EXPECT_EQ(message([&] { f.io.LoadFromFileGif(junk); }), "unrecognized GIF");
  EXPECT_EQ(message([&] { f.io.LoadFromFileICO(junk); }), "unrecognized ICO");
  EXPECT_EQ(message([&] { f.io.LoadFromFileCUR(junk); }), "unrecognized CUR");
  EXPECT_EQ(message([&] { f.io.LoadFromFileMetafile(junk); }), "unrecognized WMF or EMF");
  // A file that cannot be opened passes through where only codec errors are caught.
  EXPECT_THROW(f.io.LoadFromFileTIFF((dir / "missing.tif").string()), EFOpenError);
}

TEST(ImageBoxIO, StreamBlocksWithHeadersFollowOneAnother) {
  const struct {
    const char* magic;
    void (TImageBoxIO::*save)(TStream&);
    void (TImageBoxIO::*load)(TStream&);
  } cases[] = {
      {"PCX2", &TImageBoxIO::SaveToStreamPCX, &TImageBoxIO::LoadFromStreamPCX},
      {"JFIF", &TImageBoxIO::SaveToStreamJpeg, &TImageBoxIO::LoadFromStreamJpeg},
      {"TIFF", &TImageBoxIO::SaveToStreamTIFF, &TImageBoxIO::LoadFromStreamTIFF},
  };
  for (const auto& c : cases) {
    Fixture f;
    InstallLZWCoders(f.io.Params());
    Paint(f.bm(), 5, 3);
    TMemoryStream s;
    SKIP_IF_NOT_BUILT((f.io.*c.save)(s));
    const int64_t first = s.Position();
    f.bm().SetSize(7, 2, TPixelFormat::pf24bit);
    (f.io.*c.save)(s);
    const auto& d = s.Data();
    ASSERT_GE(d.size(), 12u);
    EXPECT_EQ(std::string(d.begin(), d.begin() + 4), c.magic);
    EXPECT_EQ(std::vector<uint8_t>(d.begin() + 4, d.begin() + 8), std::vector<uint8_t>(4, 0)) << c.magic;
    const uint32_t len = d[8] | (d[9] << 8) | (d[10] << 16) | (uint32_t(d[11]) << 24);
    EXPECT_EQ(int64_t(len) + 12, first) << c.magic;

    s.Seek(0);
    (f.io.*c.load)(s);
    EXPECT_EQ(f.bm().Width(), 5) << c.magic;
    EXPECT_EQ(s.Position(), first) << c.magic;
    (f.io.*c.load)(s);
    EXPECT_EQ(f.bm().Width(), 7) << c.magic;
    EXPECT_EQ(s.Position(), s.Size()) << c.magic;
  }
}

TEST(ImageBoxIO, GifStreamLoadSetsTheBackgroundAndClearsFileName) {
  Fixture f;
  InstallLZWCoders(f.io.Params());
  Paint(f.bm(), 4, 4);
  f.io.Params().BitsPerSample = 8;
  f.io.Params().SamplesPerPixel = 1;
  TMemoryStream s;
  SKIP_IF_NOT_BUILT(f.io.SaveToStreamGif(s));
  f.io.Params().FileName = "old.gif";
  f.host.SetBackground(CreateRGB(1, 2, 3));
  s.Seek(0);
  f.io.LoadFromStreamGif(s);
  EXPECT_TRUE(f.io.Params().FileName.empty());
  const TRGB expected = f.io.Params().GIF_FlagTranspColor ? f.io.Params().GIF_TranspColor : f.io.Params().GIF_Background;
  EXPECT_EQ(f.host.GetBackground(), expected);
  EXPECT_NE(f.host.GetBackground(), CreateRGB(1, 2, 3));
}

TEST(ImageBoxIO, TiffExtensionInAnyCaseWritesTiff) {
  const auto dir = testsupport::TempDir("dispatch");
  Fixture f;
  Paint(f.bm(), 5, 3);
  const std::string path = (dir / "page.TiFf").string();
  SKIP_IF_NOT_BUILT(f.io.SaveToFile(path));
  EXPECT_EQ(FindFileFormat(path), "TIF");
}

TEST(ImageBoxIO, ForeignPixelFormatIsConvertedBeforeWriting) {
  TBitmap picture;
  picture.SetSizeOther(2, 1, 8);
  picture.palette = {CreateRGB(10, 20, 30), CreateRGB(200, 100, 50)};
  picture.ScanLine(0)[0] = 1;
  picture.ScanLine(0)[1] = 0;
  TImageBoxIO io;
  io.SetAttachedBitmap(&picture);
  TMemoryStream s;
  io.SaveToStreamBMP(s);
  ASSERT_EQ(picture.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(picture.GetRGB(0, 0), CreateRGB(200, 100, 50));
  EXPECT_EQ(picture.GetRGB(1, 0), CreateRGB(10, 20, 30));
}

TEST(ImageBoxIO, FailedSaveKeepsTheOldFile) {
  const auto dir = testsupport::TempDir("dispatch");
  const std::string target = (dir / "keep.bmp").string();
  WriteFile(target, Bytes("old contents", 12));
  Fixture f;
  f.bm().SetSize(3, 3, TPixelFormat::pf24bit);
  f.io.OnProgress = [](void*, int) { throw EInvalidGraphic("writer failed"); };
  EXPECT_THROW(f.io.SaveToFileBMP(target), EInvalidGraphic);
  EXPECT_EQ(ReadWholeFile(target), Bytes("old contents", 12));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

TEST(DocSave, ParametersByExtensionAndDepth) {
  struct Expect {
    int32_t bits, samples;
  };
  const struct {
    const char* name;
    int32_t bpp;
    Expect after;
  } cases[] = {
      {"a.bmp", 1, {1, 1}},  {"a.bmp", 4, {8, 1}},  {"a.BMP", 16, {8, 1}}, {"a.bmp", 24, {8, 3}},
      {"a.bmp", 32, {8, 3}}, {"a.pcx", 4, {8, 1}},  {"a.pcx", 32, {8, 3}}, {"a.gif", 1, {1, 1}},
      {"a.gif", 24, {8, 1}}, {"a.tif", 1, {1, 1}},  {"a.TIF", 4, {8, 3}},  {"a.jpg", 4, {4, 1}},
  };
  for (const auto& c : cases) {
    TIOParamsVals p;
    // Start from the loaded file's depth, as after Open.
    p.BitsPerSample = c.bpp == 1 ? 1 : (c.bpp >= 24 ? 8 : c.bpp);
    p.SamplesPerPixel = c.bpp == 1 || c.bpp < 24 ? 1 : 3;
    if (c.bpp == 16) {
      p.BitsPerSample = 5;
      p.SamplesPerPixel = 3;
    }
    p.GIF_Interlaced = true;
    p.TIFF_ImageIndex = 3;
    p.PCX_Compression = ioPCX_UNCOMPRESSED;
    const TDocFormat f = DocSaveFormat(c.name);
    SetDocSaveParams(p, f, c.bpp);
    const std::string what = std::string(c.name) + " at " + std::to_string(c.bpp);
    EXPECT_EQ(p.BitsPerSample, c.after.bits) << what;
    EXPECT_EQ(p.SamplesPerPixel, c.after.samples) << what;
    if (f == TDocFormat::dfBMP) {
      EXPECT_EQ(p.BMP_Compression, ioBMP_RLE) << what;
    }
    if (f == TDocFormat::dfPCX) {
      EXPECT_EQ(p.PCX_Compression, ioPCX_RLE) << what;
    }
    if (f == TDocFormat::dfGIF) {
      EXPECT_FALSE(p.GIF_Interlaced) << what;
    }
    if (f == TDocFormat::dfTIFF) {
      // 1-bit pages are written with Group 4, colour with PackBits.
      EXPECT_EQ(p.TIFF_Compression, c.bpp == 1 ? ioTIFF_G4FAX : ioTIFF_PACKBITS) << what;
      EXPECT_EQ(p.TIFF_ImageIndex, 0) << what;
    }
    if (f == TDocFormat::dfJPEG) {
      EXPECT_EQ(p.JPEG_Quality, 50);
      EXPECT_TRUE(p.JPEG_Progressive);
      EXPECT_EQ(p.JPEG_ColorSpace, ioJPEG_RGB);
    }
  }
  TIOParamsVals grey;
  SetDocSaveParams(grey, DocSaveFormat("x.JPG"), 1);
  EXPECT_EQ(grey.JPEG_ColorSpace, ioJPEG_GRAYLEV);
}
