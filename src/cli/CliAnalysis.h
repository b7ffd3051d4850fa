// What the pseudo-text verbs share: the analysis options and the display
// options given on the command line, the analysis run as the window runs
// it, lists of integers ("X,Y", "L,T,R,B") and the BMP output.
#pragma once

#include <string>
#include <vector>

#include "CliCommon.h"
#include "analysis/Options.h"
#include "imaging/Bitmap.h"

// The options of the analysis (--SpY, --SpGY, --SpX, --SpChar).
inline const std::set<std::string> kAnalysisOptionNames = {"--SpY", "--SpGY", "--SpX", "--SpChar"};

// A number option that must be greater than 0; `current` when absent.
double PositiveOption(const TParsedArgs& a, const std::string& name, double current);
// Every option of `names` present in `a` replaces its field of `o`
// (--SpY, --SpGY, --SpX, --SpChar, --SpV, --FontSize).
void ReadOptions(const TParsedArgs& a, const std::set<std::string>& names, TAnalysisOptions& o);

// "a,b,..." with exactly `count` integers, for option `name`.
std::vector<int32_t> IntList(const std::string& text, size_t count, const std::string& name);

// The analysis of "Псевдо&текст" on the document's page, with `options`.
// It runs on a copy, as the window puts the page's pixels back after its
// run: the lists describe the page, whose pixels stay as read.
void AnalysePage(TCliDocument& doc, const TAnalysisOptions& options);

// Takes every "NAME VALUE" pair out of `args` (for a short option such as
// -o, which ParseArgs does not know, and for options that may repeat) and
// returns the values in order; NAME as the last argument is a usage error.
std::vector<std::string> TakeOption(TArgs& args, const std::string& name);

// OUT of -o: given once, and a .bmp name (the only format these verbs write).
std::string BmpOutput(const std::vector<std::string>& values);
// Writes `bmp` to `name` as the window writes its BMP copies: through a
// temporary file, so a failure leaves no partial file and an old one as it was.
void WriteBmpOutput(const TBitmap& bmp, const std::string& name, const TCliDocument& doc);
