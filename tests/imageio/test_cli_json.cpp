// JSON printed by pagorin-cli is valid whatever bytes the file's text holds:
// UTF-8 kept, other 8-bit text read as Latin-1, control characters escaped.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <map>
#include <optional>
#include <string>

#include "TestSupport.h"
#include "cli/JsonText.h"
#include "imageio/Stream.h"

namespace {

// A strict JSON reader of its own (RFC 8259): strings must be valid UTF-8 with
// no raw control character; it returns the members of a flat object, each
// string decoded to UTF-8, or nothing when the text is not valid JSON.
class TJsonReader {
 public:
  explicit TJsonReader(std::string t) : text(std::move(t)) {}

  std::optional<std::map<std::string, std::string>> Object() {
    std::map<std::string, std::string> out;
    Space();
    if (!Eat('{')) return std::nullopt;
    Space();
    if (!Eat('}')) {
      do {
        Space();
        auto key = String();
        Space();
        if (!key || !Eat(':')) return std::nullopt;
        Space();
        auto value = Value();
        if (!value) return std::nullopt;
        out[*key] = *value;
        Space();
      } while (Eat(','));
      if (!Eat('}')) return std::nullopt;
    }
    Space();
    if (pos != text.size()) return std::nullopt;
    return out;
  }

 private:
  std::string text;
  size_t pos = 0;

  bool Eat(char c) {
    if (pos < text.size() && text[pos] == c) return ++pos, true;
    return false;
  }
  void Space() {
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\n' || text[pos] == '\t' || text[pos] == '\r'))
      ++pos;
  }
  std::optional<std::string> Value() {
    if (pos < text.size() && text[pos] == '"') return String();
    const size_t start = pos;
    for (const char* word : {"true", "false", "null"})
      if (text.compare(pos, std::string(word).size(), word) == 0) return pos += std::string(word).size(), word;
    Eat('-');
    while (pos < text.size() && std::isdigit(uint8_t(text[pos]))) ++pos;
    if (pos == start || text[pos - 1] == '-') return std::nullopt;
    return text.substr(start, pos - start);
  }
  static void Put(std::string& out, uint32_t cp) {
    if (cp < 0x80) out += char(cp);
    else if (cp < 0x800) out += char(0xC0 | (cp >> 6)), out += char(0x80 | (cp & 0x3F));
    else if (cp < 0x10000)
      out += char(0xE0 | (cp >> 12)), out += char(0x80 | ((cp >> 6) & 0x3F)), out += char(0x80 | (cp & 0x3F));
    else
      out += char(0xF0 | (cp >> 18)), out += char(0x80 | ((cp >> 12) & 0x3F)), out += char(0x80 | ((cp >> 6) & 0x3F)),
          out += char(0x80 | (cp & 0x3F));
  }
  // One UTF-8 sequence at pos, decoded; nothing when it is not well formed.
  std::optional<uint32_t> Utf8() {
    const auto b = uint8_t(text[pos]);
    const int n = b < 0x80 ? 0 : b >= 0xC2 && b < 0xE0 ? 1 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xF0 && b < 0xF5 ? 3 : -1;
    if (n < 0 || pos + size_t(n) >= text.size() + (n == 0)) return std::nullopt;
    uint32_t cp = n == 0 ? b : b & (0x3F >> n);
    for (int k = 1; k <= n; ++k) {
      const auto c = uint8_t(text[pos + size_t(k)]);
      if ((c & 0xC0) != 0x80) return std::nullopt;
      cp = cp << 6 | (c & 0x3F);
    }
    static const uint32_t least[] = {0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return std::nullopt;
    pos += size_t(n) + 1;
    return cp;
  }
  std::optional<std::string> String() {
    if (!Eat('"')) return std::nullopt;
    std::string out;
    while (pos < text.size() && text[pos] != '"') {
      if (uint8_t(text[pos]) < 0x20) return std::nullopt;
      if (text[pos] != '\\') {
        auto cp = Utf8();
        if (!cp) return std::nullopt;
        Put(out, *cp);
        continue;
      }
      if (++pos >= text.size()) return std::nullopt;
      const char e = text[pos++];
      static const std::string simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
      if (const size_t k = simple.find(e); k != std::string::npos) {
        out += meant[k];
      } else if (e == 'u' && pos + 4 <= text.size()) {
        const uint32_t cp = uint32_t(std::stoul(text.substr(pos, 4), nullptr, 16));
        pos += 4;
        if (cp >= 0xD800 && cp < 0xE000) return std::nullopt;  // no surrogate is ever needed here
        Put(out, cp);
      } else {
        return std::nullopt;
      }
    }
    if (!Eat('"')) return std::nullopt;
    return out;
  }
};

std::string RunInfo(const std::string& file, const std::filesystem::path& dir, int* code) {
  const std::string cmd = "'" + testsupport::CliPath() + "' info '" + file + "' 2>'" + (dir / "err.txt").string() + "'";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
  *code = WEXITSTATUS(pclose(p));
  return out;
}

}  // namespace

TEST(JsonText, EscapesAndDecodes) {
  const struct {
    std::string in, out;
  } cases[] = {
      {"plain", "\"plain\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {std::string("\x00\x01\n\x1f\x7f", 5), "\"\\u0000\\u0001\\u000a\\u001f\\u007f\""},
      {"\xd0\xa1\xd1\x82\xd1\x80", "\"\xd0\xa1\xd1\x82\xd1\x80\""},  // valid UTF-8 is kept
      {"\xc2\x85x\xc2\xa0", "\"\\u0085x\xc2\xa0\""},                  // a C1 control in UTF-8 is escaped
      {"Stra\xdf" "e", "\"Stra\xc3\x9f" "e\""},                       // Latin-1
      {"\x80\x9f\xff", "\"\\u0080\\u009f\xc3\xbf\""},                 // Latin-1 C1 controls
      {"\xc0\xaf", "\"\xc3\x80\xc2\xaf\""},                           // an overlong form is not UTF-8
      {"\xed\xa0\x80", "\"\xc3\xad\xc2\xa0\\u0080\""},                // nor is a surrogate
      {"\xf4\x90\x80\x80", "\"\xc3\xb4\\u0090\\u0080\\u0080\""},      // nor a code point past U+10FFFF
      {"\xe2\x82", "\"\xc3\xa2\\u0082\""},                            // nor a cut sequence
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},                   // four bytes, valid
  };
  for (const auto& c : cases) EXPECT_EQ(JsonString(c.in), c.out) << c.in;
}

TEST(CliInfo, JsonIsValidWhateverTheTextTagsHold) {
  const auto dir = testsupport::TempDir("cli-json");
  const struct {
    const char* documentName;
    const char* imageDescription;
    const char* pageName;
    std::string documentText, descriptionText, pageText;  // as the JSON reader decodes them
  } cases[] = {
      {"Stra\xdf" "e \"7\" \\ caf\xe9", "\xd0\xa1\xd1\x82\xd1\x80.\t1", "\x01\x7f\x9f",
       "Stra\xc3\x9f" "e \"7\" \\ caf\xc3\xa9", "\xd0\xa1\xd1\x82\xd1\x80.\t1", "\x01\x7f\xc2\x9f"},
      {"\xff\xfe", "line\r\nnext\x1b[0m", "\xe2\x82\xac", "\xc3\xbf\xc3\xbe", "line\r\nnext\x1b[0m", "\xe2\x82\xac"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = (dir / ("text" + std::to_string(n++) + ".tif")).string();
    TIFF* t = TIFFOpen(name.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 8);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 1);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(t, TIFFTAG_DOCUMENTNAME, c.documentName);
    TIFFSetField(t, TIFFTAG_IMAGEDESCRIPTION, c.imageDescription);
    TIFFSetField(t, TIFFTAG_PAGENAME, c.pageName);
    uint8_t row[1] = {0x0F};
    TIFFWriteEncodedStrip(t, 0, row, 1);
    TIFFClose(t);
    int code = -1;
    const std::string out = RunInfo(name, dir, &code);
    ASSERT_EQ(code, 0) << name;
    const auto members = TJsonReader(out).Object();
    ASSERT_TRUE(members.has_value()) << out;
    EXPECT_EQ(members->at("format"), "TIF");
    EXPECT_EQ(members->at("tiffDocumentName"), c.documentText) << out;
    EXPECT_EQ(members->at("tiffImageDescription"), c.descriptionText) << out;
    EXPECT_EQ(members->at("tiffPageName"), c.pageText) << out;
  }
}
