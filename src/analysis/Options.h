// The six options of pseudo-text mode and the rules of their dialog: what
// the edits show and how their texts become options.
#pragma once

#include <array>
#include <stdexcept>
#include <string>

struct TAnalysisOptions {
  double SpY = 2.0;       // vertical gap between areas, in character heights
  double SpGY = 3.0;      // vertical gap between sections, in character heights
  double SpX = 2.0;       // horizontal gap between columns, in character widths
  double SpChar = 0.5;    // allowed spread of letter height within a block
  double SpV = 2.1;       // line spacing of the pseudo-text display
  double FontSize = 14.0; // letter height of the pseudo-text display, pixels
  // Cleaning before the analysis run (PageCleanup.h); off, the run sees the
  // page as it is.
  bool RemoveBorderFirst = false;
  bool DeskewFirst = false;
};

// A text that is not a number.
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A number in the user's notation: optional blanks, sign, digits with the
// locale's decimal point, optional exponent. Anything else throws
// EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(const std::string& text, const std::string& decimalPoint);

// The edits of the dialog, top to bottom on its two pages.
enum TOptionEdit { oeSpY, oeSpGY, oeSpX, oeSpChar, oeSpV, oeFontSize };
inline constexpr int kOptionEditCount = 6;
using TOptionTexts = std::array<std::string, kOptionEditCount>;

// The labels of the edits, in the same order.
extern const std::array<const char*, kOptionEditCount> kOptionLabels;

// What the edits show when the dialog is activated.
TOptionTexts OptionTexts(const TAnalysisOptions& options, const std::string& decimalPoint);

// "OK": the edits are read in the order SpY, SpGY, SpChar, SpX, SpV,
// FontSize; a value above 0 replaces its option, 0 and negatives are
// ignored. A text that is no number throws; the options read before it
// keep their new values.
void ApplyOptionTexts(TAnalysisOptions& options, const TOptionTexts& texts, const std::string& decimalPoint);
