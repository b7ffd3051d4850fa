#include "DocumentIO.h"

#include <atomic>
#include <filesystem>
#include <system_error>

namespace doclogic {
namespace fs = std::filesystem;

namespace {

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec) && !ec;
}

// A fresh name beside `target` for the copy that is edited.
std::string TempBeside(const std::string& target) {
  static std::atomic<unsigned> counter{0};
  for (;;) {
    const std::string name = target + ".~pg" + std::to_string(counter++);
    if (!fs::exists(name)) return name;
  }
}

// Replaces one page of a multi-page file: the page is deleted from a copy,
// the document image inserted there at its index, and the copy renamed
// over the file only when both steps succeeded.
void ReplacePage(TImageBoxIO& io, TDocFormat format, const std::string& target, int32_t page) {
  const std::string copy = TempBeside(target);
  try {
    fs::copy_file(target, copy);
    if (format == TDocFormat::dfTIFF) {
      DeleteTIFFIm(copy, page);
      io.Params().TIFF_ImageIndex = page;
      io.InsertToFileTIFF(copy);
    } else {
      DeleteGifIm(copy, page);
      io.Params().GIF_ImageIndex = page;
      io.InsertToFileGif(copy);
    }
    fs::rename(copy, target);
  } catch (...) {
    std::error_code ec;
    fs::remove(copy, ec);
    throw;
  }
}

int32_t PageCount(TDocFormat format, const std::string& name) {
  try {
    return format == TDocFormat::dfTIFF ? EnumTIFFIm(name) : EnumGifIm(name);
  } catch (const std::exception&) {
    return 0;  // not a file of that format: it is simply replaced
  }
}

}  // namespace

TOpenedFile LoadDocumentImage(TImageBoxIO& io, const std::string& name) {
  TPlainImageHost scratch;
  TImageBoxIO reader;
  reader.SetAttachedImageBox(&scratch);
  reader.AssignParams(io);
  reader.Params().FileName.clear();
  reader.OnProgress = io.OnProgress;
  reader.MsgLanguage = io.MsgLanguage;
  reader.StreamHeaders = io.StreamHeaders;
  reader.SetBackground(io.Background());
  reader.LoadFromFile(name);

  TBitmap* loaded = scratch.GetFBitmap();
  if (reader.Params().FileName.empty()) throw ENotLoaded("Формат файла не поддерживается: " + name);
  // A file of a format we read that holds no picture (a GIF with no image).
  if (loaded->Empty()) throw ENotLoaded("Файл не содержит изображения: " + name);

  TBitmap* target = io.Bitmap();
  if (!target) throw ENotLoaded("Нет изображения для загрузки: " + name);
  target->Swap(*loaded);
  target->Touch();
  io.AssignParams(reader);
  if (TImageHost* view = io.AttachedImageBox()) view->SetDpi(scratch.DpiX(), scratch.DpiY());
  io.Update();

  TOpenedFile opened;
  opened.name = name;
  opened.tiffPage = reader.Params().TIFF_ImageIndex;
  opened.gifImage = reader.Params().GIF_ImageIndex;
  return opened;
}

bool SaveDocumentImage(TImageBoxIO& io, const std::string& docFileName, const TOpenedFile& opened) {
  const TDocFormat format = DocSaveFormat(docFileName);
  if (format == TDocFormat::dfNone) return false;
  TIOParamsVals& p = io.Params();
  SetDocSaveParams(p, format, p.BitsPerSample * p.SamplesPerPixel);
  const bool pages = format == TDocFormat::dfTIFF || format == TDocFormat::dfGIF;
  if (pages && SameFile(docFileName, opened.name) && PageCount(format, docFileName) > 1) {
    ReplacePage(io, format, docFileName, format == TDocFormat::dfTIFF ? opened.tiffPage : opened.gifImage);
    return true;
  }
  WriteDocument(io, format, docFileName);
  return true;
}

}  // namespace doclogic
