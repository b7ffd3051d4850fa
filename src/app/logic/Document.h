// The open document: its page, the file it was read from and the name it is
// saved under, whether it has unsaved changes, and its analysis (the region
// and area lists, the options, pseudo-text mode). Loading and saving follow
// the main window's rules; the window and every pagorin-cli verb go through
// this class, so the tool's results are the window's.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "analysis/Analysis.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "imaging/ImageHost.h"
#include "UndoHistory.h"

// A file the I/O part did not load (an extension it does not read, a PNG,
// whose pixels are not decoded, a GIF without an image).
class ENotLoaded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TDocument {
 public:
  // A document on a page host of its own (the command-line tool, tests).
  TDocument();
  // A document on the bitmap `io` is attached to (the window's view).
  explicit TDocument(TImageBoxIO& io);
  ~TDocument();
  TDocument(const TDocument&) = delete;
  TDocument& operator=(const TDocument&) = delete;

  // ---- the page
  TImageBoxIO& IO() { return *io_; }
  TIOParamsVals& Params() { return io_->Params(); }
  const TIOParamsVals& Params() const { return io_->Params(); }
  TBitmap& Page() { return *io_->Bitmap(); }
  const TBitmap& Page() const { return *io_->Bitmap(); }
  TImageHost& Host() { return *io_->AttachedImageBox(); }
  // The depth the document has: set by a load and by TakeDepthFromParams.
  // Every save starts from it, never from what an earlier save left in the
  // parameters (a GIF save sets them to 8 x 1; the next BMP save still
  // writes the document's 24 bits).
  int32_t BitsPerPixel() const { return bitsPerPixel_; }
  // After a colour-depth change: the depth becomes what the parameters say.
  void TakeDepthFromParams();

  // ---- names (in the file system's encoding)
  // Where Save writes; the list files and the keys image are named after it.
  const std::string& FileName() const { return fileName_; }
  void SetFileName(const std::string& name) { fileName_ = name; }
  // The file the page was read from, and its page: Reload reads it again,
  // and saving into that same multi-page file replaces only this page.
  const std::string& SourceName() const { return sourceName_; }
  void SetSourceName(const std::string& name) { sourceName_ = name; }
  int32_t SourceTiffPage() const { return sourceTiffPage_; }
  int32_t SourceGifImage() const { return sourceGifImage_; }
  std::string KeysFileName() const;

  // True once a file was loaded into the page (until then the view shows
  // only its blank start bitmap, which nothing fits or zooms).
  bool HasPage() const { return hasPage_; }

  // ---- modified state
  bool HasUnsavedChanges() const { return modified_; }
  // The page changed. Inside an edit (BeginEdit) the first call records the
  // state the edit started from in the undo history.
  void MarkModified();
  // The page is as its file holds it now.
  void MarkSaved();

  // ---- analysis and pseudo-text mode
  TAnalysis& Analysis() { return analysis_; }
  const TAnalysis& Analysis() const { return analysis_; }
  TAnalysisOptions& Options() { return analysis_.Options; }
  TRegionList& Regions() { return analysis_.RegionList; }
  const TRegionList& Regions() const { return analysis_.RegionList; }
  TAreaList& Areas() { return analysis_.AreaList; }
  const TAreaList& Areas() const { return analysis_.AreaList; }
  // True while the page shows the results of the analysis.
  bool TextMode() const { return textMode_; }
  void EnterTextMode() { textMode_ = true; }
  // Leaving pseudo-text mode forgets the lists.
  void LeaveTextMode();
  // The list files beside FileName: loaded (records with no pixel on the
  // page dropped; true when both hold records, the window then enters
  // pseudo-text mode) and written (true when both were written).
  bool LoadLists();
  bool SaveLists() const;

  // ---- loading
  // Reads `name` by its extension with the current parameters (the TIFF and
  // GIF image index included) into a scratch bitmap and only when that gave
  // an image moves it into the page, with the parameters the reader found;
  // then the I/O part's Update. A missing file (EFOpenError), a reader error,
  // an extension the I/O part does not read or a file without an image
  // (ENotLoaded) leave the document exactly as it was. On success the source
  // is `name`, the depth is the file's and there are no unsaved changes.
  void Load(const std::string& name);
  // Load, then `name` is also the name the document is saved under.
  void Open(const std::string& name);
  // Open page `page` of a multi-page TIFF or GIF; a TIFF page the file does
  // not have is an error (EInvalidGraphic).
  void OpenPage(const std::string& name, int32_t page);
  // Load of the source file.
  void Reload() { Load(sourceName_); }

  // ---- saving
  // The page written under FileName with the writer and parameters its
  // extension selects (the save table of DocSave.h), through a temporary
  // file, so a failing writer leaves the old file as it was. Saving back
  // into the multi-page TIFF or GIF the page came from replaces only that
  // page. Returns false, having written nothing, when the extension is none
  // of the five.
  bool SaveImage();
  // The Save command: SaveImage, then the list files beside it; the
  // document has no unsaved changes then. False as for SaveImage.
  bool Save();
  // Writes the page to `name` as Save would write a new file, with
  // `adjust` changing the parameters after the save table set them (the
  // options of pagorin-cli convert). Neither the lists nor the modified
  // state change. False, nothing written, for an extension not of the five.
  bool Export(const std::string& name, const std::function<void(TIOParamsVals&)>& adjust = {});

  // ---- pages of a multi-page TIFF or GIF
  // The page shown (0 the first) and how many pages its source file has (1
  // for a file of one image, 0 before anything was loaded); a load sets both.
  int32_t PageIndex() const { return pageIndex_; }
  int32_t PageTotal() const { return pageTotal_; }
  // Opens page `page` of the source file as OpenPage does; a page the file
  // does not have (EInvalidGraphic) and a failing load leave the document
  // as it was.
  void GoToPage(int32_t page);
  // A file this program wrote (a save, a copy of a picture): when it is the
  // source file, its pages are counted again, so that navigation follows
  // what the file now holds. A page that the file no longer has is page 0
  // again (a single page saved over a document of several makes it that
  // page).
  void FileWritten(const std::string& name);
  // The name the page's list files and keys image are named after:
  // FileName, and for page k >= 1 of the multi-page file the document is
  // saved into, FileName with "_page<k+1>" before its extension (scan.tif,
  // page index 1: scan_page2.tif, so scan_page2.ar1, scan_page2.re1 and
  // scan_page2_keys.bmp).
  std::string PageFileName() const;

  // ---- undo
  // A command that may change the page starts: the state it starts from is
  // kept aside (the page must be without the overlay; `overlay` is the
  // outlines the user wants now). Edits nest; only the outermost counts.
  void BeginEdit(const TOverlayWish& overlay);
  // The edit ends: the kept state is dropped unless MarkModified put it
  // into the history.
  void EndEdit();
  // Back to the state before the last recorded change, or forward again:
  // the pixels, depth, lists, pseudo-text mode, `overlay` and the modified
  // state (unmodified exactly at the version last saved or opened). False,
  // nothing changed, when there is no such state.
  bool Undo(TOverlayWish& overlay);
  bool Redo(TOverlayWish& overlay);
  const TUndoHistory& History() const { return history_; }
  TUndoHistory& History() { return history_; }

 private:
  void ReplacePage(TDocFormat format, int32_t page);
  // The save table for `format` on the document's own depth, `write`, and
  // the parameters' depth put back to the document's afterwards.
  void WriteWithSaveParams(TDocFormat format, const std::function<void(TIOParamsVals&)>& adjust,
                           const std::function<void()>& write);

  std::unique_ptr<TPlainImageHost> ownHost_;
  std::unique_ptr<TImageBoxIO> ownIo_;
  TImageBoxIO* io_ = nullptr;
  TAnalysis analysis_;
  std::string fileName_;
  std::string sourceName_;
  int32_t sourceTiffPage_ = 0;
  int32_t sourceGifImage_ = 0;
  int32_t bitsPerPixel_ = 0;
  // The parameters' depth that goes with bitsPerPixel_ (a 16-bit BMP is 5 x 3).
  int32_t bitsPerSample_ = 8;
  int32_t samplesPerPixel_ = 3;
  bool modified_ = false;
  bool hasPage_ = false;
  bool textMode_ = false;

  // pages and undo (DocumentPages.cpp)
  void PageLoaded(const std::string& name);
  void CountPages(const std::string& name);
  TUndoState CopyState(const TOverlayWish& overlay) const;
  TUndoState TakeState(const TOverlayWish& overlay);
  void PutState(TUndoState s, TOverlayWish& overlay);
  int32_t pageIndex_ = 0;
  int32_t pageTotal_ = 0;
  TUndoHistory history_;
  std::unique_ptr<TUndoState> pending_;
  int editDepth_ = 0;
  uint64_t version_ = 0;
  uint64_t savedVersion_ = 0;
  uint64_t lastVersion_ = 0;
};
