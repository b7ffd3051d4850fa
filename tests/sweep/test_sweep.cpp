// Malformed files through LoadFromFile: a small valid file of each format
// (and of each TIFF compression) cut at every length and changed at a fixed
// set of seeded places. Each load ends in an image or in the format's own
// message, quickly, never in another exception, a crash or a sanitizer
// report; no load makes an allocation its file cannot justify. Size bombs are
// refused before anything large is allocated.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <thread>

#include <unistd.h>

#include "TestSupport.h"
#include "analysis/Lists.h"
#include "imageio/DocSave.h"
#include "imageio/Imageboxio.h"
#include "imaging/Bitmap.h"

// ---- the largest single allocation made while a load runs ----

namespace {
std::atomic<size_t> gLargest{0};
void Note(size_t n) {
  size_t seen = gLargest.load(std::memory_order_relaxed);
  while (n > seen && !gLargest.compare_exchange_weak(seen, n, std::memory_order_relaxed)) {
  }
}
void* Allocate(size_t n) {
  Note(n);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  Note(n);
  return std::malloc(n ? n : 1);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  Note(n);
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;

// The most a file of `size` bytes may make the reader allocate at once: the
// free allowance plus the densest coding's expansion (see Bitmap.h).
uint64_t Allowance(size_t size) { return kImageBudgetFreeBytes + uint64_t(size) * kImageBudgetBytesPerFileByte; }

// Aborts the test program when one load runs for far longer than any may,
// naming the input, rather than letting a hang run into the CTest timeout.
class TWatchdog {
 public:
  TWatchdog() : thread_([this] { Run(); }) {}
  ~TWatchdog() {
    {
      std::lock_guard<std::mutex> l(m_);
      stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
  }
  void Start(const std::string& what) {
    std::lock_guard<std::mutex> l(m_);
    what_ = what;
    started_ = Clock::now();
    busy_ = true;
  }
  void Stop() {
    std::lock_guard<std::mutex> l(m_);
    busy_ = false;
  }

 private:
  void Run() {
    std::unique_lock<std::mutex> l(m_);
    while (!stop_) {
      cv_.wait_for(l, std::chrono::milliseconds(500));
      if (busy_ && Clock::now() - started_ > std::chrono::seconds(30)) {
        std::fprintf(stderr, "hang: %s\n", what_.c_str());
        std::abort();
      }
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::string what_;
  Clock::time_point started_;
  bool busy_ = false, stop_ = false;
  std::thread thread_;
};

struct TOutcome {
  bool loaded = false;
  bool empty = false;          // loaded, but nothing decoded (a GIF that holds no image)
  bool formatMessage = false;  // refused with the format's own message
  std::string other;           // any other exception
  double seconds = 0;
  size_t largest = 0;
};

// Loads `name` as the main window does (LZW coders installed).
TOutcome Load(const std::string& name, const std::string& message) {
  TOutcome o;
  TBitmap bmp;
  TImageBoxIO io;
  io.SetAttachedBitmap(&bmp);
  InstallLZWCoders(io.Params());
  gLargest = 0;
  const auto t0 = Clock::now();
  try {
    io.LoadFromFile(name);
    o.loaded = true;
    o.empty = bmp.Empty();
    if (bmp.PixelFormat() != TPixelFormat::pf1bit && bmp.PixelFormat() != TPixelFormat::pf24bit)
      o.other = "a bitmap of another pixel format";
  } catch (const EInvalidGraphic& e) {
    const std::string what = e.what();
    o.formatMessage = what.size() >= message.size() && what.compare(what.size() - message.size(), message.size(), message) == 0;
    if (!o.formatMessage) o.other = "EInvalidGraphic \"" + what + "\"";
  } catch (const std::exception& e) {
    o.other = std::string(typeid(e).name()) + " \"" + e.what() + "\"";
  }
  o.seconds = std::chrono::duration<double>(Clock::now() - t0).count();
  o.largest = gLargest;
  return o;
}

void Save(const std::string& name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name.c_str(), "wb");
  ASSERT_NE(f, nullptr) << name;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

struct TSample {
  std::string name;  // with the extension that picks the reader
  std::vector<uint8_t> bytes;
  std::string message;  // the format's message ("unrecognized BMP", ...)
  // A GIF may hold no image at all: its reader then reads nothing without an
  // error, and the document says the file holds no picture.
  bool mayHoldNoImage = false;
};

TBitmap Colour(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf24bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetRGB(x, y, CreateRGB(uint8_t(x * 10), uint8_t(y * 15), uint8_t((x / 3 + y / 2) % 2 * 200)));
  return b;
}

TBitmap Mono(int w, int h) {
  TBitmap b(w, h, TPixelFormat::pf1bit);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetBit(x, y, !((x % 7 < 3 && y % 5 < 3) || x == y));
  return b;
}

std::vector<uint8_t> WriteOurs(const std::filesystem::path& dir, const std::string& name, TBitmap bmp,
                               const std::function<void(TIOParamsVals&)>& set) {
  TImageBoxIO io;
  io.SetAttachedBitmap(&bmp);
  InstallLZWCoders(io.Params());
  TIOParamsVals& p = io.Params();
  p.BitsPerSample = bmp.PixelFormat() == TPixelFormat::pf1bit ? 1 : 8;
  p.SamplesPerPixel = bmp.PixelFormat() == TPixelFormat::pf1bit ? 1 : 3;
  set(p);
  const std::string file = (dir / name).string();
  io.SaveToFile(file);
  return ReadWholeFile(file);
}

// LZW strips (our writer writes none): grey with the horizontal predictor, and RGB.
std::vector<uint8_t> WriteLibtiffLzw(const std::filesystem::path& dir, const std::string& name, bool rgb) {
  const std::string file = (dir / name).string();
  TIFF* t = TIFFOpen(file.c_str(), "w");
  const int w = 24, h = 16, spp = rgb ? 3 : 1;
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, spp);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, rgb ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_PREDICTOR, rgb ? 1 : 2);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 6);
  std::vector<uint8_t> row(size_t(w * spp));
  for (int y = 0; y < h; ++y) {
    for (size_t i = 0; i < row.size(); ++i) row[i] = uint8_t(i * 9 + size_t(y) * 17);
    TIFFWriteScanline(t, row.data(), uint32_t(y), 0);
  }
  TIFFClose(t);
  return ReadWholeFile(file);
}

std::vector<TSample> Samples(const std::filesystem::path& dir) {
  const std::string bmp = "unrecognized BMP", gif = "unrecognized GIF", pcx = "unrecognized PCX",
                    jpg = "unrecognized JPEG", tif = "unrecognized TIFF";
  const auto ours = [&](const std::string& name, TBitmap b, const std::function<void(TIOParamsVals&)>& set) {
    return WriteOurs(dir, name, std::move(b), set);
  };
  const auto tiff = [&](const std::string& name, TIOTIFFCompression c) {
    return ours(name, Mono(40, 12), [c](TIOParamsVals& p) { p.TIFF_Compression = c; });
  };
  std::vector<TSample> s = {
      {"b8.bmp", ours("b8.bmp", Colour(24, 16), [](auto& p) { p.SamplesPerPixel = 1; }), bmp},
      {"r4.bmp", ours("r4.bmp", Colour(24, 16), [](auto& p) {
         p.BitsPerSample = 4;
         p.SamplesPerPixel = 1;
         p.BMP_Compression = ioBMP_RLE;
       }), bmp},
      {"b1.bmp", ours("b1.bmp", Mono(24, 16), [](auto&) {}), bmp},
      {"g8.gif", ours("g8.gif", Colour(24, 16), [](auto&) {}), gif, true},
      {"g1.gif", ours("g1.gif", Mono(24, 16), [](auto& p) { p.GIF_Interlaced = true; }), gif, true},
      {"p8.pcx", ours("p8.pcx", Colour(24, 16), [](auto& p) { p.SamplesPerPixel = 1; }), pcx},
      {"p24.pcx", ours("p24.pcx", Colour(20, 10), [](auto&) {}), pcx},
      {"p1.pcx", ours("p1.pcx", Mono(24, 16), [](auto&) {}), pcx},
      {"c.jpg", ours("c.jpg", Colour(24, 16), [](auto& p) { p.JPEG_Quality = 50; }), jpg},
      {"gp.jpg", ours("gp.jpg", Colour(24, 16), [](auto& p) {
         p.JPEG_ColorSpace = ioJPEG_GRAYLEV;
         p.JPEG_Progressive = true;
       }), jpg},
      {"none.tif", tiff("none.tif", ioTIFF_UNCOMPRESSED), tif},
      {"packbits.tif", tiff("packbits.tif", ioTIFF_PACKBITS), tif},
      {"mh.tif", tiff("mh.tif", ioTIFF_CCITT1D), tif},
      {"g3.tif", tiff("g3.tif", ioTIFF_G3FAX1D), tif},
      {"g32d.tif", tiff("g32d.tif", ioTIFF_G3FAX2D), tif},
      {"g4.tif", tiff("g4.tif", ioTIFF_G4FAX), tif},
      {"lzw-grey.tif", WriteLibtiffLzw(dir, "lzw-grey.tif", false), tif},
      {"lzw-rgb.tif", WriteLibtiffLzw(dir, "lzw-rgb.tif", true), tif},
      {"rgb.tif", ours("rgb.tif", Colour(12, 8), [](auto& p) { p.TIFF_Compression = ioTIFF_PACKBITS; }), tif},
  };
  return s;
}

// One changed file: a few bytes set, flipped or moved; half of the changes
// fall in the first 64 bytes, where the headers lie.
std::vector<uint8_t> Mutate(std::vector<uint8_t> v, std::mt19937& rng) {
  const auto pick = [&](size_t n) { return size_t(rng() % n); };
  const int changes = 1 + int(rng() % 3);
  for (int c = 0; c < changes && !v.empty(); ++c) {
    const size_t at = rng() % 2 ? pick(std::min<size_t>(v.size(), 64)) : pick(v.size());
    switch (rng() % 6) {
      case 0: v[at] = uint8_t(rng()); break;
      case 1: v[at] ^= uint8_t(1u << (rng() % 8)); break;
      case 2: v[at] = (const uint8_t[]){0x00, 0xFF, 0x7F, 0x80, 0x01, 0xFE}[rng() % 6]; break;
      case 3: v.erase(v.begin() + std::ptrdiff_t(at)); break;
      case 4: v.insert(v.begin() + std::ptrdiff_t(at), uint8_t(rng())); break;
      case 5:  // a 16- or 32-bit field made large
        for (size_t k = 0; k < 2 && at + k < v.size(); ++k) v[at + k] = 0xFF;
        break;
    }
  }
  return v;
}

// The inputs go through a memory file system where there is one: tens of
// thousands of small files written and read back.
std::filesystem::path SweepDir() {
  std::error_code ec;
  if (std::filesystem::is_directory("/dev/shm", ec)) {
    auto p = std::filesystem::path("/dev/shm") / ("pagorin-sweep-" + std::to_string(getpid()));
    std::filesystem::remove_all(p, ec);
    if (std::filesystem::create_directories(p, ec)) return p;
  }
  return testsupport::TempDir("sweep");
}

}  // namespace

TEST(MalformedSweep, CutAndChangedFilesEndInAnImageOrTheFormatsMessage) {
  const auto dir = SweepDir();
  const std::vector<TSample> samples = Samples(dir);
  // PAGORIN_SWEEP_MUTATIONS and PAGORIN_SWEEP_SEED ask a local run for more or other changed files.
  const char* more = std::getenv("PAGORIN_SWEEP_MUTATIONS");
  const int kMutations = more ? std::max(1, std::atoi(more)) : 2000;
  TWatchdog watchdog;
  for (size_t si = 0; si < samples.size(); ++si) {
    const TSample& s = samples[si];
    ASSERT_GT(s.bytes.size(), 16u) << s.name;
    const std::string file = (dir / ("in-" + s.name)).string();
    // The unchanged file loads.
    Save(file, s.bytes);
    const TOutcome whole = Load(file, s.message);
    ASSERT_TRUE(whole.loaded && !whole.empty) << s.name << ": " << whole.other;
    const char* seed = std::getenv("PAGORIN_SWEEP_SEED");
    std::mt19937 rng(uint32_t((seed ? std::strtoul(seed, nullptr, 10) : 20240601) + si));
    int failures = 0;
    double slowest = 0;
    std::string slowestWhat;
    const size_t cases = s.bytes.size() + kMutations;
    for (size_t c = 0; c < cases && failures < 5; ++c) {
      const bool cut = c < s.bytes.size();
      const std::vector<uint8_t> bytes =
          cut ? std::vector<uint8_t>(s.bytes.begin(), s.bytes.begin() + std::ptrdiff_t(c)) : Mutate(s.bytes, rng);
      const std::string what = s.name + (cut ? " cut to " + std::to_string(c) + " bytes"
                                             : " change " + std::to_string(c - s.bytes.size()));
      Save(file, bytes);
      watchdog.Start(what);
      const TOutcome o = Load(file, s.message);
      watchdog.Stop();
      if (o.seconds > slowest) slowest = o.seconds, slowestWhat = what;
      const bool ok = ((o.loaded && (!o.empty || s.mayHoldNoImage)) || o.formatMessage) && o.other.empty() &&
                      o.largest <= Allowance(bytes.size());
      if (!ok) {
        ++failures;
        const std::string keep = (dir / ("failed-" + std::to_string(si) + "-" + std::to_string(c) + "-" + s.name)).string();
        Save(keep, bytes);
        const std::string why = !o.other.empty()                 ? o.other
                                : o.largest > Allowance(bytes.size()) ? "allocated " + std::to_string(o.largest) + " bytes"
                                                                      : "an empty bitmap";
        ADD_FAILURE() << what << ": " << why
                      << " (kept as " << keep << ")";
      }
    }
    // A hang guard, not a speed goal: each of these tiny inputs takes microseconds.
    EXPECT_LT(slowest, 1.0) << "slowest: " << slowestWhat;
  }
  if (!HasFailure()) std::filesystem::remove_all(dir);
}

namespace {

void Le16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = uint8_t(x);
  v[at + 1] = uint8_t(x >> 8);
}
void Le32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

std::vector<uint8_t> BmpHeader(uint32_t w, uint32_t h, int bits) {
  std::vector<uint8_t> v(54 + 8 + 16, 0x55);
  v[0] = 'B', v[1] = 'M';
  Le32(v, 2, uint32_t(v.size()));
  Le32(v, 6, 0);
  Le32(v, 10, 54 + 8);
  Le32(v, 14, 40);
  Le32(v, 18, w);
  Le32(v, 22, h);
  Le16(v, 26, 1);
  Le16(v, 28, uint32_t(bits));
  for (size_t i = 30; i < 54; ++i) v[i] = 0;
  return v;
}

std::vector<uint8_t> PcxHeader(uint32_t w, uint32_t h, int bits, int planes) {
  std::vector<uint8_t> v(128 + 16, 0);
  v[0] = 10, v[1] = 5, v[2] = 1, v[3] = uint8_t(bits);
  Le16(v, 8, w - 1);
  Le16(v, 10, h - 1);
  v[65] = uint8_t(planes);
  Le16(v, 66, (w * uint32_t(bits) + 15) / 16 * 2);
  for (size_t i = 128; i < v.size(); ++i) v[i] = 0xC1;
  return v;
}

// A one-strip TIFF of the size whose strip holds `strip` bytes.
std::vector<uint8_t> TiffWithStrip(const std::filesystem::path& dir, uint32_t w, uint32_t h, int bits, int compression,
                                   const std::vector<uint8_t>& strip) {
  const std::string file = (dir / "bomb-build.tif").string();
  TIFF* t = TIFFOpen(file.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(strip.data()), tmsize_t(strip.size()));
  TIFFClose(t);
  return ReadWholeFile(file);
}

// A GIF with the screen and one image of the sizes; its data a few codes.
std::vector<uint8_t> Gif(uint32_t screenW, uint32_t screenH, uint32_t imageW, uint32_t imageH) {
  std::vector<uint8_t> v = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255, ',', 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            2, 4, 0x84, 0x8F, 0x19, 0x05, 0, ';'};
  Le16(v, 6, screenW);
  Le16(v, 8, screenH);
  Le16(v, 24, imageW);
  Le16(v, 26, imageH);
  return v;
}

}  // namespace

TEST(SizeBombs, RefusedQuicklyWithoutAllocating) {
  const auto dir = testsupport::TempDir("bombs");
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  // A small JPEG with its frame header's size changed.
  const auto jpegOfSize = [&](uint16_t w, uint16_t h, bool progressive) {
    std::vector<uint8_t> v = WriteOurs(dir, "small.jpg", Colour(16, 16), [&](auto& p) { p.JPEG_Progressive = progressive; });
    for (size_t i = 0; i + 9 < v.size(); ++i)
      if (v[i] == 0xFF && (v[i + 1] == 0xC0 || v[i + 1] == 0xC2)) {
        v[i + 5] = uint8_t(h >> 8), v[i + 6] = uint8_t(h), v[i + 7] = uint8_t(w >> 8), v[i + 8] = uint8_t(w);
        break;
      }
    return v;
  };
  const struct {
    const char* what;
    std::string name;
    std::vector<uint8_t> bytes;
    std::string message;
  } cases[] = {
      {"BMP 60000 x 60000, 1 bit", "a.bmp", BmpHeader(60000, 60000, 1), "unrecognized BMP"},
      {"BMP 60000 x 60000, 24 bits", "b.bmp", BmpHeader(60000, 60000, 24), "unrecognized BMP"},
      {"BMP 60000 x 60000, run-length 8 bits", "c.bmp",
       [] {
         auto v = BmpHeader(60000, 60000, 8);
         Le32(v, 30, 1);
         return v;
       }(),
       "unrecognized BMP"},
      {"PCX 60000 x 60000, 1 bit", "a.pcx", PcxHeader(60000, 60000, 1, 1), "unrecognized PCX"},
      {"PCX 60000 x 60000, 24 bits", "b.pcx", PcxHeader(60000, 60000, 8, 3), "unrecognized PCX"},
      {"TIFF 60000 x 60000, 1 bit uncompressed", "a.tif", TiffWithStrip(dir, 60000, 60000, 1, COMPRESSION_NONE, {0, 0, 0, 0}),
       "unrecognized TIFF"},
      {"TIFF 60000 x 60000 Group 4 strip of four bytes", "b.tif",
       TiffWithStrip(dir, 60000, 60000, 1, COMPRESSION_CCITTFAX4, {0xFF, 0xFF, 0xFF, 0xFF}), "unrecognized TIFF"},
      {"TIFF 60000 x 60000 PackBits strip of six bytes", "c.tif",
       TiffWithStrip(dir, 60000, 60000, 1, COMPRESSION_PACKBITS, {0x81, 0, 0x81, 0, 0x81, 0}), "unrecognized TIFF"},
      {"TIFF 60000 x 60000 grey, LZW strip of six bytes", "d.tif",
       TiffWithStrip(dir, 60000, 60000, 8, COMPRESSION_LZW, {0x80, 0x00, 0x20, 0x00, 0x08, 0x04}), "unrecognized TIFF"},
      {"TIFF 20000 x 20000 grey (a gigabyte of bitmap), LZW strip of six bytes", "e.tif",
       TiffWithStrip(dir, 20000, 20000, 8, COMPRESSION_LZW, {0x80, 0x00, 0x20, 0x00, 0x08, 0x04}), "unrecognized TIFF"},
      {"GIF image of 65535 x 65535", "a.gif", Gif(65535, 65535, 65535, 65535), "unrecognized GIF"},
      {"GIF image of 30000 x 30000 (under a gibibyte of indices)", "b.gif", Gif(30000, 30000, 30000, 30000),
       "unrecognized GIF"},
      {"JPEG 60000 x 60000", "a.jpg", jpegOfSize(60000, 60000, false), "unrecognized JPEG"},
      {"JPEG 10000 x 10000", "b.jpg", jpegOfSize(10000, 10000, false), "unrecognized JPEG"},
      {"progressive JPEG 10000 x 10000", "c.jpg", jpegOfSize(10000, 10000, true), "unrecognized JPEG"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = (dir / c.name).string();
    Save(file, c.bytes);
    const TOutcome o = Load(file, c.message);
    EXPECT_TRUE(o.formatMessage) << (o.loaded ? "loaded" : o.other);
    EXPECT_LT(o.seconds, 1.0);
    EXPECT_LT(o.largest, size_t(1) << 20) << "bytes allocated at once";
  }

  // A GIF screen of 65535 x 65535 is only reported: the small image on it is
  // what is read.
  {
    const std::string file = (dir / "screen.gif").string();
    Save(file, Gif(65535, 65535, 2, 2));
    TBitmap bmp;
    TImageBoxIO io;
    io.SetAttachedBitmap(&bmp);
    InstallLZWCoders(io.Params());
    gLargest = 0;
    io.LoadFromFile(file);
    EXPECT_EQ(bmp.Width(), 2);
    EXPECT_EQ(io.Params().GIF_WinWidth, 65535);
    EXPECT_LT(gLargest.load(), size_t(1) << 20);
  }

  // A region file claiming a billion records (a sparse file of 32 GB) is
  // refused unread; the area file beside it is read.
  {
    const std::string doc = (dir / "page.tif").string();
    Save(AreaFileName(doc), std::vector<uint8_t>(28, 1));
    Save(RegionFileName(doc), {});
    std::error_code ec;
    std::filesystem::resize_file(RegionFileName(doc), uint64_t(1000000000) * 32, ec);
    if (ec) GTEST_SKIP() << "no sparse file here: " << ec.message();
    TAreaList areas;
    TRegionList regions;
    gLargest = 0;
    const auto t0 = Clock::now();
    EXPECT_FALSE(LoadListsFromFile(doc, areas, regions));
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 1.0);
    EXPECT_LT(gLargest.load(), size_t(1) << 20);
    EXPECT_EQ(areas.Count(), 1);
    EXPECT_EQ(regions.Count(), 0);
    std::filesystem::remove(RegionFileName(doc));
  }
}
