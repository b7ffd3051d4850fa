// Helpers shared by the test folders.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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
  // One folder per process, so that two runs of the tests at once keep apart.
  auto p = std::filesystem::temp_directory_path() / ("pagorin-tests-" + std::to_string(getpid())) / name;
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

inline std::string CliPath() {
  const char* p = std::getenv("PAGORIN_CLI");
  return p ? p : std::string(PAGORIN_BINARY_DIR) + "/pagorin-cli";
}

// What a run of pagorin-cli gave: its exit code (-1 when it did not exit),
// its standard output and its error output.
struct TCliRun {
  int code = -1;
  std::string out;
  std::string err;
};

// The standard output of a shell command (whatever its exit code).
inline std::string RunShell(const std::string& cmd) {
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  pclose(p);
  return out;
}

// Runs pagorin-cli through the shell with `args`, quoted by the caller.
inline TCliRun RunCli(const std::string& args) {
  static int counter = 0;
  const auto dir = std::filesystem::temp_directory_path() / "pagorin-tests";
  std::filesystem::create_directories(dir);
  const auto errFile = dir / ("cli-stderr-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
  const std::string cmd = "'" + CliPath() + "' " + args + " 2>'" + errFile.string() + "'";
  TCliRun r;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
  const int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  {
    std::ifstream in(errFile, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::filesystem::remove(errFile);
  return r;
}

}  // namespace testsupport

#define SKIP_WITHOUT_FIXTURE(path) \
  if ((path).empty()) GTEST_SKIP() << "fixtures folder absent"
