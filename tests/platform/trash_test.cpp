#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "common/file_contents.h"
#include "common/scratch_mount.h"
#include "common/temp_folder.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::TTempFolder;
using testing::ReadAll;
using testing::WriteAll;

using testing::TScratchMount;



void ExpectInfo(const std::string& infoPath, const std::string& encodedPath) {
  const std::string info = ReadAll(infoPath);
  EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + encodedPath +
                                                "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
}

TEST(Trash, HomeVolumeFileGoesToTheHomeTrashWithItsInfo) {
  TTempFolder dir;
  const std::string home = dir / "share/Trash";
  fs::create_directory(dir / "docs");
  WriteAll(dir / "docs/a b.txt", "first");
  TTrashedFile trashed;
  ASSERT_EQ(MoveToTrash(dir / "docs/a b.txt", nullptr, home, &trashed), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(dir / "docs/a b.txt"));
  EXPECT_EQ(trashed.FilesPath, home + "/files/a b.txt");
  EXPECT_EQ(ReadAll(trashed.FilesPath), "first");
  EXPECT_EQ(trashed.InfoPath, home + "/info/a b.txt.trashinfo");
  ExpectInfo(trashed.InfoPath, std::regex_replace(dir / "docs/a%20b.txt", std::regex("[.]"), "\\."));

  // The same name again gets a name of its own; the first stays as it was.
  WriteAll(dir / "docs/a b.txt", "second");
  ASSERT_EQ(MoveToTrash(dir / "docs/a b.txt", nullptr, home, &trashed), ERROR_SUCCESS);
  EXPECT_EQ(trashed.FilesPath, home + "/files/a b.txt.2");
  EXPECT_EQ(ReadAll(trashed.FilesPath), "second");
  EXPECT_EQ(ReadAll(home + "/files/a b.txt"), "first");
  EXPECT_TRUE(fs::exists(home + "/info/a b.txt.2.trashinfo"));
}

TEST(Trash, FileThatChangedStaysAndLeavesNoInfo) {
  TTempFolder dir;
  const std::string home = dir / "Trash";
  WriteAll(dir / "f", "abc");
  const TFileExpect expect{99, 0};
  EXPECT_EQ(MoveToTrash(dir / "f", &expect, home), ERROR_FILE_CHANGED);
  EXPECT_EQ(MoveToTrash(dir / "missing", nullptr, home), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadAll(dir / "f"), "abc");
  EXPECT_FALSE(fs::exists(home + "/info") && !fs::is_empty(home + "/info"));
}

TEST(Trash, OtherVolumeUsesTheTrashAtItsTop) {
  TScratchMount volume;
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  fs::create_directories(volume / "photos/2004");
  WriteAll(volume / "photos/2004/p.jpg", "picture");
  TTrashedFile trashed;
  ASSERT_EQ(MoveToTrash(volume / "photos/2004/p.jpg", nullptr, dir / "Trash", &trashed), ERROR_SUCCESS);
  const std::string trash = volume / (".Trash-" + std::to_string(geteuid()));
  EXPECT_EQ(trashed.TrashFolder, trash);
  EXPECT_EQ(ReadAll(trash + "/files/p.jpg"), "picture");
  ExpectInfo(trash + "/info/p.jpg.trashinfo", "photos/2004/p\\.jpg");
  struct stat st {};
  ASSERT_EQ(lstat(trash.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(dir / "Trash")) << "the home trash is not touched";
}

TEST(Trash, ReadOnlyVolumeKeepsTheFile) {
  TScratchMount volume;
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  WriteAll(volume / "f", "data");
  ASSERT_TRUE(volume.MakeReadOnly());
  EXPECT_EQ(MoveToTrash(volume / "f", nullptr, dir / "Trash"), ERROR_WRITE_PROTECT);
  EXPECT_EQ(ReadAll(volume / "f"), "data");
}

TEST(Trash, PathEncoding) {
  const std::pair<const char*, const char*> cases[] = {
      {"/plain/a-b_c.d~", "/plain/a-b_c.d~"},
      {"/with space/%", "/with%20space/%25"},
      {"/\xE4\xB8\xAD.txt", "/%E4%B8%AD.txt"},
  };
  for (const auto& [raw, encoded] : cases) EXPECT_EQ(EncodeTrashPath(raw), encoded) << raw;
}

TEST(Trash, DefaultHomeTrashFollowsXdgDataHome) {
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string keep = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", "/data/share/", 1);
  EXPECT_EQ(DefaultHomeTrash(), "/data/share/Trash");
  setenv("XDG_DATA_HOME", "relative", 1);
  EXPECT_NE(DefaultHomeTrash(), "relative/Trash");
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace tw
