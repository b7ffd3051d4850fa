// The marked regions assembled into one picture, group under group, for
// "Копировать в файл..." (a group is a line of marked text) and
// "Копировать в ключи" (a group is one word); the BMP those pictures and
// the pseudo-text image are written as; and the keys file's name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/Records.h"
#include "imaging/Bitmap.h"

enum class TAssemblyRule {
  arLines,  // "Копировать в файл...": a run of marked regions going right
  arWords,  // "Копировать в ключи": such a run whose gaps are at most half a cell wide
};

struct TAssemblyGroup {
  std::vector<int32_t> Regions;  // indices in the region list: marked ones and bridged unmarked ones
  int32_t GL = 0, GT = 0, GR = 0, GB = 0;  // the group's box on the page (its marked regions)
  int32_t GH = 0;                          // the largest cell height of its marked regions
  int64_t Y = 0;                           // the group's top row in the picture
};

struct TAssembly {
  std::vector<TAssemblyGroup> Groups;
  int64_t Width = 10;  // the picture starts 10 x 10 and grows to hold every group
  int64_t Height = 10;
};

// The groups of the marked regions, in list order, and the picture's size.
// Each group is copied at natural size, left-aligned at its left edge GL,
// its top GT at row Y; Y advances by trunc(GH * SpV) per group. Regions
// come from untrusted lists: each is clipped to the page, and one wholly
// off the page (or with crossed edges) is left out as if it were not in
// the list; cell heights count between 0 and the page's height.
TAssembly AssemblyGroups(const TRegionList& regions, TAssemblyRule rule, double spV, const TBitmap& page);

// The picture of AssemblyGroups: white, the page's pixel format, every
// region of every group copied 1:1 from the page.
TBitmap AssembleMarkedRegions(const TBitmap& page, const TRegionList& regions, TAssemblyRule rule, double spV);

// Writes a 1-bit or 24-bit bitmap as an uncompressed BMP with the 40-byte
// header in its own pixel format (1 bit with the colour table black,
// white), through a temporary file renamed over `fileName`, so a failure
// leaves the old file as it was. Other formats throw EInvalidGraphic.
void SaveBitmapBMP(const TBitmap& bmp, const std::string& fileName, int32_t dpiX = 0, int32_t dpiY = 0);

// The keys file of a document, beside it in its folder: a name with a
// three-letter extension loses it (x.tif -> x_keys.bmp); any other
// extension is dropped likewise (scan.tiff -> scan_keys.bmp) and a name
// without one keeps its whole name (page -> page_keys.bmp, a.b/c ->
// a.b/c_keys.bmp). Names are UTF-8; letters are characters, not bytes.
std::string KeysFileName(const std::string& docFileName);
