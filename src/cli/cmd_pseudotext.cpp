// `pagorin-cli pseudotext`: the pseudo-text display of one area as the
// window's double-click shows it, or every area of the page one under
// another, written as a BMP in the page's pixel format.
#include <climits>
#include <cstdio>

#include "CliAnalysis.h"
#include "analysis/Analysis.h"
#include "pseudotext/AreaDisplay.h"

namespace {

const std::string kUsage =
    "usage: pagorin-cli pseudotext FILE (--at X,Y | --area N | --all) [--width W] [--FontSize v] [--SpV v]\n"
    "       [--SpY v --SpGY v --SpX v --SpChar v] [--page N] -o OUT.bmp";

const char* KindName(TPseudoTextKind k) {
  switch (k) {
    case TPseudoTextKind::ptNatural: return "natural size";
    case TPseudoTextKind::ptScaled: return "scaled";
    case TPseudoTextKind::ptWrapped: return "wrapped";
  }
  return "";
}

}  // namespace

int CmdPseudoText(const TArgs& args) {
  return RunCommand([&] {
    TArgs rest = args;
    const std::vector<std::string> outputs = TakeOption(rest, "-o");
    const TParsedArgs a = ParseArgs(rest,
                                    {"--at", "--area", "--width", "--page", "--FontSize", "--SpV", "--SpY", "--SpGY",
                                     "--SpX", "--SpChar"},
                                    {"--all"});
    if (a.positional.size() != 1) throw EUsage(kUsage);
    if (int(a.Has("--at")) + int(a.Has("--area")) + int(a.Has("--all")) != 1)
      throw EUsage("give one of --at X,Y, --area N and --all\n" + kUsage);
    const std::string out = BmpOutput(outputs);
    const long width = a.Int("--width", 1000);
    if (width < 1 || width > INT32_MAX) throw EUsage("--width must be at least 1");
    TAnalysisOptions options;
    ReadOptions(a, {"--SpY", "--SpGY", "--SpX", "--SpChar", "--SpV", "--FontSize"}, options);
    std::vector<int32_t> at;
    if (a.Has("--at")) at = IntList(a.values.at("--at"), 2, "--at");
    const long areaIndex = a.Int("--area", 0);
    const std::string& file = a.positional[0];

    TCliDocument doc;
    doc.Load(file, int32_t(a.Int("--page", 0)));
    AnalysePage(doc, options);
    const TAnalysis& an = doc.doc.Analysis();
    const int32_t areas = an.AreaList.Count();
    if (areas == 0) return CliFail("no area found on \"" + file + "\"", 1);

    TBitmap picture;
    if (a.Has("--all")) {
      picture = PagePseudoTextReflow(doc.Bitmap(), an, int32_t(width));
      std::printf("areas: %d, image %d x %d\n", areas, picture.Width(), picture.Height());
    } else {
      int32_t index = 0;
      if (a.Has("--at")) {
        const TAreaHit hit = an.GetAreaNumber(at[0], at[1]);
        if (!hit.found)
          return CliFail("no area found at " + std::to_string(at[0]) + "," + std::to_string(at[1]), 1);
        index = hit.index;
      } else {
        if (areaIndex < 0 || areaIndex >= areas)
          return CliFail("no area " + std::to_string(areaIndex) + ": the page has areas 0 to " +
                             std::to_string(areas - 1),
                         1);
        index = int32_t(areaIndex);
      }
      TPseudoTextDisplay d = AreaPseudoTextDisplay(doc.Bitmap(), an, index, int32_t(width));
      const TAreaRec& r = an.AreaList[index];
      std::printf("area %d (%d,%d)-(%d,%d): %s, image %d x %d\n", index, r.Left, r.Top, r.Right, r.Bottom,
                  KindName(d.Kind), d.Image.Width(), d.Image.Height());
      picture = std::move(d.Image);
    }
    WriteBmpOutput(picture, out, doc);
    return 0;
  });
}
