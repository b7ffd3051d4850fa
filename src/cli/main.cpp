#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "Commands.h"

#ifndef PAGORIN_VERSION
#define PAGORIN_VERSION "0"
#endif

namespace {
const char kUsage[] =
    "usage: pagorin-cli COMMAND [ARGS]\n"
    "\n"
    "  info FILE [--page N] [--skew]    image parameters as one JSON object\n"
    "      --skew adds \"skew\" (degrees, null without a reliable angle) and \"skewConfidence\"\n"
    "      FILE... [--jobs N]           one JSON line per file, \"file\" first, N threads (default: cores)\n"
    "  dump FILE [--page N]             decoded pixels as 8-bit RGB on stdout\n"
    "  convert IN OUT [OPTIONS]         load, apply commands, save by extension\n"
    "      --rotate DEG --flip h|v --colors N --bpp 1|4|8|24 --rle|--no-rle\n"
    "      --compression none|packbits|lzw|mh|g3|g3-2d|g4 --quality Q\n"
    "      --progressive --grey --page N --gif-coder lzw|rle\n"
    "      --remove-border --deskew     clean the scan first (dark edge bands, then skew)\n"
    "      IN... --out-dir DIR [--to EXT] [--jobs N]   OUT = DIR/IN's file name (extension EXT with --to)\n"
    "  analyse FILE [--json OUT|-] [--write-lists] [--SpY v --SpGY v --SpX v --SpChar v] [--page N]\n"
    "      [--remove-border] [--deskew] analyse the cleaned page\n"
    "      FILE... [--jobs N] [--skip-existing]   one JSON line per file; --skip-existing (needs\n"
    "      --write-lists) skips a page whose two list files exist and are not older than it\n"
    "  sample OUT                       write a synthetic two-column text page\n"
    "  pseudotext FILE (--at X,Y | --area N | --all) -o OUT.bmp\n"
    "      [--width W] [--FontSize v] [--SpV v] [--SpY v --SpGY v --SpX v --SpChar v] [--page N]\n"
    "      the pseudo-text display of the area at a point or of index N, or every area reflowed\n"
    "  keys FILE --mark L,T,R,B [--mark L,T,R,B ...] -o OUT.bmp\n"
    "      [--lines] [--SpY v --SpGY v --SpX v --SpChar v] [--SpV v] [--page N]\n"
    "      the regions inside the rectangles assembled as the keys image (a line per group with --lines)\n"
    "  edit FILE OP... -o OUT [--write-lists] [analysis options] [--page N]\n"
    "      OP in order: --clear-area X,Y --delete-area X,Y --compress --delete-marked L,T,R,B\n"
    "  comment FILE --at X,Y --line TEXT [--line TEXT ...] [--font FAMILY,POINTS[,bold][,italic]]\n"
    "      [--color #RRGGBB] [--page N] -o OUT     burn lines of text into the page\n"
    "\n"
    "  --help, --version\n";
}

int CliFail(const std::string& message, int code) {
  std::fprintf(stderr, "pagorin-cli: %s\n", message.c_str());
  return code;
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cmd == "--version") {
    std::printf("pagorin-cli %s\n", PAGORIN_VERSION);
    return 0;
  }
  const TArgs args(argv + 2, argv + argc);
  // COMMAND --help: that command's entry of the usage text.
  for (const std::string& a : args)
    if (a == "--help") {
      const std::string usage = CommandUsage(kUsage, cmd == "analyze" ? "analyse" : cmd);
      if (usage.empty()) break;
      std::fputs(usage.c_str(), stdout);
      return 0;
    }
  try {
    if (cmd == "info") return CmdInfo(args);
    if (cmd == "dump") return CmdDump(args);
    if (cmd == "convert") return CmdConvert(args);
    if (cmd == "analyse" || cmd == "analyze") return CmdAnalyse(args);
    if (cmd == "sample") return CmdSample(args);
    if (cmd == "pseudotext") return CmdPseudoText(args);
    if (cmd == "keys") return CmdKeys(args);
    if (cmd == "edit") return CmdEdit(args);
    if (cmd == "comment") return CmdComment(args);
  } catch (const std::exception& e) {
    return CliFail(e.what(), 1);
  }
  std::fputs(kUsage, stderr);
  return 2;
}
