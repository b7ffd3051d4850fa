// The save table of the document: the writer and its parameters chosen by
// the extension of the document name (TDocument::Save and Export use it).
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

// Installs the LZW coders into a parameter record (every TDocument does).
void InstallLZWCoders(TIOParamsVals& params);
