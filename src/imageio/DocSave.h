// The document's Save: the writer and its parameters chosen by the
// extension of the document name. The main window and pagorin-cli share it.
#pragma once

#include <cstdint>
#include <string>

#include "Imageboxio.h"

enum class TDocFormat { dfNone, dfBMP, dfGIF, dfPCX, dfJPEG, dfTIFF };

// ".bmp", ".gif", ".pcx", ".jpg", ".tif" in any letter case; anything else
// (".jpeg" and ".tiff" included) is dfNone.
TDocFormat DocSaveFormat(const std::string& fileName);

// Sets the parameters the Save command sets for `format`, given the
// document's bits per pixel (BitsPerSample x SamplesPerPixel).
void SetDocSaveParams(TIOParamsVals& params, TDocFormat format, int32_t bpp);

// Writes with the entry point of `format` (a temporary file renamed over
// the target when the writer finished). dfNone writes nothing.
void WriteDocument(TImageBoxIO& io, TDocFormat format, const std::string& fileName);

// All of the above; false when the extension is none of the five and
// nothing was written.
bool SaveDocument(TImageBoxIO& io, const std::string& fileName, int32_t bpp);

// Installs the LZW coders into a parameter record, as the application does
// at start-up.
void InstallLZWCoders(TIOParamsVals& params);
