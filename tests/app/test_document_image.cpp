// Colour depth and printing from the main window.
#include <QPageLayout>
#include <QPrinter>
#include <cstdlib>
#include <fstream>
#include <set>

#include "DocumentTestSupport.h"
#include "app/logic/DocumentLogic.h"

using namespace doctest;
namespace fs = std::filesystem;

namespace {

std::set<uint32_t> Colours(const TBitmap& bmp) {
  std::set<uint32_t> c;
  for (int32_t y = 0; y < bmp.Height(); ++y)
    for (int32_t x = 0; x < bmp.Width(); ++x) c.insert(RGBToColor(bmp.GetRGB(x, y)));
  return c;
}

void ChooseDepth(TDocWindow& w, int index) {
  Part<QComboBox>(w.f, "BPPComboBox")->setCurrentIndex(index);
  emit Part<QComboBox>(w.f, "BPPComboBox")->activated(index);
}

}  // namespace

TEST(ColourDepth, ReductionRunsAgainAndTheDocumentDepthIsANoOp) {
  const fs::path dir = testsupport::TempDir("depth");
  WriteBmp(dir / "rgb.bmp", Page(64, 48, TPixelFormat::pf24bit), 24);
  TDocWindow w;
  w.Open(dir / "rgb.bmp");
  ASSERT_GT(Colours(w.Bitmap()).size(), 256u);
  const std::vector<uint8_t> original = Pixels(w.Bitmap());

  ChooseDepth(w, 4);  // "24 bit": the document's own depth
  EXPECT_FALSE(w.Enabled("SaveFileMenu"));
  EXPECT_EQ(Pixels(w.Bitmap()), original);

  ChooseDepth(w, 2);  // "8 bit "
  EXPECT_TRUE(w.TakeMessages().empty());
  EXPECT_LE(Colours(w.Bitmap()).size(), 256u);
  EXPECT_TRUE(w.Enabled("SaveFileMenu"));
  EXPECT_EQ(w.f.Document().BitsPerPixel(), 24);  // the depth of the file that was loaded

  w.Click("Bit1PerPixelMenu");
  EXPECT_EQ(Part<QComboBox>(w.f, "BPPComboBox")->currentIndex(), 0);
  EXPECT_LE(Colours(w.Bitmap()).size(), 2u);
}

TEST(ColourDepth, OnA1BitPageEveryOtherDepthMarksItModifiedWithoutChangingAPixel) {
  const fs::path dir = testsupport::TempDir("depth");
  WriteBmp(dir / "one.bmp", Page(40, 30, TPixelFormat::pf1bit), 1);
  TDocWindow w;
  w.Open(dir / "one.bmp");
  const std::vector<uint8_t> original = Pixels(w.Bitmap());
  w.Click("Bit1PerPixelMenu");
  EXPECT_FALSE(w.Enabled("SaveFileMenu"));
  for (const char* item : {"Bit4PerPixelMenu", "Bit8PerPixelMenu", "Bit16PerPixelMenu", "Bit24PerPixelMenu",
                           "Bit32PerPixelMenu"}) {
    w.Click("ReloadFileMenu");  // back to saved (disabled the first time round: nothing to do)
    ASSERT_FALSE(w.Enabled("SaveFileMenu"));
    w.Click(item);
    EXPECT_TRUE(w.Enabled("SaveFileMenu")) << item;
    EXPECT_EQ(Pixels(w.Bitmap()), original) << item;
    EXPECT_EQ(w.Bitmap().PixelFormat(), TPixelFormat::pf1bit);
  }
  EXPECT_TRUE(w.TakeMessages().empty());
}

namespace {

// A print dialog that prints into a PDF file with no margins.
class TPdfPlatform : public TScriptedPlatform {
 public:
  explicit TPdfPlatform(std::string file) : file_(std::move(file)) {}
  bool RunPrintDialog(QWidget* parent, QPrinter& printer) override {
    if (!TScriptedPlatform::RunPrintDialog(parent, printer)) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file_));
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    printer.setFullPage(true);
    return true;
  }

 private:
  std::string file_;
};

// Rows of a PGM image that hold any black pixel.
std::vector<bool> InkedRows(const fs::path& pgm, int& width) {
  std::ifstream f(pgm, std::ios::binary);
  std::string magic;
  int h = 0, maxval = 0;
  f >> magic >> width >> h >> maxval;
  f.get();
  std::vector<bool> rows(size_t(h), false);
  std::vector<unsigned char> line(static_cast<size_t>(width), 0);
  for (int y = 0; y < h; ++y) {
    f.read(reinterpret_cast<char*>(line.data()), width);
    for (unsigned char v : line)
      if (v < 64) rows[size_t(y)] = true;
  }
  return rows;
}

}  // namespace

// A landscape page printed on A4 portrait: full width, centred vertically,
// exactly where the placement puts it.
TEST(Printing, APageLandsWhereThePlacementSaysInAPdf) {
  const fs::path dir = testsupport::TempDir("print");
  TBitmap black(3000, 1000, TPixelFormat::pf1bit);
  black.Fill1(false);
  WriteBmp(dir / "wide.bmp", black, 1);
  const fs::path pdf = dir / "out.pdf";

  TPdfPlatform platform(pdf.string());
  InstallPlatform(&platform);
  {
    TAppForms forms;
    CreateAppForms(forms, {});
    TMainForm& f = *forms.MainForm;
    platform.FileAnswers.push_back(QString::fromStdString((dir / "wide.bmp").string()));
    f.Action("OpenFileMenu")->trigger();
    platform.PrintAnswers.push_back(false);  // cancelled: nothing printed
    f.Action("PrintMenu")->trigger();
    EXPECT_FALSE(fs::exists(pdf));
    platform.PrintAnswers.push_back(true);
    f.Action("PrintMenu")->trigger();
    EXPECT_TRUE(platform.Messages.empty());
  }
  InstallPlatform(nullptr);
  ASSERT_TRUE(fs::exists(pdf));

  const std::string cmd = "pdftoppm -r 40 -gray \"" + pdf.string() + "\" \"" + (dir / "page").string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << "pdftoppm is installed by scripts/setup";
  fs::path pgm;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".pgm") pgm = e.path();
  ASSERT_FALSE(pgm.empty());
  int width = 0;
  const std::vector<bool> rows = InkedRows(pgm, width);
  ASSERT_GT(rows.size(), 400u);  // A4 at 40 dpi: 331 x 468

  // Where the placement puts the page, as fractions of the sheet height.
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
  printer.setFullPage(true);
  const doclogic::TPrintPlacement at = doclogic::PrintPlacement(3000, 1000, printer.width(), printer.height());
  EXPECT_EQ(at.left, 0);
  const double top = double(at.top) / printer.height() * rows.size();
  const double bottom = double(at.top + at.h - 1) / printer.height() * rows.size();
  int first = -1, last = -1;
  for (size_t y = 0; y < rows.size(); ++y)
    if (rows[y]) {
      if (first < 0) first = int(y);
      last = int(y);
    }
  EXPECT_NEAR(first, top, 1.5);
  EXPECT_NEAR(last, bottom, 1.5);
  EXPECT_GT(width, 300);
}
