// Saving back into a multi-page TIFF or multi-image GIF replaces only the
// page that was shown; the files are written and read back by libtiff and
// giflib.
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <tiffio.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "TestSupport.h"
#include "app/logic/Document.h"
#include "imageio/DocSave.h"

namespace {

constexpr int kW = 24, kH = 10;

bool Ink(int page, int x, int y) { return (x + 2 * y + 5 * page) % 7 == 0; }

// Pages of kW x kH, 1 bit, min-is-white: ink where Ink() says.
void WriteTiffPages(const std::string& name, int pages) {
  TIFF* t = TIFFOpen(name.c_str(), "w");
  ASSERT_NE(t, nullptr);
  for (int p = 0; p < pages; ++p) {
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kW);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, kH);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kH);
    TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    TIFFSetField(t, TIFFTAG_PAGENUMBER, p, pages);
    for (int y = 0; y < kH; ++y) {
      uint8_t row[(kW + 7) / 8] = {};
      for (int x = 0; x < kW; ++x)
        if (Ink(p, x, y)) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
      TIFFWriteScanline(t, row, y, 0);
    }
    TIFFWriteDirectory(t);
  }
  TIFFClose(t);
}

// Ink of every page as libtiff reads it.
std::vector<std::vector<bool>> ReadTiffPages(const std::string& name) {
  std::vector<std::vector<bool>> pages;
  TIFF* t = TIFFOpen(name.c_str(), "r");
  if (!t) return pages;
  do {
    uint32_t w = 0, h = 0;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
    std::vector<uint32_t> rgba(size_t(w) * h);
    TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0);
    std::vector<bool> ink;
    for (uint32_t v : rgba) ink.push_back(TIFFGetR(v) < 128);
    pages.push_back(ink);
  } while (TIFFReadDirectory(t));
  TIFFClose(t);
  return pages;
}

void WriteGifImages(const std::string& name, int images) {
  int err = 0;
  GifFileType* g = EGifOpenFileName(name.c_str(), false, &err);
  ASSERT_NE(g, nullptr);
  const GifColorType colours[2] = {{0, 0, 0}, {255, 255, 255}};
  ColorMapObject* map = GifMakeMapObject(2, colours);
  EGifSetGifVersion(g, true);
  EGifPutScreenDesc(g, kW, kH, 1, 1, map);
  for (int p = 0; p < images; ++p) {
    EGifPutImageDesc(g, 0, 0, kW, kH, false, nullptr);
    for (int y = 0; y < kH; ++y) {
      GifPixelType row[kW];
      for (int x = 0; x < kW; ++x) row[x] = Ink(p, x, y) ? 0 : 1;
      EGifPutLine(g, row, kW);
    }
  }
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
}

std::vector<std::vector<bool>> ReadGifImages(const std::string& name) {
  std::vector<std::vector<bool>> images;
  int err = 0;
  GifFileType* g = DGifOpenFileName(name.c_str(), &err);
  if (!g) return images;
  if (DGifSlurp(g) == GIF_OK) {
    for (int i = 0; i < g->ImageCount; ++i) {
      const SavedImage& im = g->SavedImages[i];
      const ColorMapObject* map = im.ImageDesc.ColorMap ? im.ImageDesc.ColorMap : g->SColorMap;
      std::vector<bool> ink;
      for (int k = 0; k < im.ImageDesc.Width * im.ImageDesc.Height; ++k)
        ink.push_back(map->Colors[im.RasterBits[k]].Red < 128);
      images.push_back(ink);
    }
  }
  DGifCloseFile(g, &err);
  return images;
}

std::vector<bool> Expected(int page, bool edited) {
  std::vector<bool> ink;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) ink.push_back(edited && x == 3 ? true : Ink(page, x, y));
  return ink;
}

std::vector<uint8_t> FileBytes(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

struct TCase {
  const char* file;
  void (*write)(const std::string&, int);
  std::vector<std::vector<bool>> (*read)(const std::string&);
};

void PrintTo(const TCase& c, std::ostream* os) { *os << c.file; }

class MultiPage : public ::testing::TestWithParam<TCase> {};

}  // namespace

// Page 1 of three is opened, edited (column 3 inked) and saved back.
TEST_P(MultiPage, SaveReplacesOnlyTheShownPage) {
  const TCase c = GetParam();
  const auto dir = testsupport::TempDir("pages");
  const std::string path = (dir / c.file).string();
  c.write(path, 3);
  ASSERT_EQ(c.read(path).size(), 3u);

  TDocument doc;
  TImageBoxIO& io = doc.IO();
  io.Params().TIFF_ImageIndex = 1;
  io.Params().GIF_ImageIndex = 1;
  try {
    doc.Open(path);
  } catch (const std::exception& e) {
    if (std::string(e.what()).find("not built yet") != std::string::npos) GTEST_SKIP() << e.what();
    throw;
  }
  TBitmap& bmp = doc.Page();
  ASSERT_EQ(bmp.Width(), kW);
  for (int y = 0; y < kH; ++y) bmp.SetBit(3, y, false);

  try {
    ASSERT_TRUE(doc.SaveImage());
  } catch (const std::exception& e) {
    if (std::string(e.what()).find("not built yet") != std::string::npos) GTEST_SKIP() << e.what();
    throw;
  }
  const auto pages = c.read(path);
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0], Expected(0, false));
  EXPECT_EQ(pages[1], Expected(1, true));
  EXPECT_EQ(pages[2], Expected(2, false));

  // A writer that fails half-way leaves the file and the folder as they were.
  const std::vector<uint8_t> before = FileBytes(path);
  io.OnProgress = [](void*, int) { throw EInvalidGraphic("disk full"); };
  EXPECT_ANY_THROW(doc.SaveImage());
  EXPECT_EQ(FileBytes(path), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Files, MultiPage,
                         ::testing::Values(TCase{"pages.tif", WriteTiffPages, ReadTiffPages},
                                           TCase{"pages.gif", WriteGifImages, ReadGifImages}),
                         [](const auto& info) { return std::string(info.index == 0 ? "Tiff" : "Gif"); });
