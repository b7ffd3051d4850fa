// `pagorin-cli dump` of a 1-bit G4 page against a plain libtiff program
// that decodes the same file and expands each row through a byte table to
// RGB triples: both are whole processes writing to /dev/null, started
// alternately in rounds. Rows: the first fixture page as it is, and tiled
// 4 x 4 (written by libtiff as G4 in one strip, as the page itself is).
// Prints the medians, the spread (min - max) and ours / peer.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCommon.h"

extern char** environ;

namespace {

using TClock = std::chrono::steady_clock;

// The peer: libtiff's scan lines, each byte through a table of 24 bytes.
int PeerDump(const char* path) {
  TIFF* tif = TIFFOpen(path, "r");
  if (!tif) return 1;
  uint32_t w = 0, h = 0;
  uint16_t photo = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photo);
  static std::array<std::array<uint8_t, 24>, 256> table;
  for (int v = 0; v < 256; ++v)
    for (int bit = 0; bit < 8; ++bit) {
      const bool set = v & (0x80 >> bit);
      std::memset(&table[size_t(v)][size_t(bit) * 3], (set == (photo == PHOTOMETRIC_MINISBLACK)) ? 255 : 0, 3);
    }
  std::vector<uint8_t> line(size_t(TIFFScanlineSize(tif)));
  std::vector<uint8_t> rgb(size_t(w) * 3 + 24);
  const size_t full = w / 8, rest = w % 8;
  for (uint32_t y = 0; y < h; ++y) {
    if (TIFFReadScanline(tif, line.data(), y) < 0) return 1;
    uint8_t* out = rgb.data();
    for (size_t i = 0; i < full; ++i, out += 24) std::memcpy(out, table[line[i]].data(), 24);
    if (rest) std::memcpy(out, table[line[full]].data(), rest * 3);
    if (std::fwrite(rgb.data(), 1, size_t(w) * 3, stdout) != size_t(w) * 3) return 1;
  }
  TIFFClose(tif);
  return std::fflush(stdout) == 0 ? 0 : 1;
}

// Wall time of a process with its output thrown away, in ms; < 0 on failure.
double TimeProcess(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const auto t0 = TClock::now();
  pid_t pid = 0;
  const int err = posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (err != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  const auto t1 = TClock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double, std::milli>(t1 - t0).count();
}

// The page repeated n x n times, written as G4 in one strip.
bool WriteTiled(const char* from, const std::string& to, int n) {
  TIFF* in = TIFFOpen(from, "r");
  if (!in) return false;
  uint32_t w = 0, h = 0;
  uint16_t photo = PHOTOMETRIC_MINISWHITE;
  TIFFGetField(in, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(in, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(in, TIFFTAG_PHOTOMETRIC, &photo);
  const size_t bpr = (w + 7) / 8;
  std::vector<uint8_t> page(bpr * h);
  for (uint32_t y = 0; y < h; ++y) TIFFReadScanline(in, page.data() + y * bpr, y);
  TIFFClose(in);
  TIFF* out = TIFFOpen(to.c_str(), "w");
  if (!out) return false;
  const uint32_t W = w * uint32_t(n), H = h * uint32_t(n);
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, W);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, H);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, photo);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, H);
  TIFFSetField(out, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  std::vector<uint8_t> row((W + 7) / 8);
  for (uint32_t y = 0; y < H; ++y) {
    std::fill(row.begin(), row.end(), 0);
    const uint8_t* src = page.data() + (y % h) * bpr;
    for (uint32_t x = 0; x < W; ++x) {
      const uint32_t sx = x % w;
      if (src[sx >> 3] & (0x80 >> (sx & 7))) row[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }
    if (TIFFWriteScanline(out, row.data(), y, 0) < 0) {
      TIFFClose(out);
      return false;
    }
  }
  TIFFClose(out);
  return true;
}

struct TSamples {
  std::vector<double> v;
  double Median() const {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s.empty() ? 0 : (s.size() % 2 ? s[s.size() / 2] : (s[s.size() / 2 - 1] + s[s.size() / 2]) / 2);
  }
  double Min() const { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  double Max() const { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--peer") == 0) return PeerDump(argv[2]);
  const int scale = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  const std::string cli = (self.parent_path() / "pagorin-cli").string();
  const std::filesystem::path page = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / "8087_054.3B.tif";
  if (!std::filesystem::exists(page) || !std::filesystem::exists(cli)) {
    std::printf("fixture page or pagorin-cli not found: nothing measured\n");
    return 0;
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("pagorin-bench-dump-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string tiled = (dir / "8087_4x4.tif").string();
  if (!WriteTiled(page.c_str(), tiled, 4)) {
    std::printf("cannot write the tiled page\n");
    return 1;
  }
  struct TRow {
    const char* name;
    std::string file;
    int rounds;
  } rows[] = {{"dump 8087 page", page.string(), 15 * scale}, {"dump 8087 page tiled 4x4", tiled, 7 * scale}};
  double worst = 0;
  for (const TRow& r : rows) {
    TSamples ours, peer;
    for (int round = 0; round < r.rounds; ++round)
      for (int side = 0; side < 2; ++side) {
        const bool oursNow = (side == 0) == (round % 2 == 0);
        const double ms = oursNow ? TimeProcess({cli, "dump", r.file}) : TimeProcess({self.string(), "--peer", r.file});
        if (ms < 0) {
          std::printf("%s: %s failed\n", r.name, oursNow ? "pagorin-cli dump" : "the peer");
          return 1;
        }
        (oursNow ? ours : peer).v.push_back(ms);
      }
    const double ratio = ours.Median() / peer.Median();
    worst = std::max(worst, ratio);
    std::printf("%s: ours %.1f ms [%.1f-%.1f], libtiff + table %.1f ms [%.1f-%.1f], ours/peer %.3f (goal <= 1.0)\n",
                r.name, ours.Median(), ours.Min(), ours.Max(), peer.Median(), peer.Min(), peer.Max(), ratio);
    const bench::TPair spread{bench::Stats(ours.v), bench::Stats(peer.v)};
    bench::Row(std::string(r.name) + " (vs libtiff decode + table expansion to RGB)", ours.Median(), peer.Median(), 1.0,
               bench::Spread(spread));
  }
  std::filesystem::remove_all(dir);
  std::printf("dump worst ours/peer ratio: %.3f\n", worst);
  return 0;
}
