// pagorin-cli edit: the window's area editing without a window. The
// analysis runs as "Псевдо&текст" runs it, then the operations are applied
// in the order given with the core functions the popup menu calls, and the
// page is saved by OUT's extension with the document's save table.
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommon.h"
#include "CliValues.h"
#include "analysis/Analysis.h"
#include "analysis/Lists.h"
#include "pseudotext/AreaEdit.h"
#include "pseudotext/Marking.h"

namespace {

const char kUsage[] =
    "usage: pagorin-cli edit FILE OP... -o OUT [--write-lists] [--SpY v --SpGY v --SpX v --SpChar v] [--page N]\n"
    "  OP, applied in order (X,Y are bitmap coordinates at the time of that operation):\n"
    "    --clear-area X,Y         blank the area at (or nearest to) X,Y        (\"Очистить область\")\n"
    "    --delete-area X,Y        blank it and cut out its columns and rows    (\"Удалить область\")\n"
    "    --compress               cut away the margins outside all areas       (\"Сжать поля\")\n"
    "    --delete-marked L,T,R,B  delete every region wholly inside the box    (\"Удалить отмеченное\")\n"
    "  --write-lists writes the edited lists beside OUT, as Save does.";

struct TEditOp {
  enum TKind { Clear, Delete, Compress, DeleteMarked } Kind = Compress;
  std::string Option;  // as given, for the messages
  std::vector<int32_t> Values;
};

void Note(const std::string& text) { std::fprintf(stderr, "pagorin-cli: edit: %s\n", text.c_str()); }

std::string Point(const std::vector<int32_t>& v) { return std::to_string(v[0]) + "," + std::to_string(v[1]); }

// Marks every region whose rectangle lies wholly inside the box; returns how many.
int32_t MarkInside(TRegionList& regions, int32_t l, int32_t t, int32_t r, int32_t b) {
  int32_t n = 0;
  for (TRegionRec& rec : regions.Items())
    if (rec.Left >= l && rec.Right <= r && rec.Top >= t && rec.Bottom <= b) {
      rec.Marked = 1;
      ++n;
    }
  return n;
}

void Apply(const TEditOp& op, TBitmap& page, TRegionList& regions, TAreaList& areas) {
  switch (op.Kind) {
    case TEditOp::Clear:
    case TEditOp::Delete: {
      const int32_t x = op.Values[0], y = op.Values[1];
      const TAreaEditAtResult r = op.Kind == TEditOp::Clear ? ClearAreaAt(page, regions, areas, x, y)
                                                            : DeleteAreaAt(page, regions, areas, x, y);
      if (!r.found) Note(op.Option + " " + Point(op.Values) + ": no area found, nothing changed");
      return;
    }
    case TEditOp::Compress: {
      if (areas.Count() == 0) {
        Note("--compress: no areas left, nothing changed");
        return;
      }
      if (!CompressMargins(page, regions, areas).changed) Note("--compress: the areas already reach every edge");
      return;
    }
    case TEditOp::DeleteMarked: {
      const std::vector<int32_t>& v = op.Values;
      if (MarkInside(regions, v[0], v[1], v[2], v[3]) == 0) {
        Note("--delete-marked " + std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
             std::to_string(v[3]) + ": no region lies wholly inside, nothing changed");
        return;
      }
      DeleteMarked(page, regions);
      return;
    }
  }
}

}  // namespace

int CmdEdit(const TArgs& args) {
  return RunCommand([&] {
    std::vector<std::string> positional;
    std::vector<TEditOp> ops;
    std::string out;
    bool writeLists = false;
    int32_t page = 0;
    TAnalysisOptions options;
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
      if (a == "--clear-area" || a == "--delete-area") {
        ops.push_back({a == "--clear-area" ? TEditOp::Clear : TEditOp::Delete, a, CliIntegers(a, value(i), 2, "X,Y")});
      } else if (a == "--compress") {
        ops.push_back({TEditOp::Compress, a, {}});
      } else if (a == "--delete-marked") {
        std::vector<int32_t> box = CliIntegers(a, value(i), 4, "L,T,R,B");
        if (box[0] > box[2] || box[1] > box[3]) throw EUsage("--delete-marked needs L <= R and T <= B");
        ops.push_back({TEditOp::DeleteMarked, a, std::move(box)});
      } else if (a == "-o" || a == "--output") {
        out = value(i);
      } else if (a == "--write-lists") {
        writeLists = true;
      } else if (a == "--page") {
        page = CliPage(value(i));
      } else if (a == "--SpY") {
        options.SpY = CliPositive(a, value(i));
      } else if (a == "--SpGY") {
        options.SpGY = CliPositive(a, value(i));
      } else if (a == "--SpX") {
        options.SpX = CliPositive(a, value(i));
      } else if (a == "--SpChar") {
        options.SpChar = CliPositive(a, value(i));
      } else if (a.size() > 1 && a[0] == '-') {
        throw EUsage("unknown option " + a + "\n" + kUsage);
      } else {
        positional.push_back(a);
      }
    }
    if (positional.size() != 1) throw EUsage(kUsage);
    if (ops.empty()) throw EUsage(std::string("edit needs at least one operation\n") + kUsage);
    if (out.empty()) throw EUsage(std::string("edit needs -o OUT\n") + kUsage);
    if (DocSaveFormat(out) == TDocFormat::dfNone)
      throw EUsage("OUT must end in .bmp, .gif, .pcx, .jpg or .tif: " + out);

    TCliDocument doc;
    doc.Load(positional[0], page);
    TAnalysis& an = doc.doc.Analysis();
    an.Options = options;
    {
      // As in the window: the colour phase may merge colours in the pixels;
      // the page comes back as it was before the run.
      TBitmap before = doc.Bitmap();
      an.Run(doc.Bitmap());
      doc.Bitmap().Swap(before);
      doc.Bitmap().Touch();
    }
    for (const TEditOp& op : ops) Apply(op, doc.Bitmap(), an.RegionList, an.AreaList);

    doc.doc.Export(out);
    if (writeLists) {
      doc.doc.SetFileName(out);
      if (!doc.doc.SaveLists()) throw EFOpenError("cannot write the list files beside \"" + out + "\"");
    }
    return 0;
  });
}
