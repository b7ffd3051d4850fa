#include <string>

#include "Commands.h"

// A verb's entry of the general usage text is its line ("  VERB ...") and
// the continuation lines indented deeper below it.
std::string CommandUsage(const std::string& usage, const std::string& verb) {
  std::string out;
  size_t pos = 0;
  bool inEntry = false;
  while (pos < usage.size()) {
    size_t end = usage.find('\n', pos);
    if (end == std::string::npos) end = usage.size();
    const std::string line = usage.substr(pos, end - pos);
    pos = end + 1;
    if (inEntry) {
      if (line.compare(0, 4, "    ") != 0 || line.find_first_not_of(' ') == std::string::npos) break;
      out += line + "\n";
      continue;
    }
    const std::string head = "  " + verb;
    if (line.compare(0, head.size(), head) == 0 && (line.size() == head.size() || line[head.size()] == ' ')) {
      out = "usage: pagorin-cli " + line.substr(2) + "\n";
      inEntry = true;
    }
  }
  return out;
}
