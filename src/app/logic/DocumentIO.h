// Loading a document image so that a failed or empty load changes nothing.
#pragma once

#include <stdexcept>
#include <string>

#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "imaging/ImageHost.h"

namespace doclogic {

// A file the I/O part did not load (an extension it does not read, a PNG,
// whose pixels are not decoded).
class ENotLoaded : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the document remembers of the file it was read from.
struct TOpenedFile {
  std::string name;
  int32_t tiffPage = 0;  // TIFF_ImageIndex the page was read with
  int32_t gifImage = 0;  // GIF_ImageIndex likewise
};

// Reads `name` by its extension into a scratch bitmap with the parameters,
// hooks and progress of `io`, and only when that produced an image moves
// it into the bitmap `io` is attached to, together with the parameters the
// reader found; then `io`'s Update. A reader error, an extension the I/O
// part does not read or a load that decoded no pixels leaves the document's
// bitmap and parameters exactly as they were: errors pass through,
// the others raise ENotLoaded.
TOpenedFile LoadDocumentImage(TImageBoxIO& io, const std::string& name);

// Writes the document image to `docFileName` with the writer and the
// parameters its extension selects (the Save table), through a temporary
// file, so a failing writer leaves the old file as it was. Saving back into
// the multi-page TIFF or multi-image GIF the document was read from replaces
// only the page that was shown and keeps the others. Returns false, having
// written nothing, when the extension is none of the five.
bool SaveDocumentImage(TImageBoxIO& io, const std::string& docFileName, const TOpenedFile& opened);

}  // namespace doclogic
