// The cleaning flags of convert and analyse (--remove-border, --deskew),
// and how a skew is written in JSON.
#pragma once

#include <string>

#include "CliCommon.h"
#include "analysis/PageCleanup.h"

inline constexpr const char* kDeskewFlag = "--deskew";
inline constexpr const char* kRemoveBorderFlag = "--remove-border";

// What the flags ask for.
TPageCleanup CleanupFlags(const TParsedArgs& a);

// A number with two decimals, whatever the locale.
std::string FixedTwo(double v);
