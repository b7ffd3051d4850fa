// Strings from files as JSON string literals. The bytes are taken as UTF-8
// when they are valid UTF-8 and as Latin-1 otherwise (text tags written in an
// 8-bit code page), so the output is always valid UTF-8; quotes, backslashes
// and every control character (C0, DEL, C1) are escaped.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace json_text {

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
inline bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b = uint8_t(s[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    int more;
    uint32_t cp;
    if (b >= 0xC2 && b <= 0xDF) more = 1, cp = b & 0x1Fu;
    else if (b >= 0xE0 && b <= 0xEF) more = 2, cp = b & 0x0Fu;
    else if (b >= 0xF0 && b <= 0xF4) more = 3, cp = b & 0x07u;
    else return false;
    if (s.size() - i <= size_t(more)) return false;
    for (int k = 1; k <= more; ++k) {
      const auto c = uint8_t(s[i + size_t(k)]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3Fu);
    }
    if ((more == 2 && cp < 0x800) || (more == 3 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += size_t(more) + 1;
  }
  return true;
}

inline void AppendEscape(std::string& out, uint32_t cp) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "\\u%04x", unsigned(cp));
  out += buf;
}

inline void AppendCodePoint(std::string& out, uint32_t cp) {
  if (cp == '"' || cp == '\\') {
    out += '\\';
    out += char(cp);
  } else if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
    AppendEscape(out, cp);
  } else if (cp < 0x80) {
    out += char(cp);
  } else {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  }
}

}  // namespace json_text

// `s` as a quoted JSON string.
inline std::string JsonString(std::string_view s) {
  std::string out = "\"";
  if (json_text::IsValidUtf8(s)) {
    for (size_t i = 0; i < s.size(); ++i) {
      const auto b = uint8_t(s[i]);
      // C1 controls are the only code points past ASCII that need escaping (two bytes, C2 80..C2 9F).
      if (b == 0xC2 && i + 1 < s.size() && uint8_t(s[i + 1]) <= 0x9F) {
        json_text::AppendEscape(out, uint8_t(s[++i]));
      } else if (b < 0x80) {
        json_text::AppendCodePoint(out, b);
      } else {
        out += char(b);
      }
    }
  } else {
    for (const char c : s) json_text::AppendCodePoint(out, uint8_t(c));
  }
  return out + "\"";
}
