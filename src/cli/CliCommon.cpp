#include "CliCommon.h"

#include <cerrno>
#include <cstdlib>

#include "imageio/DocSave.h"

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
  io.SetAttachedImageBox(&host);
  proc.SetAttachedImageBox(&host);
  proc.AutoUndo = false;
  InstallLZWCoders(io.Params());
}

void TCliDocument::Load(const std::string& fileName, int32_t page) {
  if (!FileExists(fileName)) throw EFOpenError("Cannot open file \"" + fileName + "\"");
  io.Params().TIFF_ImageIndex = page;
  io.Params().GIF_ImageIndex = page;
  // The TIFF reader passes over a page the file does not have; here that is an error.
  if (FindFileFormat(fileName) == "TIF" && page != 0) {
    const int32_t pages = EnumTIFFIm(fileName);
    if (page < 0 || page >= pages)
      throw EInvalidGraphic("\"" + fileName + "\" has no page " + std::to_string(page) + " (pages 0 to " +
                            std::to_string(pages - 1) + ")");
  }
  io.LoadFromFile(fileName);
  if (io.Params().FileName.empty())
    throw EInvalidGraphic("cannot read \"" + fileName + "\": its extension names no image format");
}
