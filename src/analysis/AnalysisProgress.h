// What the analysis run tells the progress window, and the clock behind its
// speeds. The window implements TAnalysisProgress with its labels and a
// message pump; the command-line tool with a terminal line; tests with a
// recorder. Every call has a do-nothing default, so a run without a window
// passes nullptr or a bare TAnalysisProgress.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The nine number boxes of the progress window, row by row.
enum class TWorkBox {
  ColEntCount,   // colour-table entries
  ColWorkCount,  // merged colours
  ColSpeed,
  AllRegCount,   // ScanRegion / ExtScanRegion calls
  RegCount,      // regions stored
  RegSpeed,
  AllAreaCount,  // ScanGVArea calls
  AreaCount,     // areas stored
  AreaSpeed,
};
inline constexpr int kWorkBoxCount = 9;

// Captions of the progress window (UTF-8).
inline constexpr const char* kWorkCaptionInitial = "Пожалуйста подождите, идет обработка...";
inline constexpr const char* kWorkCaptionPalette = "Пожалуйста подождите, идет обработка палитры документа...";
inline constexpr const char* kWorkCaptionRegions = "Пожалуйста подождите, идет сканирование регионов...";
inline constexpr const char* kWorkCaptionAreas =
    "Пожалуйста подождите, идет сканирование логически замкнутых областей...";

class TAnalysisProgress {
 public:
  virtual ~TAnalysisProgress() = default;
  // Shows the window without making it modal.
  virtual void ShowWindow() {}
  virtual void SetCaption(const std::string& text) {}
  // A count, shown in decimal.
  virtual void SetCount(TWorkBox box, int64_t value) {}
  // A speed, shown in the general number format of the user's locale.
  virtual void SetSpeed(TWorkBox box, double value) {}
  // The text "0" the run puts into every box before it starts.
  virtual void ResetBox(TWorkBox box) {}
  // WorkDone of the window; the "Ok" button is enabled exactly when set.
  virtual void SetWorkDone(bool done) {}
  // Lets pending window messages through (repaints, clicks).
  virtual void ProcessMessages() {}
};

// A reading of the time of day. The four fields are the local time; `tick`
// counts hundredths of a second on a clock that never goes back and does
// not wrap at midnight, and it alone decides the elapsed time.
struct TClockReading {
  uint8_t minute = 0;
  uint8_t hour = 0;
  uint8_t hundredth = 0;
  uint8_t second = 0;
  int64_t tick = 0;
};

// The current time.
TClockReading ClockReading();
// Hundredths of a second from a to b (negative only when b was read first).
int64_t ElapsedHundredths(const TClockReading& a, const TClockReading& b);
// The speed rule: (n * 100 + 100) / (elapsed hundredths + 1).
double WorkSpeed(int64_t itemsBefore, int64_t elapsedHundredths);

using TClockSource = std::function<TClockReading()>;

// The locale's general number format: up to 15 significant digits, no
// trailing zeros, scientific notation for very large or small values;
// `decimalPoint` stands for the point ("," in a decimal-comma locale).
std::string FloatToStrGeneral(double value, const std::string& decimalPoint = ".");
// The final caption: "Время обработки: " seconds " сек.".
std::string WorkCaptionTime(double seconds, const std::string& decimalPoint = ".");
