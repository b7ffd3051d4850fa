#include "Options.h"

#include <cctype>
#include <charconv>

#include "AnalysisProgress.h"

const std::array<const char*, kOptionEditCount> kOptionLabels = {
    "Вертикальный пробел между областями (симв.)",
    "Вертикальный пробел между разделами (симв.)",
    "Горизонтальный пробел между колонками (симв.)",
    "Дисперсия высоты буквы в строке",
    "Межстрочный интервал вывода \"псевдотекста\"",
    "Размер шрифта \"псевдотекста\" в пикселах",
};

namespace {
[[noreturn]] void NotAFloat(const std::string& text) {
  throw EConvertError("'" + text + "' is not a valid floating point value");
}
}  // namespace

double StrToFloat(const std::string& text, const std::string& decimalPoint) {
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(uint8_t(text[b]))) ++b;
  while (e > b && std::isspace(uint8_t(text[e - 1]))) --e;
  // Rebuild the number in plain notation, checking its shape on the way.
  std::string plain;
  size_t i = b;
  if (i < e && (text[i] == '+' || text[i] == '-')) plain += text[i++];
  size_t digits = 0;
  while (i < e && std::isdigit(uint8_t(text[i]))) plain += text[i++], ++digits;
  if (!decimalPoint.empty() && text.compare(i, decimalPoint.size(), decimalPoint) == 0 &&
      i + decimalPoint.size() <= e) {
    plain += '.';
    i += decimalPoint.size();
    while (i < e && std::isdigit(uint8_t(text[i]))) plain += text[i++], ++digits;
  }
  if (digits == 0) NotAFloat(text);
  if (i < e && (text[i] == 'e' || text[i] == 'E')) {
    plain += 'e';
    ++i;
    if (i < e && (text[i] == '+' || text[i] == '-')) plain += text[i++];
    size_t expDigits = 0;
    while (i < e && std::isdigit(uint8_t(text[i]))) plain += text[i++], ++expDigits;
    if (expDigits == 0) NotAFloat(text);
  }
  if (i != e) NotAFloat(text);
  const char* first = plain.data();
  if (*first == '+') ++first;
  double v = 0;
  const auto res = std::from_chars(first, plain.data() + plain.size(), v);
  if (res.ec != std::errc() || res.ptr != plain.data() + plain.size()) NotAFloat(text);
  return v;
}

TOptionTexts OptionTexts(const TAnalysisOptions& o, const std::string& dp) {
  return {FloatToStrGeneral(o.SpY, dp),    FloatToStrGeneral(o.SpGY, dp), FloatToStrGeneral(o.SpX, dp),
          FloatToStrGeneral(o.SpChar, dp), FloatToStrGeneral(o.SpV, dp),  FloatToStrGeneral(o.FontSize, dp)};
}

void ApplyOptionTexts(TAnalysisOptions& o, const TOptionTexts& texts, const std::string& dp) {
  const std::pair<TOptionEdit, double*> order[] = {{oeSpY, &o.SpY},   {oeSpGY, &o.SpGY},
                                                   {oeSpChar, &o.SpChar}, {oeSpX, &o.SpX},
                                                   {oeSpV, &o.SpV},   {oeFontSize, &o.FontSize}};
  for (const auto& [edit, option] : order) {
    const double v = StrToFloat(texts[edit], dp);
    if (v > 0) *option = v;
  }
}
