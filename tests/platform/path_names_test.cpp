#include "platform/path_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace tw {
namespace {

TEST(PathNames, NormalisedTexts) {
  const struct {
    const char* Path;
    const char* Cwd;
    const char* Expected;
  } table[] = {
      {"/t/real", "/w", "/t/real"},
      {"/t/./real", "/w", "/t/real"},
      {"//t//real//", "/w", "/t/real"},
      {"/t/real/sub/..", "/w", "/t/real"},
      {"/t/real/../real/./sub/../", "/w", "/t/real"},
      {"/..", "/w", "/"},
      {"/../../t", "/w", "/t"},
      {"/", "/w", "/"},
      {"///", "/w", "/"},
      {"photos", "/home/u", "/home/u/photos"},
      {"./fa", "/home/u", "/home/u/fa"},
      {"../x", "/home/u", "/home/x"},
      {"../../../x", "/home/u", "/x"},
      {".", "/home/u/", "/home/u"},
      {"..", "/", "/"},
      {"a/.../b", "/w", "/w/a/.../b"},    // only "." and ".." are special
      {"/t/.hidden/..x", "/w", "/t/.hidden/..x"},
      {"", "/w", ""},
      {"photos.twc", "/w", "/w/photos.twc"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.Path);
    EXPECT_EQ(NormalisePath(row.Path, row.Cwd), row.Expected);
    const std::string folder = NormaliseFolderPath(row.Path, row.Cwd);
    const std::string expected = row.Expected;
    EXPECT_EQ(folder, expected.empty() || expected == "/" ? expected : expected + "/");
  }
}

TEST(PathNames, AbsolutePathUsesTheWorkingFolder) {
  const std::filesystem::path saved = std::filesystem::current_path();
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::filesystem::current_path(temp);
  const std::string cwd = WorkingFolder();
  EXPECT_EQ(AbsolutePath("a/./b/"), NormalisePath(cwd + "/a/b", "/"));
  EXPECT_EQ(AbsolutePath("/x//y/.."), "/x");
  std::filesystem::current_path(saved);
}

}  // namespace
}  // namespace tw
