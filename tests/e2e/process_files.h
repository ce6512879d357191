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

// The console program of the build under test (ctest says where the build is).
inline std::filesystem::path TwinsiftProgram() {
  const char* build = std::getenv("TW_BUILD_DIR");
  return build != nullptr ? std::filesystem::path(build) / "twinsift" : std::filesystem::path("twinsift");
}

}  // namespace tw::testing
