/*
 * Checks the path helpers. NormalisePath joins a relative path to the given working folder,
 * collapses repeated slashes and drops "." and ".." parts, never climbing above the root. An empty
 * path stays empty, and NormaliseFolderPath gives the same result with one trailing slash.
 * AbsolutePath does this against the process's working folder. ResolveNamedPart follows symbolic
 * links only within the longest absolute named folder that begins the path at a part boundary.
 */
#include "platform/path_names.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/file_contents.h"
#include "common/temp_folder.h"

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
    // The folder form only adds a trailing slash. The empty path and the root are left as they
    // are.
    EXPECT_EQ(folder, expected.empty() || expected == "/" ? expected : expected + "/");
  }
}

TEST(PathNames, AbsolutePathUsesTheWorkingFolder) {
  // The working folder is shared by the whole process, so it is restored at the end. Every check
  // here is an EXPECT, so a failure never skips the restore.
  const std::filesystem::path saved = std::filesystem::current_path();
  const std::filesystem::path temp = std::filesystem::temp_directory_path();
  std::filesystem::current_path(temp);
  const std::string cwd = WorkingFolder();
  // The expected text is built from WorkingFolder, so it holds whatever form the temporary
  // folder's name takes.
  EXPECT_EQ(AbsolutePath("a/./b/"), NormalisePath(cwd + "/a/b", "/"));
  EXPECT_EQ(AbsolutePath("/x//y/.."), "/x");
  std::filesystem::current_path(saved);
}

// photos -> real is a link the person typed; real/lnk -> elsewhere is one below a named
// folder, which only the walk could have met and which is never followed.
TEST(PathNames, ResolveNamedPartFollowsLinksOnlyInTheNamedPart) {
  testing::TTempFolder temp;
  ASSERT_TRUE(temp.Ok());
  namespace fs = std::filesystem;
  // canonical removes any link from the temporary folder's own path. The expected texts below
  // therefore hold no link except the ones this test makes.
  const std::string t = fs::canonical(temp.Path()).string();
  testing::WriteAll(t + "/real/sub/f", "x");
  testing::WriteAll(t + "/elsewhere/f", "y");
  // A relative link target counts from the link's folder. So photos points at t/real, dangling at
  // a missing t/nowhere, and top at the root.
  fs::create_directory_symlink("real", t + "/photos");
  fs::create_directory_symlink(t + "/elsewhere", t + "/real/lnk");
  fs::create_directory_symlink("nowhere", t + "/dangling");
  fs::create_directory_symlink("/", t + "/top");
  const struct {
    const char* Name;
    std::string Path;
    std::vector<std::string> Named;
    std::string Expected;
  } table[] = {
      {"the named folder is a link", t + "/photos/sub/f", {t + "/photos"}, t + "/real/sub/f"},
      {"a link above the named folder", t + "/photos/sub/f", {t + "/photos/sub"}, t + "/real/sub/f"},
      {"named with a trailing slash", t + "/photos/sub/f", {t + "/photos/"}, t + "/real/sub/f"},
      {"the named folder itself", t + "/photos", {t + "/photos"}, t + "/real"},
      {"the longest named folder wins", t + "/photos/sub/f", {t, t + "/photos"}, t + "/real/sub/f"},
      {"a link below the named folder", t + "/photos/sub/f", {t}, t + "/photos/sub/f"},
      {"a link below a named real folder", t + "/real/lnk/f", {t + "/real"}, t + "/real/lnk/f"},
      {"a dangling named link", t + "/dangling/f", {t + "/dangling"}, t + "/dangling/f"},
      {"a link to the root", t + "/top/etc", {t + "/top"}, "/etc"},
      {"named by no one", t + "/photos/sub/f", {}, t + "/photos/sub/f"},
      {"a name that only begins alike", t + "/photos2/f", {t + "/photos"}, t + "/photos2/f"},
      {"a relative name counts for nothing", t + "/photos/sub/f", {"photos"}, t + "/photos/sub/f"},
      {"the root", t + "/photos/sub/f", {"/"}, t + "/photos/sub/f"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.Name);
    EXPECT_EQ(ResolveNamedPart(row.Path, row.Named), row.Expected);
  }
}

}  // namespace
}  // namespace tw
