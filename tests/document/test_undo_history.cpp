// The undo history and the document's undo: what a step restores, the
// modified state, the limits; and the pages of a multi-page file with the
// names of their list files.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>

#include "TestSupport.h"
#include "analysis/Lists.h"
#include "app/logic/Document.h"
#include "app/logic/UndoHistory.h"

namespace fs = std::filesystem;

namespace {

TUndoState State(uint64_t version, int32_t w = 8, int32_t h = 8, TPixelFormat fmt = TPixelFormat::pf1bit) {
  TUndoState s;
  s.Page.SetSize(w, h, fmt);
  s.Version = version;
  return s;
}

// Undoes everything; the versions met on the way, newest first.
std::vector<uint64_t> UndoAll(TUndoHistory& h, uint64_t current) {
  std::vector<uint64_t> seen;
  TUndoState s = State(current);
  while (h.CanUndo()) {
    s = h.Undo(std::move(s));
    seen.push_back(s.Version);
  }
  return seen;
}

TRegionRec Region(int32_t left, int32_t top, bool marked = false) {
  TRegionRec r;
  r.Left = left, r.Top = top, r.Right = left + 3, r.Bottom = top + 4;
  r.Marked = marked ? 1 : 0;
  return r;
}

}  // namespace

TEST(UndoHistory, KeepsTheLast32StepsOldestGoingFirst) {
  TUndoHistory h;
  for (uint64_t v = 1; v <= 40; ++v) h.Record(State(v));
  EXPECT_EQ(h.UndoCount(), TUndoHistory::kMaxSteps);
  const std::vector<uint64_t> seen = UndoAll(h, 41);
  ASSERT_EQ(seen.size(), 32u);
  EXPECT_EQ(seen.front(), 40u);
  EXPECT_EQ(seen.back(), 9u);  // 1 to 8 went first
  // Undone and redo-able together still count 32.
  EXPECT_EQ(h.RedoCount(), 32u);
}

TEST(UndoHistory, RedoGoesForwardAndANewStepDropsIt) {
  TUndoHistory h;
  for (uint64_t v = 1; v <= 3; ++v) h.Record(State(v));
  TUndoState s = h.Undo(State(4));
  EXPECT_EQ(s.Version, 3u);
  s = h.Undo(std::move(s));
  EXPECT_EQ(s.Version, 2u);
  s = h.Redo(std::move(s));
  EXPECT_EQ(s.Version, 3u);
  s = h.Redo(std::move(s));
  EXPECT_EQ(s.Version, 4u);
  EXPECT_FALSE(h.CanRedo());
  s = h.Redo(std::move(s));  // nothing to redo: the state comes back as it was
  EXPECT_EQ(s.Version, 4u);

  s = h.Undo(std::move(s));
  ASSERT_TRUE(h.CanRedo());
  h.Record(std::move(s));  // a new change after an undo
  EXPECT_FALSE(h.CanRedo());
  EXPECT_EQ(h.UndoCount(), 3u);
}

TEST(UndoHistory, AOneBitPageCostsAnEighthOfA24BitPage) {
  // 24-bit bytes, the 1-bit count: an eighth (rounded up), and never less
  // than the page's padded rows really hold (a 1-pixel page's row is 4 bytes).
  struct TCase {
    int32_t w, h;
    uint64_t full, one;
  } cases[] = {{64, 64, 192 * 64, 24 * 64},
               {2480, 3508, 7440ull * 3508, 930ull * 3508},
               {33, 7, 100 * 7, 88},
               {1, 1, 4, 4}};
  for (const TCase& c : cases) {
    EXPECT_EQ(TUndoHistory::Cost(State(0, c.w, c.h, TPixelFormat::pf24bit)), c.full) << c.w << "x" << c.h;
    EXPECT_EQ(TUndoHistory::Cost(State(0, c.w, c.h, TPixelFormat::pf1bit)), c.one) << c.w << "x" << c.h;
  }
  TUndoState listed = State(0, 64, 64, TPixelFormat::pf24bit);
  listed.Regions.Add(Region(1, 1));
  listed.Areas.Add(TAreaRec{});
  EXPECT_EQ(TUndoHistory::Cost(listed),
            TUndoHistory::Cost(State(0, 64, 64, TPixelFormat::pf24bit)) + sizeof(TRegionRec) + sizeof(TAreaRec));
}

// 1-bit pages of 16384 x 11000 count 67.6 MB each (a 24-bit page of that
// size would count 540 MB, more than the whole history may hold).
TEST(UndoHistory, KeepsAtMost512MegabytesOldestGoingFirst) {
  TUndoHistory h;
  const uint64_t cost = TUndoHistory::Cost(State(0, 16384, 11000));
  ASSERT_EQ(cost * 8, TBitmap::RowBytesFor(16384, 24) * 11000);
  const size_t fit = size_t(TUndoHistory::kMaxBytes / cost);
  ASSERT_EQ(fit, 7u);
  for (uint64_t v = 1; v <= 10; ++v) {
    h.Record(State(v, 16384, 11000));
    EXPECT_LE(h.Bytes(), TUndoHistory::kMaxBytes);
  }
  EXPECT_EQ(h.UndoCount(), fit);
  EXPECT_EQ(h.Bytes(), fit * cost);
  // Undoing moves the current state to redo: the limit still holds, the
  // oldest state making room.
  TUndoState s = h.Undo(State(11, 16384, 11000));
  EXPECT_EQ(s.Version, 10u);
  EXPECT_EQ(h.UndoCount() + h.RedoCount(), fit);
  EXPECT_LE(h.Bytes(), TUndoHistory::kMaxBytes);
  std::vector<uint64_t> seen;
  while (h.CanUndo()) {
    s = h.Undo(std::move(s));
    seen.push_back(s.Version);
  }
  EXPECT_EQ(seen.back(), 4u);  // 1 to 3 went

  // A state that alone passes the limit is not kept, nor what came before it.
  TUndoHistory big;
  big.Record(State(1));
  TUndoState huge = State(2, 40000, 36000);  // counts 540 MB
  ASSERT_GT(TUndoHistory::Cost(huge), TUndoHistory::kMaxBytes);
  big.Record(std::move(huge));
  EXPECT_FALSE(big.CanUndo());
  EXPECT_EQ(big.Bytes(), 0u);
}

TEST(DocumentUndo, RestoresPixelsListsTextModeOverlayAndTheModifiedState) {
  const auto dir = testsupport::TempDir("undo");
  TDocument doc;
  doc.Page().SetSize(20, 10, TPixelFormat::pf1bit);
  doc.Params().BitsPerSample = 1;
  doc.Params().SamplesPerPixel = 1;
  ASSERT_TRUE(doc.Export((dir / "p.bmp").string()));
  doc.Open((dir / "p.bmp").string());
  doc.Regions().Add(Region(2, 2, true));
  doc.EnterTextMode();
  const TBitmap opened = doc.Page();

  TOverlayWish wish{true, false};
  doc.BeginEdit(wish);
  doc.Page().SetBit(3, 3, false);
  doc.MarkModified();
  doc.MarkModified();  // a second report of the same command records nothing more
  doc.LeaveTextMode();
  doc.EndEdit();
  wish = {false, true};
  ASSERT_EQ(doc.History().UndoCount(), 1u);

  doc.BeginEdit(wish);  // an edit that changes nothing is no step
  doc.EndEdit();
  EXPECT_EQ(doc.History().UndoCount(), 1u);

  const TBitmap edited = doc.Page();
  ASSERT_TRUE(doc.Undo(wish));
  EXPECT_EQ(std::vector<uint8_t>(doc.Page().Bits(), doc.Page().Bits() + doc.Page().BitsSize()),
            std::vector<uint8_t>(opened.Bits(), opened.Bits() + opened.BitsSize()));
  ASSERT_EQ(doc.Regions().Count(), 1);
  EXPECT_EQ(doc.Regions()[0].Left, 2);
  EXPECT_EQ(doc.Regions()[0].Marked, 1);
  EXPECT_TRUE(doc.TextMode());
  EXPECT_TRUE(wish.ShowRegionsWanted);
  EXPECT_FALSE(wish.ShowAreasWanted);
  EXPECT_FALSE(doc.HasUnsavedChanges());  // back at the page as opened
  EXPECT_FALSE(doc.Undo(wish));

  ASSERT_TRUE(doc.Redo(wish));
  EXPECT_FALSE(doc.Page().GetBit(3, 3));
  EXPECT_EQ(doc.Regions().Count(), 0);
  EXPECT_FALSE(doc.TextMode());
  EXPECT_TRUE(wish.ShowAreasWanted);
  EXPECT_TRUE(doc.HasUnsavedChanges());

  // Saved here: undoing makes it modified, redoing back unmodified.
  ASSERT_TRUE(doc.Save());
  ASSERT_TRUE(doc.Undo(wish));
  EXPECT_TRUE(doc.HasUnsavedChanges());
  ASSERT_TRUE(doc.Redo(wish));
  EXPECT_FALSE(doc.HasUnsavedChanges());

  // Reloading starts a new history.
  doc.Reload();
  EXPECT_FALSE(doc.History().CanUndo());
  EXPECT_FALSE(doc.History().CanRedo());
}

namespace {

// A 1-bit G4 TIFF of `pages` pages of 40 x 24, a different ink on each.
void WriteG4Pages(const std::string& name, int pages) {
  TIFF* t = TIFFOpen(name.c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (int p = 0; p < pages; ++p) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 40);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 24);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 24);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
    for (int y = 0; y < 24; ++y) {
      uint8_t row[5] = {};
      for (int x = 0; x < 40; ++x)
        if ((x + y + 3 * p) % 5 == 0) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      TIFFWriteScanline(t, row, y, 0);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

}  // namespace

TEST(DocumentPages, PagesAreCountedAndEachHasItsOwnListNames) {
  const auto dir = testsupport::TempDir("pages");
  const std::string file = (dir / "fax.tif").string();
  WriteG4Pages(file, 3);
  TDocument doc;
  doc.Open(file);
  EXPECT_EQ(doc.PageIndex(), 0);
  EXPECT_EQ(doc.PageTotal(), 3);
  EXPECT_EQ(doc.PageFileName(), file);
  EXPECT_EQ(doc.KeysFileName(), (dir / "fax_keys.bmp").string());

  doc.GoToPage(2);
  EXPECT_EQ(doc.PageIndex(), 2);
  EXPECT_EQ(doc.PageFileName(), (dir / "fax_page3.tif").string());
  EXPECT_EQ(doc.KeysFileName(), (dir / "fax_page3_keys.bmp").string());
  doc.Regions().Add(Region(1, 1));
  doc.Areas().Add(TAreaRec{});
  ASSERT_TRUE(doc.SaveLists());
  EXPECT_TRUE(fs::exists(dir / "fax_page3.ar1"));
  EXPECT_TRUE(fs::exists(dir / "fax_page3.re1"));
  EXPECT_FALSE(fs::exists(dir / "fax.ar1"));

  // A page the file does not have, and a load that fails, change nothing.
  EXPECT_THROW(doc.GoToPage(3), EInvalidGraphic);
  EXPECT_THROW(doc.GoToPage(-1), EInvalidGraphic);
  EXPECT_EQ(doc.PageIndex(), 2);
  EXPECT_EQ(doc.Params().TIFF_ImageIndex, 2);

  // Saved under another name, the page is the first of a file of its own.
  doc.SetFileName((dir / "single.tif").string());
  ASSERT_TRUE(doc.Save());
  EXPECT_TRUE(fs::exists(dir / "single.ar1"));

  // Going to a page loads its lists: page 3 of fax.tif has them, page 1 not.
  doc.GoToPage(2);
  EXPECT_TRUE(doc.LoadLists());
  doc.GoToPage(0);
  EXPECT_FALSE(doc.LoadLists());
}
