// BMP and PCX on an A4 page at 300 dpi: ours against Qt's image reader and
// writer (BMP) and ImageMagick (PCX read), on the same files in one run.
// Prints one line per case and, last, the ratios ours / peer.
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <magick/MagickCore.h>

#include "imageio/Imageboxio.h"

namespace {

constexpr int kWidth = 2480, kHeight = 3508;  // A4 at 300 dpi
constexpr int kRuns = 5;

// Median of kRuns timings.
double MedianMs(const std::function<void()>& fn) {
  std::vector<double> t;
  for (int i = 0; i < kRuns; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    fn();
    const auto t1 = std::chrono::steady_clock::now();
    t.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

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

struct Row {
  std::string name;
  double ours, peer;
};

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

  std::vector<Row> rows;
  const auto readBoth = [&](const char* name, const std::string& file) {
    const double ours = MedianMs([&] { io.LoadFromFileBMP(file); });
    const double peer = MedianMs([&] {
      QImageReader r(QString::fromStdString(file));
      const QImage img = r.read();
      if (img.isNull()) std::fprintf(stderr, "Qt could not read %s\n", file.c_str());
    });
    rows.push_back({name, ours, peer});
  };
  readBoth("BMP 24-bit read", bmp24);
  readBoth("BMP 8-bit read", bmp8);
  // Qt keeps an 8-bit file indexed; this reader always expands it to 24 bits.
  // The same work on Qt's side: read, then expand.
  rows.push_back({"BMP 8-bit read, both to 24-bit", rows.back().ours, MedianMs([&] {
                    QImageReader r(QString::fromStdString(bmp8));
                    const QImage img = r.read().convertToFormat(QImage::Format_RGB888);
                    if (img.isNull()) std::fprintf(stderr, "Qt could not read %s\n", bmp8.c_str());
                  })});

  // Saving a 24-bit page leaves it as it is: load it once.
  *host.GetFBitmap() = page;
  const auto writeOurs = [&](int samples) {
    io.Params().BitsPerSample = 8;
    io.Params().SamplesPerPixel = samples;
    io.Params().BMP_Compression = ioBMP_UNCOMPRESSED;
    return MedianMs([&] { io.SaveToFileBMP(out); });
  };
  rows.push_back({"BMP 24-bit write", writeOurs(3), MedianMs([&] {
                    QImageWriter w(QString::fromStdString(qtOut), "bmp");
                    w.write(qpage);
                  })});
  // Both reduce the same 24-bit page to 256 colours, then write.
  rows.push_back({"BMP 8-bit write", writeOurs(1), MedianMs([&] {
                    QImageWriter w(QString::fromStdString(qtOut), "bmp");
                    w.write(qpage.convertToFormat(QImage::Format_Indexed8));
                  })});

  const double pcxOurs = MedianMs([&] { io.LoadFromFilePCX(pcx24); });
  const double pcxPeer = MedianMs([&] {
    ExceptionInfo* ex = AcquireExceptionInfo();
    ImageInfo* info = CloneImageInfo(nullptr);
    std::snprintf(info->filename, MaxTextExtent, "%s", pcx24.c_str());
    Image* img = ReadImage(info, ex);
    if (!img) std::fprintf(stderr, "ImageMagick could not read %s\n", pcx24.c_str());
    else DestroyImage(img);
    DestroyImageInfo(info);
    DestroyExceptionInfo(ex);
  });
  rows.push_back({"PCX 24-bit read (vs ImageMagick)", pcxOurs, pcxPeer});

  std::printf("%-34s %10s %10s %8s\n", "case", "ours ms", "peer ms", "ratio");
  std::string last = "ours/peer:";
  for (const Row& r : rows) {
    std::printf("%-34s %10.2f %10.2f %8.2f\n", r.name.c_str(), r.ours, r.peer, r.ours / r.peer);
    char buf[96];
    std::snprintf(buf, sizeof buf, " %s=%.2f", r.name.c_str(), r.ours / r.peer);
    last += buf;
  }
  std::printf("%s\n", last.c_str());
  std::filesystem::remove_all(dir);
  MagickCoreTerminus();
  return 0;
}
