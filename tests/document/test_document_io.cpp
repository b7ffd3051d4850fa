// Loading a document image: a file the I/O part does not load leaves the
// open document exactly as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/logic/Document.h"

namespace {

bool NotBuiltYet(const std::exception& e) { return std::string(e.what()).find("not built yet") != std::string::npos; }

// A document on its own host with a small page already in it.
struct TDocFixture {
  TDocument doc;
  TPlainImageHost& host = static_cast<TPlainImageHost&>(doc.Host());
  TImageBoxIO& io = doc.IO();
  TDocFixture() {
    host.GetFBitmap()->SetSize(13, 7, TPixelFormat::pf1bit);
    host.GetFBitmap()->SetBit(3, 4, false);
    io.Params().BitsPerSample = 1;
    io.Params().SamplesPerPixel = 1;
    io.Params().FileName = "old.tif";
  }
  std::vector<uint8_t> Pixels() { return {host.GetFBitmap()->Bits(), host.GetFBitmap()->Bits() + host.GetFBitmap()->BitsSize()}; }
};

}  // namespace

TEST(DocumentLoad, AFileThatIsNotLoadedLeavesTheDocumentAsItWas) {
  const auto dir = testsupport::TempDir("docio");
  // A real PNG (its pixels are never decoded) and files of unlisted types.
  const std::vector<std::string> names = {"page.png", "page.txt", "page"};
  for (const std::string& n : names) {
    const auto path = (dir / n).string();
    std::ofstream(path, std::ios::binary) << "\x89PNG\r\n\x1a\n0000";
    TDocFixture doc;
    const std::vector<uint8_t> before = doc.Pixels();
    try {
      doc.doc.Load(path);
      ADD_FAILURE() << n << " counted as loaded";
    } catch (const ENotLoaded& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos);
    } catch (const std::exception& e) {
      if (NotBuiltYet(e)) GTEST_SKIP() << e.what();
      if (n != "page.png") ADD_FAILURE() << n << ": " << e.what();  // a PNG reader may also refuse it
    }
    EXPECT_EQ(doc.Pixels(), before) << n;
    EXPECT_EQ(doc.host.GetFBitmap()->Width(), 13);
    EXPECT_EQ(doc.io.Params().FileName, "old.tif") << n;
    EXPECT_EQ(doc.io.Params().BitsPerSample, 1) << n;
  }

  // A GIF with its screen and colour table but no image: read without an
  // error, nothing decoded; said so, not called an unsupported format.
  const auto gif = (dir / "empty.gif").string();
  const char bytes[] = "GIF89a\x02\x00\x02\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff\x3b";
  std::ofstream(gif, std::ios::binary).write(bytes, sizeof bytes - 1);
  TDocFixture doc;
  InstallLZWCoders(doc.io.Params());
  try {
    doc.doc.Load(gif);
    ADD_FAILURE() << "a GIF without an image counted as loaded";
  } catch (const ENotLoaded& e) {
    EXPECT_EQ(std::string(e.what()), "Файл не содержит изображения: " + gif);
  }
  EXPECT_EQ(doc.host.GetFBitmap()->Width(), 13);
}

namespace {

std::vector<uint8_t> FileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

size_t FilesIn(const std::filesystem::path& dir) {
  return size_t(std::distance(std::filesystem::directory_iterator(dir), {}));
}

// A 1-bit page with a pattern that tells pages apart.
void Pattern(TBitmap& bmp, int32_t w, int32_t h, int seed) {
  bmp.SetSize(w, h, TPixelFormat::pf1bit);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) bmp.SetBit(x, y, ((x * 7 + y * 3 + seed) % 5) != 0);
}

}  // namespace

TEST(DocumentLoad, ALoadedFileReplacesPixelsAndParameters) {
  const auto dir = testsupport::TempDir("docio");
  const auto path = (dir / "page.bmp").string();
  {
    TPlainImageHost host;
    Pattern(*host.GetFBitmap(), 37, 11, 1);
    TImageBoxIO io;
    io.SetAttachedImageBox(&host);
    io.Params().BitsPerSample = 1;
    io.Params().SamplesPerPixel = 1;
    io.SaveToFileBMP(path);
  }
  TDocFixture doc;
  doc.doc.Load(path);
  EXPECT_EQ(doc.doc.SourceName(), path);
  TBitmap want;
  Pattern(want, 37, 11, 1);
  const TBitmap& got = *doc.host.GetFBitmap();
  ASSERT_EQ(got.Width(), 37);
  ASSERT_EQ(got.Height(), 11);
  for (int32_t y = 0; y < 11; ++y)
    for (int32_t x = 0; x < 37; ++x) ASSERT_EQ(got.GetBit(x, y), want.GetBit(x, y)) << x << "," << y;
  EXPECT_EQ(doc.io.Params().FileName, path);
  EXPECT_GT(doc.host.updates, 0);
}

TEST(DocumentSave, AnExtensionWithoutAWriterWritesNothing) {
  const auto dir = testsupport::TempDir("docio");
  for (const char* name : {"x.jpeg", "x.tiff", "x.png", "x"}) {
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary) << "old";
    TDocFixture doc;
    doc.doc.SetFileName(path.string());
    EXPECT_FALSE(doc.doc.SaveImage()) << name;
    EXPECT_EQ(FileBytes(path), std::vector<uint8_t>({'o', 'l', 'd'})) << name;
    std::filesystem::remove(path);
  }
  EXPECT_EQ(FilesIn(dir), 0u);
}

TEST(DocumentSave, AFailingWriterLeavesTheOldFile) {
  const auto dir = testsupport::TempDir("docio");
  const auto path = dir / "page.bmp";
  std::ofstream(path, std::ios::binary) << "old";
  TDocFixture doc;
  doc.io.OnProgress = [](void*, int) { throw EInvalidGraphic("disk full"); };
  doc.doc.SetFileName(path.string());
  EXPECT_THROW(doc.doc.SaveImage(), EInvalidGraphic);
  EXPECT_EQ(FileBytes(path), std::vector<uint8_t>({'o', 'l', 'd'}));
  EXPECT_EQ(FilesIn(dir), 1u);
}
