#include "DocumentIO.h"

namespace doclogic {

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
  if (reader.Params().FileName.empty() || loaded->Empty())
    throw ENotLoaded("Формат файла не поддерживается: " + name);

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

}  // namespace doclogic
