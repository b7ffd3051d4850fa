#include "AnalysisProgress.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>

TClockReading ClockReading() {
  TClockReading r;
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  r.minute = uint8_t(local.tm_min);
  r.hour = uint8_t(local.tm_hour);
  r.second = uint8_t(local.tm_sec);
  r.hundredth = uint8_t((ms % 1000) / 10);
  r.tick = std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count() / 10;
  return r;
}

int64_t ElapsedHundredths(const TClockReading& a, const TClockReading& b) { return b.tick - a.tick; }

double WorkSpeed(int64_t itemsBefore, int64_t elapsedHundredths) {
  return (double(itemsBefore) * 100.0 + 100.0) / (double(elapsedHundredths) + 1.0);
}

std::string FloatToStrGeneral(double value, const std::string& decimalPoint) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  if (value == 0) return "0";
  std::string sign;
  if (value < 0) {
    sign = "-";
    value = -value;
  }
  // Fifteen significant digits, then the exponent of the first one.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", value);
  std::string digits;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits += *p;
  const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  std::string out = sign;
  if (exp10 >= 15 || exp10 < -5) {
    out += digits[0];
    if (digits.size() > 1) out += decimalPoint + digits.substr(1);
    out += "E" + std::to_string(exp10);
    return out;
  }
  if (exp10 < 0) {
    out += "0" + decimalPoint + std::string(size_t(-exp10 - 1), '0') + digits;
    return out;
  }
  const size_t intDigits = size_t(exp10) + 1;
  if (digits.size() <= intDigits) {
    out += digits + std::string(intDigits - digits.size(), '0');
  } else {
    out += digits.substr(0, intDigits) + decimalPoint + digits.substr(intDigits);
  }
  return out;
}

std::string WorkCaptionTime(double seconds, const std::string& decimalPoint) {
  return "Время обработки: " + FloatToStrGeneral(seconds, decimalPoint) + " сек.";
}
