#include "CliCleanup.h"

#include <charconv>

TPageCleanup CleanupFlags(const TParsedArgs& a) {
  return {.removeBorder = a.Has(kRemoveBorderFlag), .deskew = a.Has(kDeskewFlag)};
}

std::string FixedTwo(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  std::string s(buf, r.ptr);
  return s == "-0.00" ? "0.00" : s;
}
