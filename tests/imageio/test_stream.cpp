#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "imageio/IOParams.h"
#include "imageio/Stream.h"

TEST(ByteReader, NeverStepsPastItsData) {
  const uint8_t d[] = {1, 2, 3, 4, 5};
  TByteReader r(d, sizeof d, "short");
  EXPECT_EQ(r.U16LE(), 0x0201);
  EXPECT_EQ(r.U16BE(), 0x0304);
  EXPECT_THROW(r.U16LE(), EInvalidGraphic);
  EXPECT_EQ(r.U8(), 5);
  EXPECT_THROW(r.U8(), EInvalidGraphic);
  EXPECT_THROW(r.Slice(4, 2), EInvalidGraphic);
  EXPECT_THROW(r.Slice(UINT64_MAX, 2), EInvalidGraphic);
  EXPECT_EQ(r.Slice(1, 4).U32LE(), 0x05040302u);
}

TEST(Streams, MemoryAndFileBehaveAlike) {
  const auto dir = testsupport::TempDir("streams");
  TMemoryStream m;
  TFileStream f((dir / "a.bin").string(), TFileMode::fmCreate);
  for (TStream* s : {static_cast<TStream*>(&m), static_cast<TStream*>(&f)}) {
    s->WriteU32LE(0x11223344);
    s->WriteU16LE(0x5566);
    EXPECT_EQ(s->Size(), 6);
    s->Seek(2);
    uint8_t b[8];
    EXPECT_EQ(s->Read(b, 8), 4u);
    EXPECT_EQ(b[0], 0x22);
    s->Seek(0);
    EXPECT_THROW(s->ReadBuffer(b, 7), EStreamError);
  }
}

TEST(SafeFileWriter, OldFileSurvivesAnUncommittedWrite) {
  const auto dir = testsupport::TempDir("safe");
  const std::string target = (dir / "page.bmp").string();
  { std::ofstream(target) << "old"; }
  {
    TSafeFileWriter w(target);
    w.Stream().Write("new!", 4);
    // no Commit: as when a writer throws
  }
  EXPECT_EQ(ReadWholeFile(target), std::vector<uint8_t>({'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  {
    TSafeFileWriter w(target);
    w.Stream().Write("new!", 4);
    w.Commit();
  }
  EXPECT_EQ(ReadWholeFile(target).size(), 4u);
  EXPECT_THROW(ReadWholeFile((dir / "missing").string()), EFOpenError);

  // A folder that is not there: the error names the file asked for.
  const std::string nowhere = (dir / "missing" / "page.bmp").string();
  try {
    TSafeFileWriter w(nowhere);
    ADD_FAILURE() << "created a file in a missing folder";
  } catch (const EFOpenError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Cannot create file \"" + nowhere + "\". ", 0), 0u) << e.what();
  }
}

TEST(IOParams, AssignCopiesEverythingButTheOwnerAndDuplicatesThePalette) {
  TIOParamsVals a, b;
  const TRGB pal[2] = {CreateRGB(1, 2, 3), CreateRGB(4, 5, 6)};
  a.SetColorMap(pal, 2);
  a.TIFF_Compression = ioTIFF_G4FAX;
  a.GIF_Version = "GIF87a";
  b.Assign(a);
  EXPECT_EQ(b.ColorMapCount, 2);
  EXPECT_EQ(b.ColorMap[1], pal[1]);
  EXPECT_NE(b.ColorMap.data(), a.ColorMap.data());
  EXPECT_EQ(b.TIFF_Compression, ioTIFF_G4FAX);
  EXPECT_EQ(b.GIF_Version, "GIF87a");
  b.SetDefaultParams();
  EXPECT_EQ(b.ColorMapCount, 0);
  EXPECT_EQ(b.JPEG_Quality, 50);
  EXPECT_EQ(b.PCX_Compression, ioPCX_RLE);
  EXPECT_EQ(b.BMP_Version, ioBMP_BM3);
}
