#include "Imageboxio.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <string_view>

#include "Bmpfilt.h"
#include "Giffilter.h"
#include "Icofilt.h"
#include "Jpegfilt.h"
#include "Pcxfilter.h"
#include "Tiffilt.h"

TImageBoxIO::TImageBoxIO() : params_(this) {}

TImageBoxIO::~TImageBoxIO() { Detach(); }

void TImageBoxIO::Detach() {
  TImageHost* h = view_ ? view_ : picture_;
  if (h) {
    h->RemoveBitmapChangeEvent(changeId_);
    h->RemoveFreeNotification(freeId_);
  }
  view_ = picture_ = nullptr;
}

void TImageBoxIO::SetAttachedImageBox(TImageHost* view) {
  Detach();
  view_ = view;
  bitmap_ = view ? view->GetFBitmap() : nullptr;
  if (view) {
    changeId_ = view->RegisterBitmapChangeEvent([this] { RefetchBitmap(); });
    freeId_ = view->AddFreeNotification([this] {
      view_ = nullptr;
      bitmap_ = nullptr;
    });
  }
}

void TImageBoxIO::SetAttachedTImage(TImageHost* picture) {
  Detach();
  picture_ = picture;
  bitmap_ = picture ? picture->GetFBitmap() : nullptr;
  if (picture)
    freeId_ = picture->AddFreeNotification([this] {
      picture_ = nullptr;
      bitmap_ = nullptr;
    });
}

void TImageBoxIO::SetAttachedBitmap(TBitmap* bitmap) {
  if (!bitmap && (view_ || picture_)) return;
  Detach();
  bitmap_ = bitmap;
}

void TImageBoxIO::RefetchBitmap() {
  if (view_) bitmap_ = view_->GetFBitmap();
}

TRGB TImageBoxIO::Background() const { return view_ ? view_->GetBackground() : background_; }

void TImageBoxIO::SetBackground(const TRGB& c) {
  if (view_) view_->SetBackground(c);
  else background_ = c;
}

void TImageBoxIO::Update() {
  if (view_) {
    view_->Update();
    view_->ImageChange();
  } else if (bitmap_) {
    bitmap_->Touch();
  }
}

void TImageBoxIO::Clear() {
  if (bitmap_) bitmap_->Fill(Background());
}

void TImageBoxIO::DefaultResolution(int32_t& dpiX, int32_t& dpiY) const {
  if (view_) {
    dpiX = view_->DpiX();
    dpiY = view_->DpiY();
  }
}

void TImageBoxIO::DefaultSize(int32_t& width, int32_t& height) const {
  if (bitmap_) {
    width = bitmap_->Width();
    height = bitmap_->Height();
  }
}

TProgressRec TImageBoxIO::MakeProgress() {
  TProgressRec p;
  p.fOnProgress = OnProgress;
  p.Sender = this;
  return p;
}

namespace {

constexpr size_t kStreamHeaderSize = 12;

struct TStreamHeader {
  char magic[4] = {};
  uint32_t length = 0;
  bool complete = false;
};

TStreamHeader ReadStreamHeader(TStream& stream) {
  uint8_t b[kStreamHeaderSize] = {};
  TStreamHeader h;
  h.complete = stream.Read(b, sizeof b) == sizeof b;
  std::memcpy(h.magic, b, 4);
  h.length = uint32_t(b[8]) | (uint32_t(b[9]) << 8) | (uint32_t(b[10]) << 16) | (uint32_t(b[11]) << 24);
  return h;
}

bool MagicIs(const TStreamHeader& h, const char* magic, size_t n) {
  return h.complete && std::memcmp(h.magic, magic, n) == 0;
}

// Writes 12 placeholder bytes, runs the writer, then fills the header in.
void WriteWithStreamHeader(TStream& stream, const char magic[4], const std::function<void()>& writer) {
  const int64_t start = stream.Position();
  const uint8_t zeros[kStreamHeaderSize] = {};
  stream.Write(zeros, sizeof zeros);
  writer();
  const int64_t end = stream.Position();
  stream.Seek(start);
  stream.Write(magic, 4);
  stream.WriteU32LE(0);
  stream.WriteU32LE(uint32_t(end - start - int64_t(kStreamHeaderSize)));
  stream.Seek(end);
}

// Another pixel format (a picture control's 8-bit bitmap, say) becomes 24-bit.
void ConvertForeignTo24(TBitmap& bitmap) {
  if (bitmap.PixelFormat() != TPixelFormat::pfOther) return;
  TBitmap out(bitmap.Width(), bitmap.Height(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < bitmap.Height(); ++y) {
    TRGB* row = reinterpret_cast<TRGB*>(out.ScanLine(y));
    for (int32_t x = 0; x < bitmap.Width(); ++x) row[x] = bitmap.Pixel(x, y);
  }
  bitmap.Swap(out);
}

}  // namespace

std::string LowerFileExtension(const std::string& name) {
  const size_t dot = name.find_last_of('.');
  const size_t slash = name.find_last_of("/\\");
  if (dot == std::string::npos || (slash != std::string::npos && slash > dot)) return std::string();
  std::string ext = name.substr(dot);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// ---- common frames ----

void TImageBoxIO::AfterLoad(const std::string& fileName) {
  params_.FileName = fileName;
  AfterStreamLoad();
}

void TImageBoxIO::AfterStreamLoad() {
  if (view_) view_->SetDpi(params_.DpiX, params_.DpiY);
  Update();
}

void TImageBoxIO::AfterGifLoad() {
  SetBackground(params_.GIF_FlagTranspColor ? params_.GIF_TranspColor : params_.GIF_Background);
}

bool TImageBoxIO::PrepareSave() {
  if (!bitmap_) return false;
  ConvertForeignTo24(*bitmap_);
  return true;
}

// ---- choice by extension ----

void TImageBoxIO::LoadFromFile(const std::string& name) {
  const std::string ext = LowerFileExtension(name);
  if (ext == ".jpg" || ext == ".jpeg") LoadFromFileJpeg(name);
  else if (ext == ".png") LoadFromFilePNG(name);
  else if (ext == ".tif" || ext == ".tiff") LoadFromFileTIFF(name);
  else if (ext == ".pcx") LoadFromFilePCX(name);
  else if (ext == ".gif") LoadFromFileGif(name);
  else if (ext == ".wmf" || ext == ".emf") LoadFromFileMetafile(name);
  else if (ext == ".bmp") LoadFromFileBMP(name);
  else if (ext == ".cur") LoadFromFileCUR(name);
  else if (ext == ".ico") LoadFromFileICO(name);
  else params_.FileName.clear();
}

void TImageBoxIO::SaveToFile(const std::string& name) {
  const std::string ext = LowerFileExtension(name);
  if (ext == ".jpg" || ext == ".jpeg") SaveToFileJpeg(name);
  else if (ext == ".pcx") SaveToFilePCX(name);
  else if (ext == ".gif") SaveToFileGif(name);
  else if (ext == ".tif" || ext == ".tiff") SaveToFileTIFF(name);
  else SaveToFileBMP(name);
}

// ---- the messages of failed reads ----

namespace {

// What an entry point turns a failure into: the failures it catches (every
// error, or only a codec's invalid-graphic error; others pass unchanged),
// the message it raises, and whether the codec's own message goes first
// ("reason : message") so that the user sees why.
enum class TCatches { AnyError, InvalidGraphic };
struct TReadFailure {
  TCatches catches;
  const char* message;
  bool withReason;
};

enum class TEntry {
  BmpFile, BmpStream, TiffFile, TiffStream, GifFile, GifStream, PcxFile, PcxStream, JpegFile, JpegStream,
  IcoFile, CurFile, GifEdit, Count
};

constexpr TReadFailure kReadFailures[] = {
    /* BmpFile    */ {TCatches::AnyError, "unrecognized BMP", false},
    /* BmpStream  */ {TCatches::InvalidGraphic, "unrecognized BMP stream", false},
    /* TiffFile   */ {TCatches::InvalidGraphic, "unrecognized TIFF", true},
    /* TiffStream */ {TCatches::InvalidGraphic, "unrecognized TIFF stream", true},
    /* GifFile    */ {TCatches::AnyError, "unrecognized GIF", true},
    /* GifStream  */ {TCatches::InvalidGraphic, "unrecognized GIF stream", true},
    /* PcxFile    */ {TCatches::AnyError, "unrecognized PCX", false},
    /* PcxStream  */ {TCatches::InvalidGraphic, "unrecognized PCX stream", false},
    /* JpegFile   */ {TCatches::InvalidGraphic, "unrecognized JPEG", false},
    /* JpegStream */ {TCatches::AnyError, "unrecognized JPEG stream", false},
    /* IcoFile    */ {TCatches::AnyError, "unrecognized ICO", false},
    /* CurFile    */ {TCatches::AnyError, "unrecognized CUR", false},
    /* GifEdit    */ {TCatches::AnyError, "unrecognized GIF", false},  // inserting into or deleting from a GIF
};
static_assert(std::size(kReadFailures) == size_t(TEntry::Count));

[[noreturn]] void Raise(const TReadFailure& f, const char* reason) {
  // A reason that only repeats the message is not given twice.
  if (f.withReason && reason && std::string_view(reason) != f.message)
    throw EInvalidGraphic(std::string(reason) + " : " + f.message);
  throw EInvalidGraphic(f.message);
}

// Runs `work`, translating its failure as the entry's row says.
template <class F>
auto Translated(TEntry entry, F&& work) {
  const TReadFailure& f = kReadFailures[size_t(entry)];
  try {
    return work();
  } catch (const EInvalidGraphic& e) {
    Raise(f, e.what());
  } catch (const std::exception& e) {
    if (f.catches == TCatches::InvalidGraphic) throw;
    Raise(f, e.what());
  } catch (...) {
    if (f.catches == TCatches::InvalidGraphic) throw;
    Raise(f, nullptr);
  }
}

}  // namespace

// ---- loading from files ----

void TImageBoxIO::LoadFromFileBMP(const std::string& name) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::BmpFile, [&] {
    TFileStream f(name, TFileMode::fmOpenRead);
    BMPReadStream(f, *bitmap_, f.Size(), params_, p);
  });
  AfterLoad(name);
}

void TImageBoxIO::LoadFromFileTIFF(const std::string& name) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::TiffFile, [&] {
    TFileStream f(name, TFileMode::fmOpenRead);
    int32_t numImages = 0;
    TIFFReadStream(bitmap_, f, numImages, &params_, p);
  });
  AfterLoad(name);
}

void TImageBoxIO::LoadFromFileGif(const std::string& name) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::GifFile, [&] { ReadGif(name, *bitmap_, params_, p); });
  AfterGifLoad();
  AfterLoad(name);
}

void TImageBoxIO::LoadFromFilePCX(const std::string& name) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::PcxFile, [&] { ReadPcx(name, *bitmap_, params_, p); });
  AfterLoad(name);
}

void TImageBoxIO::LoadFromFileJpeg(const std::string& name) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::JpegFile, [&] {
    TFileStream f(name, TFileMode::fmOpenRead);
    ReadJPegStream(f, *bitmap_, params_, p);
  });
  AfterLoad(name);
}

void TImageBoxIO::LoadIcon(const std::string& name, bool cursor) {
  if (!bitmap_) return;
  const int32_t w = cursor ? params_.CUR_Width : params_.ICO_Width;
  const int32_t h = cursor ? params_.CUR_Height : params_.ICO_Height;
  Translated(cursor ? TEntry::CurFile : TEntry::IcoFile, [&] {
    const std::vector<uint8_t> data = ReadWholeFile(name);
    ReadIcoImage(data.data(), data.size(), cursor, w, h, *bitmap_);
  });
  params_.FileName = name;
  params_.BitsPerSample = 8;
  params_.SamplesPerPixel = 3;
  params_.Width = bitmap_->Width();
  params_.Height = bitmap_->Height();
  params_.DpiX = gSystemDPIX;
  params_.DpiY = gSystemDPIY;
  params_.FreeColorMap();
  AfterStreamLoad();
}

void TImageBoxIO::LoadFromFileICO(const std::string& name) { LoadIcon(name, false); }
void TImageBoxIO::LoadFromFileCUR(const std::string& name) { LoadIcon(name, true); }

void TImageBoxIO::LoadFromFilePNG(const std::string& name) {
  if (!bitmap_) return;
  // Only opened: PNG pixels are not decoded and the image stays as it was.
  { TFileStream f(name, TFileMode::fmOpenRead); }
  AfterLoad(name);
}

void TImageBoxIO::LoadFromFileMetafile(const std::string& name) {
  if (!bitmap_) return;
  // No metafile renderer in this program: every metafile is reported unrecognized.
  throw EInvalidGraphic("unrecognized WMF or EMF");
}

// ---- loading from streams ----

void TImageBoxIO::LoadFromStreamBMP(TStream& stream) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::BmpStream, [&] { BMPReadStream(stream, *bitmap_, 0, params_, p); });
  Update();
}

void TImageBoxIO::LoadFromStreamTIFF(TStream& stream) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  int64_t blockEnd = -1;
  Translated(TEntry::TiffStream, [&] {
    if (StreamHeaders) {
      const TStreamHeader h = ReadStreamHeader(stream);
      if (!MagicIs(h, "TIFF", 4)) throw EInvalidGraphic("unrecognized TIFF stream");
      blockEnd = stream.Position() + int64_t(h.length);
    }
    int32_t numImages = 0;
    TIFFReadStream(bitmap_, stream, numImages, &params_, p);
  });
  if (blockEnd >= 0) stream.Seek(blockEnd);
  AfterStreamLoad();
}

void TImageBoxIO::LoadFromStreamGif(TStream& stream) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  Translated(TEntry::GifStream, [&] { ReadGifStream(stream, *bitmap_, params_, p); });
  params_.FileName.clear();
  AfterGifLoad();
  Update();
}

void TImageBoxIO::LoadFromStreamPCX(TStream& stream) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  const int64_t start = stream.Position();
  int64_t blockEnd = -1;
  Translated(TEntry::PcxStream, [&] {
    int64_t size;
    if (StreamHeaders) {
      const TStreamHeader h = ReadStreamHeader(stream);
      if (!MagicIs(h, "PCX", 3)) throw EInvalidGraphic("unrecognized PCX stream");
      if (MagicIs(h, "PCX2", 4)) {
        size = int64_t(h.length);
        blockEnd = start + size + int64_t(kStreamHeaderSize);
      } else {
        // An older 4-byte header: the data runs to the end of the stream.
        stream.Seek(start + 4);
        size = stream.Remaining();
      }
    } else {
      size = stream.Remaining();
    }
    ReadPcxStream(stream, *bitmap_, params_, p, size);
  });
  if (blockEnd >= 0) stream.Seek(blockEnd);
  AfterStreamLoad();
}

void TImageBoxIO::LoadFromStreamJpeg(TStream& stream) {
  if (!bitmap_) return;
  TProgressRec p = MakeProgress();
  const int64_t start = stream.Position();
  int64_t blockEnd = -1;
  Translated(TEntry::JpegStream, [&] {
    const TStreamHeader h = ReadStreamHeader(stream);
    if (MagicIs(h, "JFIF", 4)) blockEnd = start + int64_t(h.length) + int64_t(kStreamHeaderSize);
    else stream.Seek(start);
    ReadJPegStream(stream, *bitmap_, params_, p);
  });
  if (blockEnd >= 0) stream.Seek(blockEnd);
  AfterStreamLoad();
}

// ---- saving to files: a temporary file renamed over the target when done ----

void TImageBoxIO::SaveToFileBMP(const std::string& name) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  TSafeFileWriter w(name);
  BMPWriteStream(w.Stream(), *bitmap_, params_, p);
  w.Commit();
}

void TImageBoxIO::SaveToFileTIFF(const std::string& name) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  TSafeFileWriter w(name);
  TIFFWriteStream(w.Stream(), false, *bitmap_, params_, p);
  w.Commit();
}

void TImageBoxIO::SaveToFileGif(const std::string& name) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  TSafeFileWriter w(name);
  WriteGifStream(w.Stream(), *bitmap_, params_, p);
  w.Commit();
}

void TImageBoxIO::SaveToFilePCX(const std::string& name) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  TSafeFileWriter w(name);
  WritePcxStream(w.Stream(), *bitmap_, params_, p);
  w.Commit();
}

void TImageBoxIO::SaveToFileJpeg(const std::string& name) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  TSafeFileWriter w(name);
  WriteJPegStream(w.Stream(), *bitmap_, params_, p);
  w.Commit();
}

// ---- saving to streams ----

void TImageBoxIO::SaveToStreamBMP(TStream& stream) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  BMPWriteStream(stream, *bitmap_, params_, p);
}

void TImageBoxIO::SaveToStreamTIFF(TStream& stream) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  const auto write = [&] { TIFFWriteStream(stream, false, *bitmap_, params_, p); };
  if (StreamHeaders) WriteWithStreamHeader(stream, "TIFF", write);
  else write();
}

void TImageBoxIO::SaveToStreamGif(TStream& stream) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  WriteGifStream(stream, *bitmap_, params_, p);
}

void TImageBoxIO::SaveToStreamPCX(TStream& stream) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  const auto write = [&] { WritePcxStream(stream, *bitmap_, params_, p); };
  if (StreamHeaders) WriteWithStreamHeader(stream, "PCX2", write);
  else write();
}

void TImageBoxIO::SaveToStreamJpeg(TStream& stream) {
  if (!PrepareSave()) return;
  TProgressRec p = MakeProgress();
  const auto write = [&] { WriteJPegStream(stream, *bitmap_, params_, p); };
  if (StreamHeaders) WriteWithStreamHeader(stream, "JFIF", write);
  else write();
}

// ---- multi-image files: edited on a copy that replaces the file when done ----

int32_t TImageBoxIO::InsertToFileTIFF(const std::string& name) {
  if (!PrepareSave()) return 0;
  TProgressRec p = MakeProgress();
  return EditFileCopy(name, [&](TSafeFileWriter& w) {
    return TIFFWriteStream(w.Stream(), true, *bitmap_, params_, p);
  });
}

int32_t TImageBoxIO::InsertToFileGif(const std::string& name) {
  if (!PrepareSave()) return 0;
  TProgressRec p = MakeProgress();
  params_.GIF_WinWidth = std::max(params_.GIF_WinWidth, bitmap_->Width() + params_.GIF_XPos);
  params_.GIF_WinHeight = std::max(params_.GIF_WinHeight, bitmap_->Height() + params_.GIF_YPos);
  return Translated(TEntry::GifEdit, [&] {
    return EditFileCopy(name, [&](TSafeFileWriter& w) {
      const int32_t n = _InsertGifIm(w.TempName(), *bitmap_, params_, p);
      _GifMakeAnimate(w.TempName(), 0, params_.GIF_WinWidth, params_.GIF_WinHeight);
      return n;
    });
  });
}

int32_t DeleteTIFFIm(const std::string& name, int32_t index) {
  return EditFileCopy(name, [&](TSafeFileWriter& w) { return _DeleteTIFFImStream(w.Stream(), index); });
}

int32_t DeleteGifIm(const std::string& name, int32_t index) {
  return Translated(TEntry::GifEdit, [&] {
    return EditFileCopy(name, [&](TSafeFileWriter& w) { return _DeleteGifIm(w.TempName(), index, true); });
  });
}

int32_t EnumTIFFIm(const std::string& name) {
  TFileStream f(name, TFileMode::fmOpenRead);
  return _EnumTIFFImStream(f);
}

int32_t EnumGifIm(const std::string& name) {
  try {
    return _DeleteGifIm(name, -1, false);
  } catch (...) {
    return 0;
  }
}

bool CheckAniGif(const std::string& name) {
  try {
    return _CheckGifAnimate(name);
  } catch (...) {
    return false;
  }
}

// ---- format sniffing ----

namespace {

// `n` bytes from `offset` read as a zero-terminated string.
std::string ProbeString(const uint8_t* head, size_t offset, size_t n) {
  std::string s(reinterpret_cast<const char*>(head + offset), n);
  const size_t z = s.find('\0');
  return z == std::string::npos ? s : s.substr(0, z);
}

}  // namespace

std::string FindStreamFormat(TStream& stream) {
  const int64_t pos = stream.Position();
  const int64_t size = stream.Size();
  uint8_t h[16] = {};
  stream.Read(h, sizeof h);
  stream.Seek(pos);
  if (size > 12 && h[0] == 0xFF && h[1] == 0xD8 && h[2] == 0xFF && h[3] == 0xE0 && ProbeString(h, 6, 5) == "JFIF")
    return "JPG";
  if (size > 12 && ProbeString(h, 0, 5) == "JFIF") return "JPG";
  if (size > 13 && std::memcmp(h, "GIF", 3) == 0) return "GIF";
  if (size > 12 && ProbeString(h, 0, 5) == "PCX2") return "PCX";
  if (size > 4 && ProbeString(h, 0, 4) == "PCX") return "PCX";
  if (size > 14 && h[0] == 'B' && h[1] == 'M') return "BMP";
  if (size > 128 && h[0] == 0x0A && h[1] <= 5) return "PCX";
  if (size > 12 && ProbeString(h, 0, 5) == "TIFF") return "TIF";
  if (size > 8 && ((h[0] == 'I' && h[1] == 'I') || (h[0] == 'M' && h[1] == 'M'))) return "TIF";
  return "";
}

std::string FindFileFormat(const std::string& name) {
  TFileStream f(name, TFileMode::fmOpenRead);
  return FindStreamFormat(f);
}
