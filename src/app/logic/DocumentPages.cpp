// The document's pages and its undo history.
#include <filesystem>
#include <system_error>
#include <utility>

#include "Document.h"
#include "imageio/Stream.h"

namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  std::error_code ec;
  return fs::equivalent(a, b, ec) && !ec;
}

// Pages of a TIFF or images of a GIF, counted from the directories and
// blocks without decoding a page; 1 for a file of any other format.
int32_t FilePages(const std::string& name, const std::string& format) {
  try {
    const int32_t n = format == "TIF" ? EnumTIFFIm(name) : format == "GIF" ? EnumGifIm(name) : 1;
    return n > 0 ? n : 1;
  } catch (const std::exception&) {
    return 1;  // a page was read from it, so it has one at least
  }
}

}  // namespace

void TDocument::CountPages(const std::string& name) {
  std::string format;
  try {
    format = FindFileFormat(name);
  } catch (const std::exception&) {
  }
  pageIndex_ = format == "TIF" ? sourceTiffPage_ : format == "GIF" ? sourceGifImage_ : 0;
  pageTotal_ = FilePages(name, format);
  if (pageIndex_ >= pageTotal_) pageIndex_ = sourceTiffPage_ = sourceGifImage_ = 0;
}

void TDocument::PageLoaded(const std::string& name) {
  CountPages(name);
  // A page read from its file starts a history of its own.
  history_.Clear();
  pending_.reset();
  version_ = savedVersion_ = ++lastVersion_;
}

void TDocument::FileWritten(const std::string& name) {
  if (SameFile(name, sourceName_)) CountPages(sourceName_);
}

void TDocument::GoToPage(int32_t page) {
  // The file may have changed since it was counted.
  CountPages(sourceName_);
  if (page < 0 || page >= pageTotal_)
    throw EInvalidGraphic("\"" + sourceName_ + "\" has no page " + std::to_string(page) + " (pages 0 to " +
                          std::to_string(pageTotal_ - 1) + ")");
  OpenPage(sourceName_, page);
}

std::string TDocument::PageFileName() const {
  if (pageIndex_ < 1 || !SameFile(fileName_, sourceName_)) return fileName_;
  const size_t slash = fileName_.rfind('/');
  const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = fileName_.rfind('.');
  if (dot == std::string::npos || dot <= nameStart) dot = fileName_.size();
  return fileName_.substr(0, dot) + "_page" + std::to_string(pageIndex_ + 1) + fileName_.substr(dot);
}

// ---- undo

void TDocument::MarkModified() {
  if (pending_) {
    history_.Record(std::move(*pending_));
    pending_.reset();
  }
  version_ = ++lastVersion_;
  modified_ = true;
}

void TDocument::MarkSaved() {
  savedVersion_ = version_;
  modified_ = false;
}

TUndoState TDocument::CopyState(const TOverlayWish& overlay) const {
  TUndoState s;
  s.Page = Page();
  s.BitsPerPixel = bitsPerPixel_;
  s.BitsPerSample = Params().BitsPerSample;
  s.SamplesPerPixel = Params().SamplesPerPixel;
  s.Regions = analysis_.RegionList;
  s.Areas = analysis_.AreaList;
  s.TextMode = textMode_;
  s.Overlay = overlay;
  s.Version = version_;
  return s;
}

// The current state without copying the pixels: the page is moved out.
TUndoState TDocument::TakeState(const TOverlayWish& overlay) {
  TUndoState s;
  s.Page.Swap(Page());
  s.BitsPerPixel = bitsPerPixel_;
  s.BitsPerSample = Params().BitsPerSample;
  s.SamplesPerPixel = Params().SamplesPerPixel;
  s.Regions = std::move(analysis_.RegionList);
  s.Areas = std::move(analysis_.AreaList);
  s.TextMode = textMode_;
  s.Overlay = overlay;
  s.Version = version_;
  return s;
}

void TDocument::PutState(TUndoState s, TOverlayWish& overlay) {
  Page().Swap(s.Page);
  Page().Touch();
  bitsPerPixel_ = s.BitsPerPixel;
  Params().BitsPerSample = s.BitsPerSample;
  Params().SamplesPerPixel = s.SamplesPerPixel;
  analysis_.RegionList = std::move(s.Regions);
  analysis_.AreaList = std::move(s.Areas);
  textMode_ = s.TextMode;
  overlay = s.Overlay;
  version_ = s.Version;
  modified_ = version_ != savedVersion_;
}

void TDocument::BeginEdit(const TOverlayWish& overlay) {
  if (editDepth_++ == 0) pending_ = std::make_unique<TUndoState>(CopyState(overlay));
}

void TDocument::EndEdit() {
  if (editDepth_ > 0 && --editDepth_ == 0) pending_.reset();
}

bool TDocument::Undo(TOverlayWish& overlay) {
  if (!history_.CanUndo()) return false;
  PutState(history_.Undo(TakeState(overlay)), overlay);
  return true;
}

bool TDocument::Redo(TOverlayWish& overlay) {
  if (!history_.CanRedo()) return false;
  PutState(history_.Redo(TakeState(overlay)), overlay);
  return true;
}
