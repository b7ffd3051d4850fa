// pagorin-cli comment: burns lines of text into a page as the window's
// "Ввести" does, with the same editor (lines, line height) and the same
// drawing code, for stamping pages in batch. Fonts need a Qt GUI
// application; it is made by the fonts module (fonts/FontModule.h), which
// only this verb loads, on the offscreen platform unless QT_QPA_PLATFORM
// names another.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "CliValues.h"
#include "fonts/FontModule.h"
#include "pseudotext/CommentEditor.h"

namespace {

const char kUsage[] =
    "usage: pagorin-cli comment FILE --at X,Y --line TEXT [--line TEXT ...] [--font FAMILY,POINTS[,bold][,italic]]\n"
    "       [--color #RRGGBB] [--page N] -o OUT\n"
    "  burns the lines (UTF-8) into the page with their top-left corner at bitmap point X,Y, one under\n"
    "  another trunc(1.5 x POINTS) pixels apart, as \"Ввести\" does; default font DejaVu Sans, 8 points, black.";

// "FAMILY,POINTS[,bold][,italic]" (a face has no comma); the face is
// checked once fonts are there.
TCommentFont ParseFont(const std::string& text) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t c = text.find(',', start);
    parts.push_back(text.substr(start, c == std::string::npos ? std::string::npos : c - start));
    if (c == std::string::npos) break;
    start = c + 1;
  }
  if (parts.size() < 2 || parts.size() > 4 || parts[0].empty())
    throw EUsage("--font needs FAMILY,POINTS[,bold][,italic], not '" + text + "'");
  TCommentFont f;
  f.Family = parts[0];
  f.Points = CliPositive("--font POINTS", parts[1]);
  if (f.Points > kMaxCommentPoints)
    throw EUsage("--font POINTS must be at most " + std::to_string(int(kMaxCommentPoints)));
  for (size_t i = 2; i < parts.size(); ++i) {
    if (parts[i] == "bold" && !f.Bold)
      f.Bold = true;
    else if (parts[i] == "italic" && !f.Italic)
      f.Italic = true;
    else
      throw EUsage("--font takes bold and italic after the size, not '" + parts[i] + "'");
  }
  return f;
}

// "#RRGGBB" as the comment font's colour (red in the low byte).
TColor ParseColour(const std::string& text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  bool ok = text.size() == 7 && text[0] == '#';
  int v[6] = {};
  for (size_t i = 0; ok && i < 6; ++i) ok = (v[i] = hex(text[i + 1])) >= 0;
  if (!ok) throw EUsage("--color needs #RRGGBB, not '" + text + "'");
  const TColor r = TColor(v[0] * 16 + v[1]), g = TColor(v[2] * 16 + v[3]), b = TColor(v[4] * 16 + v[5]);
  return r | (g << 8) | (b << 16);
}

// The folder of this program, from the kernel, not from the command line
// or the environment.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0 || size_t(n) >= path.size()) return std::string();
  path.resize(size_t(n));
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// The fonts module beside the program (a build folder) or in ../lib/pagorin
// from it (an installed program); loaded once and kept.
const TFontModule& FontModule() {
  static const TFontModule* module = [] {
    const std::string folder = ProgramFolder();
    std::string why = "the program's folder is unknown";
    if (!folder.empty()) {
      for (const std::string& path :
           {folder + "/" + kFontModuleFile, folder + "/../lib/pagorin/" + kFontModuleFile}) {
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
          if (const char* e = dlerror()) why = e;
          continue;
        }
        auto entry = reinterpret_cast<const TFontModule* (*)()>(dlsym(handle, kFontModuleEntry));
        const TFontModule* m = entry ? entry() : nullptr;
        if (m && m->Version == kFontModuleVersion) return m;
        why = path + " is not this program's fonts module";
      }
    }
    throw std::runtime_error(std::string("comments need ") + kFontModuleFile +
                             " beside pagorin-cli or in ../lib/pagorin from it (" + why + ")");
  }();
  return *module;
}

// The GUI application of the fonts module, for one command.
struct TFontSession {
  const TFontModule& m = FontModule();
  TFontSession() {
    std::string error;
    if (!m.Start(&error)) throw std::runtime_error("fonts cannot be used: " + error);
  }
  ~TFontSession() { m.Stop(); }
  TFontSession(const TFontSession&) = delete;
  TFontSession& operator=(const TFontSession&) = delete;
};

}  // namespace

int CmdComment(const TArgs& args) {
  return RunCommand([&] {
    std::vector<std::string> positional, lines;
    std::vector<int32_t> at;
    std::string out;
    int32_t page = 0;
    TCommentFont font;
    bool fontGiven = false;
    auto value = [&](size_t& i) -> const std::string& {
      if (i + 1 >= args.size()) throw EUsage(args[i] + " needs a value");
      return args[++i];
    };
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& a = args[i];
      if (a == "--help" || a == "-h") {
        std::puts(kUsage);
        return 0;
      }
      if (a == "--at") {
        at = CliIntegers(a, value(i), 2, "X,Y");
      } else if (a == "--line") {
        lines.push_back(value(i));
      } else if (a == "--font") {
        const TColor colour = font.Color;
        font = ParseFont(value(i));
        font.Color = colour;
        fontGiven = true;
      } else if (a == "--color" || a == "--colour") {
        font.Color = ParseColour(value(i));
      } else if (a == "--page") {
        page = CliPage(value(i));
      } else if (a == "-o" || a == "--output") {
        out = value(i);
      } else if (a.size() > 1 && a[0] == '-') {
        throw EUsage("unknown option " + a + "\n" + kUsage);
      } else {
        positional.push_back(a);
      }
    }
    if (positional.size() != 1) throw EUsage(kUsage);
    if (at.empty()) throw EUsage(std::string("comment needs --at X,Y\n") + kUsage);
    if (lines.empty()) throw EUsage(std::string("comment needs at least one --line TEXT\n") + kUsage);
    if (lines.size() > size_t(TCommentEditor::kMaxLines))
      throw EUsage("a comment has at most " + std::to_string(TCommentEditor::kMaxLines) + " lines");
    if (out.empty()) throw EUsage(std::string("comment needs -o OUT\n") + kUsage);
    if (DocSaveFormat(out) == TDocFormat::dfNone)
      throw EUsage("OUT must end in .bmp, .gif, .pcx, .jpg or .tif: " + out);

    const TFontSession fonts;
    // Drawing with a fallback face would stamp something else than asked.
    if (!fonts.m.FamilyExists(font.Family))
      throw std::runtime_error("font family \"" + font.Family + "\" is not installed" +
                               (fontGiven ? "" : " (the default face)"));

    TCliDocument doc;
    doc.Load(positional[0], page);
    TBitmap& bmp = doc.Bitmap();
    if (at[0] < 0 || at[1] < 0 || at[0] >= bmp.Width() || at[1] >= bmp.Height())
      throw EUsage("--at " + std::to_string(at[0]) + "," + std::to_string(at[1]) + " lies outside the page (" +
                   std::to_string(bmp.Width()) + " x " + std::to_string(bmp.Height()) + ")");

    // The window's editor: a comment at the point, the lines typed one
    // after another with Enter between them, then stored.
    TCommentEditor editor;
    editor.SetFont(font);
    editor.InsertComment(at[0], at[1], bmp.Width(), bmp.Height(), 1.0);
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i) editor.KeyDown(TCommentKey::Enter);
      editor.TypeText(Utf8ToU32(lines[i]));
    }
    const std::optional<TCommentBurn> burn = editor.Store();
    std::string error;
    if (burn && !fonts.m.Burn(bmp, *burn, &error)) throw std::runtime_error(error);
    doc.doc.Export(out);
    return 0;
  });
}
