// `pagorin-cli keys`: the regions lying inside given rectangles marked and
// assembled as "Копировать в ключи" assembles them (one word per group), or
// as "Копировать в файл..." does (one line per group) with --lines, and
// written as the keys image is written.
#include <cstdio>

#include "CliAnalysis.h"
#include "analysis/Analysis.h"
#include "pseudotext/KeysAssembly.h"

namespace {

const std::string kUsage =
    "usage: pagorin-cli keys FILE --mark L,T,R,B [--mark L,T,R,B ...] [--lines]\n"
    "       [--SpY v --SpGY v --SpX v --SpChar v] [--SpV v] [--page N] -o OUT.bmp";

struct TRect {
  int32_t l, t, r, b;
};

// Marks every region whose rectangle lies wholly inside one of `rects`
// (bounds inclusive); returns how many are marked.
int32_t MarkInside(TRegionList& regions, const std::vector<TRect>& rects) {
  int32_t marked = 0;
  for (TRegionRec& r : regions.Items()) {
    r.Marked = 0;
    for (const TRect& m : rects)
      if (m.l <= r.Left && r.Right <= m.r && m.t <= r.Top && r.Bottom <= m.b) r.Marked = 1;
    marked += r.Marked;
  }
  return marked;
}

}  // namespace

int CmdKeys(const TArgs& args) {
  return RunCommand([&] {
    TArgs rest = args;
    const std::vector<std::string> marks = TakeOption(rest, "--mark");
    const std::vector<std::string> outputs = TakeOption(rest, "-o");
    const TParsedArgs a =
        ParseArgs(rest, {"--page", "--SpY", "--SpGY", "--SpX", "--SpChar", "--SpV"}, {"--lines"});
    if (a.positional.size() != 1) throw EUsage(kUsage);
    if (marks.empty()) throw EUsage("give at least one --mark L,T,R,B\n" + kUsage);
    const std::string out = BmpOutput(outputs);
    std::vector<TRect> rects;
    for (const std::string& m : marks) {
      const std::vector<int32_t> v = IntList(m, 4, "--mark");
      rects.push_back({v[0], v[1], v[2], v[3]});
    }
    TAnalysisOptions options;
    ReadOptions(a, {"--SpY", "--SpGY", "--SpX", "--SpChar", "--SpV"}, options);
    const TAssemblyRule rule = a.Has("--lines") ? TAssemblyRule::arLines : TAssemblyRule::arWords;
    const std::string& file = a.positional[0];

    TCliDocument doc;
    doc.Load(file, int32_t(a.Int("--page", 0)));
    AnalysePage(doc, options);
    TRegionList& regions = doc.doc.Regions();
    const int32_t marked = MarkInside(regions, rects);
    if (marked == 0) return CliFail("no region lies wholly inside the --mark rectangles", 1);

    const size_t groups = AssemblyGroups(regions, rule, options.SpV, doc.Bitmap()).Groups.size();
    const TBitmap picture = AssembleMarkedRegions(doc.Bitmap(), regions, rule, options.SpV);
    std::printf("regions marked: %d, groups: %zu, image %d x %d\n", marked, groups, picture.Width(),
                picture.Height());
    WriteBmpOutput(picture, out, doc);
    return 0;
  });
}
