#pragma once
// What the tests that run the programs as processes share: shell quoting and where the
// program is. Whole files come with it.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/file_contents.h"

namespace tw::testing {

// One argument for /bin/sh, whatever it holds.
inline std::string Quote(const std::string& arg) {
  std::string out = "'";
  for (char c : arg) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// The console program of the build under test: ctest says where the build is; run by hand,
// the program sits beside the test program in the build folder.
inline std::filesystem::path TwinsiftProgram() {
  if (const char* build = std::getenv("TW_BUILD_DIR")) return std::filesystem::path(build) / "twinsift";
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::path("twinsift") : self.parent_path() / "twinsift";
}

}  // namespace tw::testing
