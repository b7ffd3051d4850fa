#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {
std::string ReadSourceFile(const std::string& rel) {
  std::ifstream in(std::string(PAGORIN_SOURCE_DIR) + "/" + rel);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(Packaging, DesktopFileOpensTheFiveFormats) {
  const std::string desktop = ReadSourceFile("packaging/pagorin.desktop");
  ASSERT_FALSE(desktop.empty());
  EXPECT_NE(desktop.find("Exec=pagorin %f"), std::string::npos);
  EXPECT_NE(desktop.find("Icon=pagorin"), std::string::npos);
  const auto mimeLine = desktop.substr(desktop.find("MimeType="));
  for (const char* mime : {"image/tiff;", "image/bmp;", "image/gif;", "image/jpeg;", "image/x-pcx;"})
    EXPECT_NE(mimeLine.find(mime), std::string::npos) << mime;
  EXPECT_NE(ReadSourceFile("packaging/pagorin.svg").find("<svg"), std::string::npos);
}
