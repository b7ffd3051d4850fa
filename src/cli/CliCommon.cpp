#include "CliCommon.h"

#include <cerrno>
#include <cstdlib>


long TParsedArgs::Int(const std::string& name, long fallback) const {
  const auto it = values.find(name);
  if (it == values.end()) return fallback;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(it->second.c_str(), &end, 10);
  if (it->second.empty() || *end || errno) throw EUsage(name + " needs an integer, not '" + it->second + "'");
  return v;
}

TParsedArgs ParseArgs(const TArgs& args, const std::set<std::string>& valued, const std::set<std::string>& flags) {
  TParsedArgs out;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
      if (valued.count(a)) {
        if (i + 1 >= args.size()) throw EUsage(a + " needs a value");
        out.values[a] = args[++i];
      } else if (flags.count(a)) {
        out.flags.insert(a);
      } else {
        throw EUsage("unknown option " + a);
      }
    } else {
      out.positional.push_back(a);
    }
  }
  return out;
}

TCliDocument::TCliDocument() {
  proc.SetAttachedImageBox(&doc.Host());
  proc.AutoUndo = false;
}
