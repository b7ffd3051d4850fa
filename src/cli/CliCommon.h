// What the sub-commands share: argument parsing and a document loaded the
// way the main window loads one (through TDocument).
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "Commands.h"
#include "app/logic/Document.h"
#include "imaging/Imageboxproc.h"

// A usage error: exit code 2.
class EUsage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct TParsedArgs {
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // "--name" -> value
  std::set<std::string> flags;                // "--name"

  bool Has(const std::string& name) const { return values.count(name) || flags.count(name); }
  // The integer value of an option, `fallback` when absent; EUsage when malformed.
  long Int(const std::string& name, long fallback) const;
};

// Options in `valued` take the next argument; those in `flags` take none.
// Anything else starting with "--" is a usage error.
TParsedArgs ParseArgs(const TArgs& args, const std::set<std::string>& valued, const std::set<std::string>& flags);

// The document without a window: the page, its analysis and the save
// rules of TDocument, with the processing part the window's view has.
struct TCliDocument {
  TCliDocument();
  // Opens page `page` of a multi-page TIFF or GIF as the window opens a file.
  void Load(const std::string& fileName, int32_t page) { doc.OpenPage(fileName, page); }
  TBitmap& Bitmap() { return doc.Page(); }
  TIOParamsVals& Params() { return doc.Params(); }

  TDocument doc;
  TImageBoxProc proc;
};

// Runs a sub-command body, turning EUsage into exit code 2 and any other
// error into exit code 1, with the message on stderr.
template <class F>
int RunCommand(F&& body) {
  try {
    return body();
  } catch (const EUsage& e) {
    return CliFail(e.what(), 2);
  } catch (const std::exception& e) {
    return CliFail(e.what(), 1);
  }
}
