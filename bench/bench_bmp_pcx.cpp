// BMP and PCX on an A4 page at 300 dpi: ours against Qt's image reader and
// writer (BMP) and ImageMagick (PCX read), on the same files in one run,
// ours and the peer in alternating rounds.
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <magick/MagickCore.h>

#include "BenchCommon.h"
#include "imageio/Imageboxio.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
const bench::TOptions kRounds{9, 1, 1};

// A scanned-looking page: white paper, rows of black word blocks, a
// coloured picture in the upper part.
void MakePage(TBitmap& bm) {
  bm.SetSize(kWidth, kHeight, TPixelFormat::pf24bit);
  uint32_t seed = 12345;
  const auto rnd = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7FFF;
  };
  for (int y = 200; y < 900; ++y)
    for (int x = 300; x < 2180; ++x)
      bm.SetRGB(x, y, CreateRGB(uint8_t(x * 255 / 2480), uint8_t(y * 255 / 900), uint8_t((x + y) % 256)));
  for (int line = 0; line < 70; ++line) {
    const int top = 1000 + line * 35;
    int x = 250;
    while (x < 2200) {
      const int w = 40 + int(rnd() % 160);
      for (int y = top; y < top + 24; ++y)
        for (int xx = x; xx < std::min(x + w, 2230); ++xx)
          if ((xx + y) % 7) bm.SetRGB(xx, y, CreateRGB(0, 0, 0));
      x += w + 25;
    }
  }
}

QImage ToQImage(const TBitmap& bm) {
  QImage img(bm.Width(), bm.Height(), QImage::Format_RGB888);
  for (int y = 0; y < bm.Height(); ++y) {
    const TRGB* src = reinterpret_cast<const TRGB*>(bm.ScanLine(y));
    uchar* dst = img.scanLine(y);
    for (int x = 0; x < bm.Width(); ++x) {
      dst[3 * x] = src[x].r;
      dst[3 * x + 1] = src[x].g;
      dst[3 * x + 2] = src[x].b;
    }
  }
  return img;
}

}  // namespace

int main(int argc, char** argv) {
  MagickCoreGenesis(argv[0], MagickFalse);
  const auto dir = std::filesystem::temp_directory_path() / "pagorin-bench-bmp-pcx";
  std::filesystem::create_directories(dir);
  const std::string bmp24 = (dir / "page24.bmp").string(), bmp8 = (dir / "page8.bmp").string(),
                    pcx24 = (dir / "page24.pcx").string(), out = (dir / "out.bmp").string(),
                    qtOut = (dir / "qt.bmp").string();

  TPlainImageHost host;
  TImageBoxIO io;
  io.SetAttachedImageBox(&host);
  MakePage(*host.GetFBitmap());
  const TBitmap page = *host.GetFBitmap();
  const QImage qpage = ToQImage(page);
  io.Params().BitsPerSample = 8;
  io.Params().SamplesPerPixel = 3;
  io.SaveToFileBMP(bmp24);
  io.SaveToFilePCX(pcx24);
  io.Params().SamplesPerPixel = 1;
  io.SaveToFileBMP(bmp8);

  const auto qtRead = [](const std::string& file, bool expand) {
    QImageReader r(QString::fromStdString(file));
    QImage img = r.read();
    if (expand) img = img.convertToFormat(QImage::Format_BGR888);
    if (img.isNull()) std::fprintf(stderr, "Qt could not read %s\n", file.c_str());
  };
  // Qt's reader gives 32-bit pixels for a 24-bit file; turning them into
  // 24-bit ones would be work ours does not do.
  bench::Row("BMP 24-bit read (Qt gives 32-bit pixels)",
             bench::Alternate([&] { io.LoadFromFileBMP(bmp24); }, [&] { qtRead(bmp24, false); }, kRounds), 1.0);
  // Qt keeps an 8-bit file indexed; this reader always expands it to 24
  // bits: so does Qt here.
  bench::Row("BMP 8-bit read, both expand to 24 bits",
             bench::Alternate([&] { io.LoadFromFileBMP(bmp8); }, [&] { qtRead(bmp8, true); }, kRounds), 1.0);

  // Saving a 24-bit page leaves it as it is: load it once.
  *host.GetFBitmap() = page;
  const auto setDepth = [&](int samples) {
    io.Params().BitsPerSample = 8;
    io.Params().SamplesPerPixel = samples;
    io.Params().BMP_Compression = ioBMP_UNCOMPRESSED;
  };
  setDepth(3);
  bench::Row("BMP 24-bit write", bench::Alternate([&] { io.SaveToFileBMP(out); }, [&] {
               QImageWriter w(QString::fromStdString(qtOut), "bmp");
               w.write(qpage);
             }, kRounds),
             1.0);
  // Both reduce the same 24-bit page to 256 colours, then write.
  setDepth(1);
  bench::Row("BMP 8-bit write, both reduce to 256 colours (own quantizers)",
             bench::Alternate([&] { io.SaveToFileBMP(out); }, [&] {
               QImageWriter w(QString::fromStdString(qtOut), "bmp");
               w.write(qpage.convertToFormat(QImage::Format_Indexed8));
             }, kRounds),
             1.0);

  bench::Row("PCX 24-bit read (vs ImageMagick into its pixel cache)",
             bench::Alternate([&] { io.LoadFromFilePCX(pcx24); }, [&] {
               ExceptionInfo* ex = AcquireExceptionInfo();
               ImageInfo* info = CloneImageInfo(nullptr);
               std::snprintf(info->filename, MaxTextExtent, "%s", pcx24.c_str());
               Image* img = ReadImage(info, ex);
               if (!img) std::fprintf(stderr, "ImageMagick could not read %s\n", pcx24.c_str());
               else DestroyImage(img);
               DestroyImageInfo(info);
               DestroyExceptionInfo(ex);
             }, kRounds),
             1.0);

  std::filesystem::remove_all(dir);
  MagickCoreTerminus();
  return 0;
}
