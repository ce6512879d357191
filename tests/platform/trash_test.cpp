/*
 * Tests of moving a file to a trash folder. MoveToTrash puts a file into the given home trash when
 * it lies on that trash's mount, and otherwise into a per-user ".Trash-<euid>" folder at the top
 * of the file's own mount; beside each file it writes a ".trashinfo" record, and it reports both
 * paths through TTrashedFile. Other tests cover the pieces the move relies on: reading mount
 * points from mountinfo text, percent-encoding the recorded path, and choosing the default home
 * trash from XDG_DATA_HOME. They also check the error codes for a file that changed, a file that
 * is missing and a file on a read-only volume.
 */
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



// regex_match must cover the whole text, so an extra line or a missing final newline fails.
// encodedPath goes into the pattern as it is, so callers escape its dots themselves. Only the
// shape of DeletionDate is checked, because its value depends on the clock.
void ExpectInfo(const std::string& infoPath, const std::string& encodedPath) {
  const std::string info = ReadAll(infoPath);
  EXPECT_TRUE(std::regex_match(info, std::regex("\\[Trash Info\\]\nPath=" + encodedPath +
                                                "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
}

TEST(Trash, HomeVolumeFileGoesToTheHomeTrashWithItsInfo) {
  // The home trash is a folder inside the temporary one, so the test never writes to the person's
  // real trash. It does not exist yet, so the move itself has to make its files and info folders.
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
  // The expected Path is the absolute source path with the space encoded and every dot escaped for
  // ExpectInfo's pattern. For example, ".../docs/a b.txt" becomes ".../docs/a%20b\.txt".
  ExpectInfo(trashed.InfoPath, std::regex_replace(dir / "docs/a%20b.txt", std::regex("[.]"), "\\."));

  // The same name again gets a name of its own; the first stays as it was.
  WriteAll(dir / "docs/a b.txt", "second");
  ASSERT_EQ(MoveToTrash(dir / "docs/a b.txt", nullptr, home, &trashed), ERROR_SUCCESS);
  // A clash appends ".2" after the whole name, extension included. The info record follows the new
  // name, giving "a b.txt.2.trashinfo".
  EXPECT_EQ(trashed.FilesPath, home + "/files/a b.txt.2");
  EXPECT_EQ(ReadAll(trashed.FilesPath), "second");
  EXPECT_EQ(ReadAll(home + "/files/a b.txt"), "first");
  EXPECT_TRUE(fs::exists(home + "/info/a b.txt.2.trashinfo"));
}

TEST(Trash, FileThatChangedStaysAndLeavesNoInfo) {
  TTempFolder dir;
  const std::string home = dir / "Trash";
  WriteAll(dir / "f", "abc");
  // This expectation does not match the three-byte file, so the move is refused before anything is
  // moved.
  const TFileExpect expect{99, 0};
  EXPECT_EQ(MoveToTrash(dir / "f", &expect, home), ERROR_FILE_CHANGED);
  EXPECT_EQ(MoveToTrash(dir / "missing", nullptr, home), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(ReadAll(dir / "f"), "abc");
  // The info folder may or may not have been made, but it must hold no record for a file that
  // stayed where it was.
  EXPECT_FALSE(fs::exists(home + "/info") && !fs::is_empty(home + "/info"));
}

TEST(Trash, OtherVolumeUsesTheTrashAtItsTop) {
  TScratchMount volume;
  // TScratchMount is a separate volume. Where one cannot be made, the test is skipped with the
  // mount's own reason.
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  fs::create_directories(volume / "photos/2004");
  WriteAll(volume / "photos/2004/p.jpg", "picture");
  TTrashedFile trashed;
  ASSERT_EQ(MoveToTrash(volume / "photos/2004/p.jpg", nullptr, dir / "Trash", &trashed), ERROR_SUCCESS);
  // Off the home trash's volume, the trash is named by the effective user id and sits at the
  // volume's top. Its Path is relative to that top, not absolute.
  const std::string trash = volume / (".Trash-" + std::to_string(geteuid()));
  EXPECT_EQ(trashed.TrashFolder, trash);
  EXPECT_EQ(ReadAll(trash + "/files/p.jpg"), "picture");
  ExpectInfo(trash + "/info/p.jpg.trashinfo", "photos/2004/p\\.jpg");
  struct stat st {};
  ASSERT_EQ(lstat(trash.c_str(), &st), 0);
  // Only the owner's permission bits may be set on the per-volume trash.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_FALSE(fs::exists(dir / "Trash")) << "the home trash is not touched";
}

// A bind mount is its own mount, though of the home trash's file system: a rename to the home
// trash would cross mounts and fail, so the file goes to the trash at the top of that mount.
TEST(Trash, FileUnderABindMountGoesToTheTrashAtTheTopOfItsMount) {
  if (geteuid() != 0) GTEST_SKIP() << "a bind mount needs root";
  TTempFolder dir;
  // The temporary folder's path is resolved first, so the bind mount and the expected trash paths
  // are all built on the same real path.
  const std::string base = fs::canonical(dir.Path()).string();
  WriteAll(base + "/a/sub/f.txt", "bound");
  WriteAll(base + "/a/g.txt", "home volume");
  fs::create_directories(base + "/b/point");
  const std::string point = base + "/b/point";
  ASSERT_EQ(mount((base + "/a/sub").c_str(), point.c_str(), nullptr, MS_BIND, nullptr), 0) << std::strerror(errno);
  // TUnmount is declared after dir, so it detaches the mount before the temporary folder is
  // removed, including when an ASSERT below leaves early. MNT_DETACH lets the unmount go ahead
  // even if the mount is still busy.
  struct TUnmount {
    std::string Path;
    ~TUnmount() { umount2(Path.c_str(), MNT_DETACH); }
  } unmount{point};
  const std::string home = base + "/Trash";

  TTrashedFile trashed;
  ASSERT_EQ(MoveToTrash(point + "/f.txt", nullptr, home, &trashed), ERROR_SUCCESS);
  const std::string trash = point + "/.Trash-" + std::to_string(geteuid());
  EXPECT_EQ(trashed.TrashFolder, trash);
  EXPECT_EQ(ReadAll(trash + "/files/f.txt"), "bound");
  // The info Path is relative to the bind mount's top, so it is just the file name.
  ExpectInfo(trash + "/info/f.txt.trashinfo", "f\\.txt");
  EXPECT_FALSE(fs::exists(point + "/f.txt"));
  EXPECT_FALSE(fs::exists(home)) << "the home trash is not touched";

  // A file of the home trash's own mount still goes there.
  ASSERT_EQ(MoveToTrash(base + "/a/g.txt", nullptr, home, &trashed), ERROR_SUCCESS);
  // A file on the home trash's own mount still goes to the home trash, even while the bind mount
  // exists.
  EXPECT_EQ(trashed.TrashFolder, home);
}

// MountPointOf matches the first field of a line against the id and returns the line's mount
// point. Octal escapes such as \040, \011 and \134 are decoded. A line that is too short, a line
// that does not start with numbers, a relative mount point and an absent id all give an empty
// string.
TEST(Trash, MountPointsReadFromMountinfo) {
  const std::string mountinfo =
      "22 1 253:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "36 22 0:31 / /home/u/My\\040Photos rw,nosuid shared:5 - tmpfs tmpfs rw\n"
      "37 22 253:0 /srv/data /mnt/bind rw,relatime shared:1 - ext4 /dev/vda rw\n"
      "38 22 0:32 / /mnt/tab\\011and\\134back rw - tmpfs tmpfs rw\n"
      "39 22 0:33 / /mnt/cut\\04 rw - tmpfs tmpfs rw\n"
      "40 22\n"
      "not a line of numbers at all\n"
      "1041 22 0:34 / /mnt/big rw - tmpfs tmpfs rw\n"
      "42 22 0:35 / relative rw - tmpfs tmpfs rw";
  // Id 41 must not match the line of 1041, so the id is compared as a whole number, not as a
  // suffix.
  const std::pair<uint64_t, const char*> cases[] = {
      {22, "/"},
      {36, "/home/u/My Photos"},
      {37, "/mnt/bind"},  // a bind mount: the mount point, not the folder it shows
      {38, "/mnt/tab\tand\\back"},
      {39, "/mnt/cut\\04"},  // an escape cut short stays as written
      {40, ""},
      {41, ""},
      {1041, "/mnt/big"},
      {42, ""},
      {99, ""},
  };
  for (const auto& [id, point] : cases) EXPECT_EQ(MountPointOf(mountinfo, id), point) << id;
  // Empty mountinfo text gives no mount point.
  EXPECT_EQ(MountPointOf("", 22), "");
}

TEST(Trash, ReadOnlyVolumeKeepsTheFile) {
  TScratchMount volume;
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  WriteAll(volume / "f", "data");
  ASSERT_TRUE(volume.MakeReadOnly());
  // Once the volume is read-only, the move fails with ERROR_WRITE_PROTECT and the file keeps its
  // content.
  EXPECT_EQ(MoveToTrash(volume / "f", nullptr, dir / "Trash"), ERROR_WRITE_PROTECT);
  EXPECT_EQ(ReadAll(volume / "f"), "data");
}

TEST(Trash, PathEncoding) {
  // Letters, digits, "-_.~" and slashes pass unchanged. Every other byte, '%' included, becomes
  // "%" plus two upper-case hex digits, so a multi-byte UTF-8 character gives one escape per byte.
  const std::pair<const char*, const char*> cases[] = {
      {"/plain/a-b_c.d~", "/plain/a-b_c.d~"},
      {"/with space/%", "/with%20space/%25"},
      {"/\xE4\xB8\xAD.txt", "/%E4%B8%AD.txt"},
  };
  for (const auto& [raw, encoded] : cases) EXPECT_EQ(EncodeTrashPath(raw), encoded) << raw;
}

TEST(Trash, DefaultHomeTrashFollowsXdgDataHome) {
  // The old value is copied before setenv, because the pointer returned by getenv may not stay
  // valid once the variable changes.
  const char* saved = getenv("XDG_DATA_HOME");
  const std::string keep = saved != nullptr ? saved : "";
  setenv("XDG_DATA_HOME", "/data/share/", 1);
  // A trailing slash in XDG_DATA_HOME does not double the separator.
  EXPECT_EQ(DefaultHomeTrash(), "/data/share/Trash");
  setenv("XDG_DATA_HOME", "relative", 1);
  // A relative XDG_DATA_HOME is not used as the base of the home trash.
  EXPECT_NE(DefaultHomeTrash(), "relative/Trash");
  // The variable is restored to its saved value, or removed if it was unset, so later tests see
  // the environment as it was.
  if (saved != nullptr) {
    setenv("XDG_DATA_HOME", keep.c_str(), 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
}

}  // namespace
}  // namespace tw
