// The document's save table: only the five extensions write a file.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "app/logic/Document.h"

TEST(DocSave, OnlyTheFiveExtensionsWrite) {
  const auto dir = testsupport::TempDir("docsave");
  TDocument doc;
  TBitmap& bm = doc.Page();
  bm.SetSize(6, 2, TPixelFormat::pf24bit);
  for (int32_t y = 0; y < 2; ++y)
    for (int32_t x = 0; x < 6; ++x) bm.SetRGB(x, y, CreateRGB(uint8_t(x * 7), uint8_t(y * 5), uint8_t(x ^ y)));
  EXPECT_TRUE(doc.Export((dir / "page.bmp").string()));
  EXPECT_EQ(FindFileFormat((dir / "page.bmp").string()), "BMP");
  for (const char* name : {"page.jpeg", "page.tiff", "page.png", "page"}) {
    EXPECT_FALSE(doc.Export((dir / name).string())) << name;
    EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}
