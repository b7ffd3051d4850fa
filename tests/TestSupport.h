// Helpers shared by the test folders.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// Path of a file in ../shared/fixtures/pages, or "" when the folder is absent.
inline std::string FixturePage(const std::string& name) {
  const std::filesystem::path p = std::filesystem::path(PAGORIN_FIXTURES_DIR) / "pages" / name;
  return std::filesystem::exists(p) ? p.string() : std::string();
}

// A fresh empty folder for one test.
inline std::filesystem::path TempDir(const std::string& tag) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = tag;
  if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  // One root per build folder: test runs of two checkouts on one machine (a developer's and
  // CI's, say) must not empty each other's folders.
  const std::string root = "pagorin-tests-" + std::to_string(std::hash<std::string>{}(PAGORIN_BINARY_DIR) % 1000000);
  auto p = std::filesystem::temp_directory_path() / root / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

inline std::string CliPath() {
  const char* p = std::getenv("PAGORIN_CLI");
  return p ? p : std::string(PAGORIN_BINARY_DIR) + "/pagorin-cli";
}

}  // namespace testsupport

#define SKIP_WITHOUT_FIXTURE(path) \
  if ((path).empty()) GTEST_SKIP() << "fixtures folder absent"
