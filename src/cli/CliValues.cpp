#include "CliValues.h"

#include <cstdint>

#include "CliCommon.h"
#include "analysis/Options.h"

namespace {

// A decimal integer: an optional '-' and digits only, within 64 bits.
bool StrictInteger(const std::string& s, int64_t& v) {
  size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
  if (i == s.size() || s.size() - i > 18) return false;
  int64_t n = 0;
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    n = n * 10 + (s[i] - '0');
  }
  v = s[0] == '-' ? -n : n;
  return true;
}

}  // namespace

std::vector<int32_t> CliIntegers(const std::string& option, const std::string& text, size_t count,
                                 const std::string& shape) {
  std::vector<int32_t> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int64_t v = 0;
    if (!StrictInteger(part, v) || v < INT32_MIN || v > INT32_MAX || out.size() == count) {
      out.clear();
      break;
    }
    out.push_back(int32_t(v));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (out.size() != count) throw EUsage(option + " needs " + shape + " (integers), not '" + text + "'");
  return out;
}

double CliPositive(const std::string& option, const std::string& text) {
  double v = 0;
  try {
    v = StrToFloat(text, ".");
  } catch (const EConvertError&) {
    throw EUsage(option + " needs a number, not '" + text + "'");
  }
  if (!(v > 0)) throw EUsage(option + " must be greater than 0");
  return v;
}

int32_t CliPage(const std::string& text) {
  int64_t v = 0;
  if (!StrictInteger(text, v) || v < 0 || v > INT32_MAX) throw EUsage("--page needs a page number, not '" + text + "'");
  return int32_t(v);
}
