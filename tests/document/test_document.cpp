// TDocument: the names, the modified state and the list files it keeps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "TestSupport.h"
#include "analysis/Lists.h"
#include "app/logic/Document.h"

namespace fs = std::filesystem;

namespace {
void WritePage(const fs::path& path, int32_t w, int32_t h) {
  TDocument doc;
  doc.Page().SetSize(w, h, TPixelFormat::pf1bit);
  doc.Params().BitsPerSample = 1;
  doc.Params().SamplesPerPixel = 1;
  ASSERT_TRUE(doc.Export(path.string()));
}
}  // namespace

TEST(Document, AMissingFileSaysSoAndChangesNothing) {
  const auto dir = testsupport::TempDir("document");
  WritePage(dir / "page.bmp", 9, 5);
  TDocument doc;
  doc.Open((dir / "page.bmp").string());
  for (const char* name : {"none.bmp", "none.pcx", "none.tif", "none.gif"}) {
    const std::string missing = (dir / name).string();
    try {
      doc.Open(missing);
      ADD_FAILURE() << name << " opened";
    } catch (const EFOpenError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + missing + "\"");
    }
    EXPECT_EQ(doc.FileName(), (dir / "page.bmp").string());
    EXPECT_EQ(doc.Page().Width(), 9);
  }
}

TEST(Document, OpenSaveAndTheModifiedState) {
  const auto dir = testsupport::TempDir("document");
  const fs::path page = dir / "page.bmp";
  WritePage(page, 12, 6);
  TDocument doc;
  doc.Open(page.string());
  EXPECT_EQ(doc.SourceName(), page.string());
  EXPECT_EQ(doc.BitsPerPixel(), 1);
  EXPECT_FALSE(doc.HasUnsavedChanges());
  EXPECT_EQ(doc.KeysFileName(), (dir / "page_keys.bmp").string());

  doc.MarkModified();
  TRegionRec r;
  r.Left = 1, r.Top = 1, r.Right = 3, r.Bottom = 4;
  doc.Regions().Add(r);
  TAreaRec a;
  a.Left = 1, a.Top = 1, a.Right = 3, a.Bottom = 4, a.RegionCount = 1;
  doc.Areas().Add(a);
  doc.SetFileName((dir / "copy.bmp").string());
  ASSERT_TRUE(doc.Save());
  EXPECT_FALSE(doc.HasUnsavedChanges());
  EXPECT_TRUE(fs::exists(dir / "copy.bmp"));
  // Saved beside the new name; Reload still reads the file the page came from.
  TAreaList areas;
  TRegionList regions;
  EXPECT_TRUE(LoadListsFromFile((dir / "copy.bmp").string(), areas, regions));
  EXPECT_EQ(doc.SourceName(), page.string());

  // Leaving pseudo-text mode forgets the lists; the file keeps them.
  doc.EnterTextMode();
  doc.LeaveTextMode();
  EXPECT_FALSE(doc.TextMode());
  EXPECT_EQ(doc.Regions().Count() + doc.Areas().Count(), 0);
  EXPECT_TRUE(doc.LoadLists());
  EXPECT_EQ(doc.Regions().Count(), 1);

  // An extension without a writer: nothing written, still modified.
  doc.MarkModified();
  doc.SetFileName((dir / "copy.png").string());
  EXPECT_FALSE(doc.Save());
  EXPECT_TRUE(doc.HasUnsavedChanges());
  EXPECT_FALSE(fs::exists(dir / "copy.png"));
  EXPECT_FALSE(fs::exists(dir / "copy.pn1"));
}

TEST(Document, OpenPageRefusesATiffPageTheFileDoesNotHave) {
  const auto dir = testsupport::TempDir("document");
  const fs::path page = dir / "page.tif";
  WritePage(page, 8, 8);
  TDocument doc;
  EXPECT_THROW(doc.OpenPage(page.string(), 1), EInvalidGraphic);
  EXPECT_TRUE(doc.FileName().empty());
  doc.OpenPage(page.string(), 0);
  EXPECT_EQ(doc.Page().Width(), 8);
}
