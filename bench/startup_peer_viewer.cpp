// The peer of the start-up benchmark: a minimal Qt viewer of a scanned
// page. libtiff decodes the first page into a QImage (1-bit pages as they
// are, others through libtiff's RGBA reader); a QScrollArea of the main
// window's first size shows it at 100 %, in a widget that draws the exposed
// part of the image, or with --label in a QLabel holding its QPixmap (which
// converts the whole page first).
//
//   startup_peer_viewer [--label] FILE
#include <tiffio.h>

#include <QApplication>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <cstdio>
#include <cstring>

namespace {
QImage ReadPage(const char* file) {
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(file, "r");
  if (!t) return {};
  uint32_t w = 0, h = 0;
  uint16_t bps = 1, spp = 1, photo = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photo);
  QImage img;
  if (bps == 1 && spp == 1) {
    img = QImage(int(w), int(h), QImage::Format_Mono);
    if (img.isNull() || qsizetype(TIFFScanlineSize(t)) > img.bytesPerLine()) img = {};
    const QRgb white = qRgb(255, 255, 255), black = qRgb(0, 0, 0);
    if (!img.isNull()) img.setColorTable(photo == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
    for (uint32_t y = 0; y < h && !img.isNull(); ++y)
      if (TIFFReadScanline(t, img.scanLine(int(y)), y) < 0) img = {};
  } else {
    img = QImage(int(w), int(h), QImage::Format_ARGB32);
    if (!TIFFReadRGBAImageOriented(t, w, h, reinterpret_cast<uint32_t*>(img.bits()), ORIENTATION_TOPLEFT, 0)) img = {};
    else img = std::move(img).rgbSwapped();  // ABGR words to Qt's ARGB
  }
  TIFFClose(t);
  return img;
}
class TPageWidget : public QWidget {
  Q_OBJECT
 public:
  explicit TPageWidget(QImage page) : page_(std::move(page)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(page_.size());
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(this);
    p.drawImage(e->rect(), page_, e->rect());
  }

 private:
  QImage page_;
};
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  const bool label = argc > 2 && std::strcmp(argv[1], "--label") == 0;
  if (argc < 2 + (label ? 1 : 0)) return 2;
  const char* file = argv[label ? 2 : 1];
  QImage page = ReadPage(file);
  if (page.isNull()) {
    std::fprintf(stderr, "startup_peer_viewer: cannot read %s\n", file);
    return 1;
  }
  QScrollArea area;
  if (label) {
    auto* l = new QLabel;
    l->setPixmap(QPixmap::fromImage(page));
    area.setWidget(l);
  } else {
    area.setWidget(new TPageWidget(std::move(page)));
  }
  area.resize(640, 450);
  area.show();
  return app.exec();
}

#include "startup_peer_viewer.moc"
