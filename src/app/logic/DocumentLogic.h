// Rules of the document commands that need no window: the caption, the
// keys file name, the colour-depth list and the print placement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace doclogic {

// The file-name part of a path: what follows the last '/' (the whole name
// when there is none).
std::string FileNamePart(const std::string& path);
// "Pagorin:  " followed by the file-name part of the document name.
std::string DocCaption(const std::string& docFileName);

// A message about the file `fileName`: `reason` as it is when it names the
// file already, else `what` "fileName": reason.
std::string FileMessage(const std::string& what, const std::string& fileName, const std::string& reason);

// The keys image of a document, beside it in its folder: page.tif has
// page_keys.bmp (the rule of KeysFileName in pseudotext/KeysAssembly.h,
// which also settles names without a three-letter extension).
std::string KeysFileName(const std::string& docFileName);

// The colour-depth list of the "Документ" tool bar and its submenu.
struct TDepthItem {
  const char* listText;  // item of BPPComboBox
  int depth;             // bits
};
inline constexpr TDepthItem kDepthItems[] = {
    {"1 bit ", 1}, {"4 bit ", 4}, {"8 bit ", 8}, {"16 bit", 16}, {"24 bit", 24}, {"32 bit", 32}};
inline constexpr int kDepthItemCount = 6;

// The list index that shows a document depth; none for a depth not listed.
std::optional<int> DepthIndex(int bitsPerPixel);
// The depth a list index stands for; `docBitsPerPixel` when no item is
// selected (index outside the list).
int DepthOfIndex(int index, int docBitsPerPixel);
// The colour count a depth asks of the conversion: 2 raised to the depth.
int64_t ColorsForDepth(int depth);
// Choosing the depth the document already has does nothing.
inline bool DepthChangeNeeded(int depth, int docBitsPerPixel) { return depth != docBitsPerPixel; }

// Where a bitmap of W x H goes on a printer page of PW x PH device pixels:
// scaled up or down until it touches the page in one direction, keeping its
// proportions, and centred. The drawing rectangle has its right and bottom
// edges exclusive at left + w - 1 and top + h - 1.
struct TPrintPlacement {
  int32_t left = 0;
  int32_t top = 0;
  int32_t w = 0;
  int32_t h = 0;
  int32_t Right() const { return left + w - 1; }
  int32_t Bottom() const { return top + h - 1; }
};
// An empty bitmap or page gives an empty placement (nothing is drawn).
TPrintPlacement PrintPlacement(int32_t W, int32_t H, int32_t PW, int32_t PH);

}  // namespace doclogic
