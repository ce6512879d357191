#pragma once
// What the tests that run the programs as processes share: shell quoting and whole files.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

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

inline std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace tw::testing
