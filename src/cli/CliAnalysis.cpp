#include "CliAnalysis.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "analysis/Analysis.h"
#include "pseudotext/KeysAssembly.h"

double PositiveOption(const TParsedArgs& a, const std::string& name, double current) {
  const auto it = a.values.find(name);
  if (it == a.values.end()) return current;
  double v = 0;
  try {
    v = StrToFloat(it->second, ".");
  } catch (const EConvertError&) {
    throw EUsage(name + " needs a number, not '" + it->second + "'");
  }
  if (!(v > 0)) throw EUsage(name + " must be greater than 0");
  return v;
}

void ReadOptions(const TParsedArgs& a, const std::set<std::string>& names, TAnalysisOptions& o) {
  const std::pair<const char*, double*> fields[] = {{"--SpY", &o.SpY},   {"--SpGY", &o.SpGY},
                                                    {"--SpX", &o.SpX},   {"--SpChar", &o.SpChar},
                                                    {"--SpV", &o.SpV},   {"--FontSize", &o.FontSize}};
  for (const auto& [name, field] : fields)
    if (names.count(name)) *field = PositiveOption(a, name, *field);
}

std::vector<int32_t> IntList(const std::string& text, size_t count, const std::string& name) {
  std::vector<int32_t> out;
  size_t pos = 0;
  for (;;) {
    const size_t comma = text.find(',', pos);
    const std::string part = text.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(part.c_str(), &end, 10);
    if (part.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX) break;
    out.push_back(int32_t(v));
    if (comma == std::string::npos) {
      if (out.size() == count) return out;
      break;
    }
    pos = comma + 1;
  }
  const char* shape = count == 2 ? "X,Y" : "L,T,R,B";
  throw EUsage(name + " needs " + shape + " (integers), not '" + text + "'");
}

void AnalysePage(TCliDocument& doc, const TAnalysisOptions& options) {
  TAnalysis& an = doc.doc.Analysis();
  an.Options = options;
  TBitmap work = doc.Bitmap();
  an.Run(work);
}

std::vector<std::string> TakeOption(TArgs& args, const std::string& name) {
  std::vector<std::string> values;
  TArgs rest;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] != name) {
      rest.push_back(args[i]);
      continue;
    }
    if (i + 1 >= args.size()) throw EUsage(name + " needs a value");
    values.push_back(args[++i]);
  }
  args.swap(rest);
  return values;
}

std::string BmpOutput(const std::vector<std::string>& values) {
  if (values.size() != 1) throw EUsage("-o OUT.bmp is needed once");
  const std::string& name = values[0];
  std::string ext = name.size() >= 4 ? name.substr(name.size() - 4) : std::string();
  for (char& c : ext) c = char(std::tolower(uint8_t(c)));
  if (ext != ".bmp") throw EUsage("OUT must end in .bmp: " + name);
  return name;
}

void WriteBmpOutput(const TBitmap& bmp, const std::string& name, const TCliDocument& doc) {
  SaveBitmapBMP(bmp, name, doc.doc.Params().DpiX, doc.doc.Params().DpiY);
}
