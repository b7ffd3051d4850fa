#include "Document.h"

#include <filesystem>
#include <system_error>

#include "DocumentLogic.h"
#include "analysis/Lists.h"
#include "imageio/Stream.h"

namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

int32_t PageCount(TDocFormat format, const std::string& name) {
  try {
    return format == TDocFormat::dfTIFF ? EnumTIFFIm(name) : EnumGifIm(name);
  } catch (const std::exception&) {
    return 0;  // not a file of that format: it is simply replaced
  }
}

int32_t ParamsDepth(const TIOParamsVals& p) { return p.BitsPerSample * p.SamplesPerPixel; }

}  // namespace

TDocument::TDocument() : ownHost_(std::make_unique<TPlainImageHost>()), ownIo_(std::make_unique<TImageBoxIO>()) {
  io_ = ownIo_.get();
  io_->SetAttachedImageBox(ownHost_.get());
  InstallLZWCoders(io_->Params());
}

TDocument::TDocument(TImageBoxIO& io) : io_(&io) { InstallLZWCoders(io_->Params()); }

TDocument::~TDocument() = default;

void TDocument::TakeDepthFromParams() {
  bitsPerPixel_ = ParamsDepth(Params());
  bitsPerSample_ = Params().BitsPerSample;
  samplesPerPixel_ = Params().SamplesPerPixel;
}

std::string TDocument::KeysFileName() const { return doclogic::KeysFileName(PageFileName()); }

void TDocument::LeaveTextMode() {
  textMode_ = false;
  analysis_.RegionList.Clear();
  analysis_.AreaList.Clear();
}

// List files are kept beside a page by name only: a copy written over the
// page (or another program) may leave lists of another image there. A record
// with no pixel on this page (or with its corners reversed) cannot describe
// it and is dropped; one reaching over an edge is kept, drawing clips it.
bool TDocument::LoadLists() {
  analysis_.LoadListsFromFile(PageFileName());
  const int64_t w = Page().Width(), h = Page().Height();
  const auto off = [&](const auto& r) {
    return r.Left > r.Right || r.Top > r.Bottom || r.Right < 0 || r.Bottom < 0 || r.Left >= w || r.Top >= h;
  };
  std::erase_if(analysis_.RegionList.Items(), off);
  std::erase_if(analysis_.AreaList.Items(), off);
  return analysis_.AreaList.Count() > 0 && analysis_.RegionList.Count() > 0;
}
bool TDocument::SaveLists() const { return analysis_.SaveListsToFile(PageFileName()); }

void TDocument::Load(const std::string& name) {
  if (!FileExists(name)) throw EFOpenError("Cannot open file \"" + name + "\"");
  // The I/O part only opens a PNG and decodes no pixels: say so rather than "no image".
  if (LowerFileExtension(name) == ".png") throw ENotLoaded("Формат PNG не открывается: " + name);
  TPlainImageHost scratch;
  TImageBoxIO reader;
  reader.SetAttachedImageBox(&scratch);
  reader.AssignParams(*io_);
  reader.Params().FileName.clear();
  reader.OnProgress = io_->OnProgress;
  reader.MsgLanguage = io_->MsgLanguage;
  reader.StreamHeaders = io_->StreamHeaders;
  reader.SetBackground(io_->Background());
  reader.LoadFromFile(name);

  TBitmap* loaded = scratch.GetFBitmap();
  if (reader.Params().FileName.empty()) throw ENotLoaded("Формат файла не поддерживается: " + name);
  if (loaded->Empty()) throw ENotLoaded("Файл не содержит изображения: " + name);

  TBitmap* target = io_->Bitmap();
  if (!target) throw ENotLoaded("Нет изображения для загрузки: " + name);
  target->Swap(*loaded);
  target->Touch();
  io_->AssignParams(reader);
  if (TImageHost* view = io_->AttachedImageBox()) view->SetDpi(scratch.DpiX(), scratch.DpiY());
  io_->Update();

  sourceName_ = name;
  sourceTiffPage_ = reader.Params().TIFF_ImageIndex;
  sourceGifImage_ = reader.Params().GIF_ImageIndex;
  TakeDepthFromParams();
  modified_ = false;
  hasPage_ = true;
  PageLoaded(name);
}

void TDocument::Open(const std::string& name) {
  Load(name);
  fileName_ = name;
}

void TDocument::OpenPage(const std::string& name, int32_t page) {
  if (!FileExists(name)) throw EFOpenError("Cannot open file \"" + name + "\"");
  // A page that does not load leaves the indexes, and so Reload, as they were.
  const int32_t tiffIndex = Params().TIFF_ImageIndex;
  const int32_t gifIndex = Params().GIF_ImageIndex;
  struct TRestore {
    TIOParamsVals& p;
    int32_t tiff, gif;
    bool done = false;
    ~TRestore() {
      if (done) return;
      p.TIFF_ImageIndex = tiff;
      p.GIF_ImageIndex = gif;
    }
  } restore{Params(), tiffIndex, gifIndex};
  Params().TIFF_ImageIndex = page;
  Params().GIF_ImageIndex = page;
  // The TIFF reader passes over a page the file does not have; here that is an error.
  if (FindFileFormat(name) == "TIF" && page != 0) {
    const int32_t pages = EnumTIFFIm(name);
    if (page < 0 || page >= pages)
      throw EInvalidGraphic("\"" + name + "\" has no page " + std::to_string(page) + " (pages 0 to " +
                            std::to_string(pages - 1) + ")");
  }
  Open(name);
  restore.done = true;
}

// The page is deleted from a copy of the file and the page image inserted
// there at its index; the copy replaces the file only when both succeeded.
void TDocument::ReplacePage(TDocFormat format, int32_t page) {
  EditFileCopy(fileName_, [&](TSafeFileWriter& copy) {
    if (format == TDocFormat::dfTIFF) {
      DeleteTIFFIm(copy.TempName(), page);
      Params().TIFF_ImageIndex = page;
      return io_->InsertToFileTIFF(copy.TempName());
    }
    DeleteGifIm(copy.TempName(), page);
    Params().GIF_ImageIndex = page;
    return io_->InsertToFileGif(copy.TempName());
  });
}

void TDocument::WriteWithSaveParams(TDocFormat format, const std::function<void(TIOParamsVals&)>& adjust,
                                    const std::function<void()>& write) {
  TIOParamsVals& p = Params();
  // A page that was never loaded (made in memory) has the depth its parameters say.
  if (bitsPerPixel_ == 0) TakeDepthFromParams();
  const auto restore = [&] {
    p.BitsPerSample = bitsPerSample_;
    p.SamplesPerPixel = samplesPerPixel_;
  };
  restore();
  SetDocSaveParams(p, format, bitsPerPixel_);
  if (adjust) adjust(p);
  try {
    write();
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

bool TDocument::SaveImage() {
  const TDocFormat format = DocSaveFormat(fileName_);
  if (format == TDocFormat::dfNone) return false;
  WriteWithSaveParams(format, {}, [&] {
    const bool pages = format == TDocFormat::dfTIFF || format == TDocFormat::dfGIF;
    if (pages && SameFile(fileName_, sourceName_) && PageCount(format, fileName_) > 1)
      ReplacePage(format, format == TDocFormat::dfTIFF ? sourceTiffPage_ : sourceGifImage_);
    else
      WriteDocument(*io_, format, fileName_);
  });
  return true;
}

bool TDocument::Save() {
  if (!SaveImage()) return false;
  FileWritten(fileName_);
  SaveLists();
  MarkSaved();
  return true;
}

bool TDocument::Export(const std::string& name, const std::function<void(TIOParamsVals&)>& adjust) {
  const TDocFormat format = DocSaveFormat(name);
  if (format == TDocFormat::dfNone) return false;
  WriteWithSaveParams(format, adjust, [&] { WriteDocument(*io_, format, name); });
  return true;
}
