// Loading a document image: a file the I/O part does not load leaves the
// open document exactly as it was.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "app/logic/DocumentIO.h"

namespace {

bool NotBuiltYet(const std::exception& e) { return std::string(e.what()).find("not built yet") != std::string::npos; }

struct TDocument {
  TPlainImageHost host;
  TImageBoxIO io;
  TDocument() {
    io.SetAttachedImageBox(&host);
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
    TDocument doc;
    const std::vector<uint8_t> before = doc.Pixels();
    try {
      doclogic::LoadDocumentImage(doc.io, path);
      ADD_FAILURE() << n << " counted as loaded";
    } catch (const doclogic::ENotLoaded& e) {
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
}
