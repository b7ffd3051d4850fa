// Skew measurement on the fixture pages and on copies turned by known
// angles, against Leptonica's pixFindSkew on the same 1-bit pages.
//
// Each page is turned with the program's 1-bit rotation; the true skew of a
// copy is the page's own skew plus the angle that rotation really applies
// (it cuts cosine and sine to four decimals). The page's own skew is taken
// from Leptonica's slow search at full resolution (sweep and search both
// unreduced, to a thousandth of a degree), so the reference favours the
// peer if anyone. Both angles are counter-clockwise positive.
//
// Ours and Leptonica alternate round by round (who goes first alternates
// too); the times printed are medians, with the spread of the per-round
// ratio. The last lines give the total ratio and whether the goals hold:
// time ours / Leptonica <= 1.0, and on every page an error no larger than
// Leptonica's.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchCommon.h"
#include "analysis/Skew.h"
#include "imageio/Imageboxio.h"
#include "imaging/Imageboxproc.h"

namespace {

using TClock = std::chrono::steady_clock;
double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool LoadPage(const std::string& path, TBitmap& bmp) {
  try {
    TImageBoxIO io;
    io.SetAttachedBitmap(&bmp);
    io.LoadFromFile(path);
  } catch (const std::exception&) {
    return false;
  }
  return bmp.PixelFormat() == TPixelFormat::pf1bit && !bmp.Empty();
}

// Leptonica's 1-bit images: 1 is black, pixel 0 in the word's top bit.
PIX* ToPix(const TBitmap& bmp) {
  PIX* pix = pixCreate(bmp.Width(), bmp.Height(), 1);
  const int wpl = pixGetWpl(pix);
  l_uint32* data = pixGetData(pix);
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    const uint8_t* row = bmp.ScanLine(y);
    l_uint32* line = data + size_t(y) * wpl;
    for (int i = 0; i < wpl; ++i) {
      l_uint32 word = 0;
      for (int k = 0; k < 4; ++k) {
        const size_t b = size_t(i) * 4 + k;
        word = (word << 8) | uint8_t(b < bmp.RowBytes() ? ~row[b] : 0);
      }
      line[i] = word;
    }
  }
  // Bits past the width are ink in the copy above; clear them.
  const int32_t w = bmp.Width();
  if (w % 32)
    for (int32_t y = 0; y < bmp.Height(); ++y) data[size_t(y) * wpl + w / 32] &= ~(0xFFFFFFFFu >> (w % 32));
  return pix;
}

// The angle the 1-bit rotation applies when asked for `angle` degrees.
double AppliedAngle(double angle) {
  const double beta = angle / -57.295779513082320877;
  const double c = std::trunc(std::cos(beta) * 10000) / 10000;
  const double s = std::trunc(std::sin(beta) * 10000) / 10000;
  return std::atan2(-s, c) * 57.295779513082320877;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

struct TPageResult {
  double oursWorst = 0, leptWorst = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path dir = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages";
  const char* names[] = {"8087_054.3B.tif", "8071_093.3B.tif", "eurotext.tif", "phototest.tif"};
  const double angles[] = {0, 0.3, -0.3, 1, -1, 2.5, -2.5, 5, -5};
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 11;
  double oursSum = 0, leptSum = 0;
  // Each round's time over all pages and turns, for the spread of the total.
  std::vector<double> oursRounds(size_t(rounds), 0.0), leptRounds(size_t(rounds), 0.0);
  struct TErrors {
    const char* name;
    TPageResult worst;
  };
  std::vector<TErrors> errors;
  bool errorsOk = true, any = false;
  std::printf("%-16s %6s %8s | %8s %8s | %8s %8s | %7s %7s %6s %s\n", "page", "turn", "truth", "ours", "error",
              "Lept.", "error", "ours ms", "Lept.ms", "ratio", "ratio spread");
  for (const char* name : names) {
    TBitmap page;
    if (!LoadPage((dir / name).string(), page)) {
      std::printf("%s: not found or not 1-bit, skipped\n", name);
      continue;
    }
    any = true;
    PIX* original = ToPix(page);
    l_float32 own = 0, ownConf = 0, ownEnd = 0;
    pixFindSkewSweepAndSearchScore(original, &own, &ownConf, &ownEnd, 1, 1, 0.0f, 7.0f, 0.05f, 0.001f);
    pixDestroy(&original);
    TPageResult pr;
    for (const double turn : angles) {
      TBitmap copy = page;
      if (turn != 0) {
        TProgressRec progress;
        _rotate1bit(copy, turn, 1, progress);
      }
      PIX* pix = ToPix(copy);
      const double truth = own + (turn != 0 ? AppliedAngle(turn) : 0.0);
      std::vector<double> ours, lept, ratio;
      TSkew skew;
      l_float32 la = 0, lc = 0;
      for (int r = 0; r < rounds; ++r) {
        double tOurs = 0, tLept = 0;
        for (int half = 0; half < 2; ++half) {
          if ((half == 0) == (r % 2 == 0)) {
            const auto t0 = TClock::now();
            skew = MeasureSkew(copy);
            tOurs = Ms(TClock::now() - t0);
          } else {
            const auto t0 = TClock::now();
            pixFindSkew(pix, &la, &lc);
            tLept = Ms(TClock::now() - t0);
          }
        }
        ours.push_back(tOurs);
        lept.push_back(tLept);
        oursRounds[size_t(r)] += tOurs;
        leptRounds[size_t(r)] += tLept;
        ratio.push_back(tOurs / tLept);
      }
      pixDestroy(&pix);
      const double oursAngle = skew.reliable ? skew.angle : 0.0;
      const double eOurs = oursAngle - truth, eLept = la - truth;
      pr.oursWorst = std::max(pr.oursWorst, std::fabs(eOurs));
      pr.leptWorst = std::max(pr.leptWorst, std::fabs(eLept));
      const double mo = Median(ours), ml = Median(lept);
      oursSum += mo;
      leptSum += ml;
      std::sort(ratio.begin(), ratio.end());
      std::printf("%-16s %+6.1f %+8.4f | %+8.4f %+8.4f | %+8.4f %+8.4f | %7.2f %7.2f %6.3f %.3f..%.3f%s\n", name, turn,
                  truth, oursAngle, eOurs, la, eLept, mo, ml, mo / ml, ratio[ratio.size() / 4],
                  ratio[ratio.size() * 3 / 4], skew.reliable ? "" : "  (ours: no reliable angle)");
    }
    const bool ok = pr.oursWorst <= pr.leptWorst;
    errorsOk = errorsOk && ok;
    errors.push_back({name, pr});
    std::printf("%-16s worst error: ours %.4f, Leptonica %.4f%s\n", name, pr.oursWorst, pr.leptWorst,
                ok ? "" : "  <- ours larger");
  }
  if (!any) {
    std::printf("no fixture pages: nothing measured\n");
    return 0;
  }
  const double total = oursSum / leptSum;
  std::printf("skew time ours/Leptonica pixFindSkew total ratio: %.3f (goal <= 1.0: %s)\n", total,
              total <= 1.0 ? "met" : "NOT met");
  std::printf("angle error no larger than Leptonica's on every page: %s\n", errorsOk ? "met" : "NOT met");
  const bench::TPair spread{bench::Stats(oursRounds), bench::Stats(leptRounds)};
  bench::Row("skew of the fixture pages turned by 0 to 5 degrees (vs pixFindSkew)", oursSum, leptSum, 1.0,
             bench::Spread(spread));
  for (const TErrors& e : errors)
    bench::Row(std::string("worst angle error on ") + e.name + " (vs pixFindSkew) [degrees]", e.worst.oursWorst,
               e.worst.leptWorst, 0);
  return 0;
}
