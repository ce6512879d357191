/*
 * Tests for the platform file operations: path splitting, opening folders without following links,
 * checked deletes, moves that never replace, turning a duplicate into a symlink, telling mount
 * roots apart, no-replace renames, folder creation and launching programs. Each test works in its
 * own TTempFolder. Where a second, full, read-only or attribute-less volume is needed, a
 * TScratchMount supplies it, and the test skips when the mount cannot be made. Tests that call
 * with an expectation first record the file's size and write time with ExpectOf, change the disk,
 * and then check the returned code and what is left on disk.
 */
#include "platform/file_ops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <regex>
#include <vector>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "common/file_contents.h"
#include "common/file_times.h"
#include "common/scratch_mount.h"
#include "common/temp_folder.h"
#include "platform/file_time.h"
#include "platform/mount_root.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::TTempFolder;
using testing::ReadAll;
using testing::WriteAll;

using testing::TScratchMount;



// Uses lstat, so a link is described as itself and not as what it points to. A failed lstat adds a
// test failure but still returns the zeroed size and time, so the caller carries on.
TFileExpect ExpectOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
  return {static_cast<uint64_t>(st.st_size),
          testing::LocalWriteTime(st)};
}

bool IsLink(const std::string& path) {
  // symlink_status does not follow the last component, and the ignored error code makes a missing
  // path give false rather than throw.
  std::error_code ignored;
  return fs::is_symlink(fs::symlink_status(path, ignored));
}

// The names in folder, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  std::vector<std::string> names;
  // directory_iterator gives no fixed order; sorting lets the result be compared with a literal
  // vector. A missing folder makes the iterator throw.
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool IsMoveTemp(const std::string& name, const std::string& target) {
  // Only dots in target are escaped, which is enough for the names these tests use. For
  // "photo.jpg" the pattern is photo\.jpg\.tw[0-9a-f]{16}\.tmp, so
  // "photo.jpg.tw0123456789abcdef.tmp" matches and "photo.jpg" alone does not.
  return std::regex_match(name, std::regex(std::regex_replace(target, std::regex("[.]"), "\\.") +
                                           "\\.tw[0-9a-f]{16}\\.tmp"));
}

// An attribute's value; "<none>" when it cannot be read.
std::string Xattr(const std::string& path, const char* name) {
  std::string value(4096, '\0');
  const ssize_t got = getxattr(path.c_str(), name, value.data(), value.size());
  if (got < 0) return "<none>";
  value.resize(static_cast<size_t>(got));
  return value;
}

bool SetXattr(const std::string& path, const char* name, const std::string& value) {
  // Flags 0 create the attribute or replace it. On failure errno is left as setxattr set it, which
  // the caller at the attribute test prints.
  return setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// An access ACL in the kernel's form: user rw, user 12345 r, group r, mask r, others nothing.
std::string AccessAcl() {
  std::string acl;
  // put16 writes the low byte first, so every field is little-endian. put32 is two put16 calls,
  // low half first.
  const auto put16 = [&acl](uint16_t v) { acl.append({static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}); };
  const auto put32 = [&](uint32_t v) {
    put16(static_cast<uint16_t>(v & 0xFFFF));
    put16(static_cast<uint16_t>(v >> 16));
  };
  // Header of 4 bytes; each of the five entries then adds 2 + 2 + 4 bytes, for 44 bytes in all.
  put32(2);  // version
  const struct {
    uint16_t Tag;
    uint16_t Perm;
    uint32_t Id;
  } entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 4, 12345}, {0x04, 4, 0xFFFFFFFF}, {0x10, 4, 0xFFFFFFFF},
                 {0x20, 0, 0xFFFFFFFF}};
  for (const auto& e : entries) {
    put16(e.Tag);
    put16(e.Perm);
    put32(e.Id);
  }
  return acl;
}

TEST(SplitPath, KeepsTheFolderWithItsSlash) {
  TPathParts parts;
  ASSERT_TRUE(SplitPath("/data/x/a.txt", parts));
  EXPECT_EQ(parts.Folder, "/data/x/");
  EXPECT_EQ(parts.Name, "a.txt");
  // Refused inputs: an empty path, a name with no folder, a folder with no name, and a last
  // component of "." or "..".
  for (const char* bad : {"", "a.txt", "/data/", "/data/..", "/data/."}) {
    EXPECT_FALSE(SplitPath(bad, parts)) << bad;
  }
}

TEST(OpenFolderNoFollow, RefusesALinkOnTheWay) {
  TTempFolder dir;
  fs::create_directories(dir / "real/sub");
  fs::create_directory_symlink(dir / "real", dir / "link");
  TFileHandle folder;
  // Folders are given with a trailing slash. A link is refused as a middle component and also as
  // the last one, with ERROR_PATH_NOT_FOUND.
  EXPECT_EQ(OpenFolderNoFollow(dir / "real/sub/", folder), ERROR_SUCCESS);
  EXPECT_EQ(OpenFolderNoFollow(dir / "link/sub/", folder), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(OpenFolderNoFollow(dir / "link/", folder), ERROR_PATH_NOT_FOUND);
  // A ".." segment is refused as a bad name rather than resolved, even though it would lead back
  // to the same folder. A path that does not start at the root is refused the same way.
  EXPECT_EQ(OpenFolderNoFollow(dir / "real/../real/", folder), ERROR_INVALID_NAME);
  EXPECT_EQ(OpenFolderNoFollow("relative/", folder), ERROR_INVALID_NAME);
}

// ---------------------------------------------------------------- delete

TEST(DeleteFileChecked, DeletesAReadOnlyFile) {
  TTempFolder dir;
  WriteAll(dir / "ro", "data");
  chmod((dir / "ro").c_str(), 0444);
  // The expectation is taken after the chmod, and only size and write time go into it, so the mode
  // change does not count as a change to the file.
  const TFileExpect expect = ExpectOf(dir / "ro");
  EXPECT_EQ(DeleteFileChecked(dir / "ro", &expect), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(dir / "ro"));
}

TEST(DeleteFileChecked, RefusesAFileThatIsNotTheOneSeen) {
  struct TCase {
    const char* what;
    std::function<void(const TTempFolder&)> change;
    uint32_t expected;
  };
  // Each case alters the file after its expectation was taken and names the code the delete must
  // return. "touched" moves only the write time, with the size still 7 bytes. "now a link" points
  // at a file with the same 7-byte content, so the size alone cannot give it away.
  const std::vector<TCase> cases{
      {"vanished", [](const TTempFolder& d) { fs::remove(d / "f"); }, ERROR_FILE_NOT_FOUND},
      {"grown", [](const TTempFolder& d) { WriteAll(d / "f", "content and more"); }, ERROR_FILE_CHANGED},
      {"touched",
       [](const TTempFolder& d) {
         fs::last_write_time(d / "f", fs::last_write_time(d / "f") + std::chrono::hours(1));
       },
       ERROR_FILE_CHANGED},
      {"now a link",
       [](const TTempFolder& d) {
         WriteAll(d / "elsewhere", "content");
         fs::remove(d / "f");
         fs::create_symlink(d / "elsewhere", d / "f");
       },
       ERROR_FILE_CHANGED},
      {"now a folder",
       [](const TTempFolder& d) {
         fs::remove(d / "f");
         fs::create_directory(d / "f");
       },
       ERROR_FILE_CHANGED},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh folder for each case keeps one case's leftovers, such as "elsewhere" or a folder
    // named "f", out of the next.
    TTempFolder dir;
    WriteAll(dir / "f", "content");
    const TFileExpect expect = ExpectOf(dir / "f");
    c.change(dir);
    EXPECT_EQ(DeleteFileChecked(dir / "f", &expect), c.expected);
    // Only the "now a link" case creates "elsewhere". Its content must survive, showing the delete
    // did not act through the link.
    if (fs::exists(dir / "elsewhere")) {
      EXPECT_EQ(ReadAll(dir / "elsewhere"), "content");
    }
  }
}

TEST(DeleteFileChecked, NeverFollowsAFolderSwappedForALink) {
  TTempFolder dir;
  fs::create_directories(dir / "scanned/sub");
  WriteAll(dir / "scanned/sub/f", "keep");
  const TFileExpect expect = ExpectOf(dir / "scanned/sub/f");
  // After the scan the folder moves away and a link takes its place.
  fs::rename(dir / "scanned/sub", dir / "outside");
  // "scanned/sub/f" now resolves through a link into "outside". The delete must stop at the link
  // instead of removing outside/f.
  fs::create_directory_symlink(dir / "outside", dir / "scanned/sub");
  EXPECT_EQ(DeleteFileChecked(dir / "scanned/sub/f", &expect), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReadAll(dir / "outside/f"), "keep");
}

TEST(DeleteFileChecked, FailureOnAReadOnlyVolumePutsTheModeBack) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  WriteAll(volume / "f", "x");
  chmod((volume / "f").c_str(), 0444);
  // The file is made 0444 before the volume turns read-only, so the mode the delete finds is known
  // and can be checked afterwards.
  ASSERT_TRUE(volume.MakeReadOnly());
  EXPECT_EQ(DeleteFileChecked(volume / "f", nullptr), ERROR_WRITE_PROTECT);
  struct stat st {};
  ASSERT_EQ(stat((volume / "f").c_str(), &st), 0);
  // Masking with 07777 keeps the permission, setuid, setgid and sticky bits and drops the file
  // type bits.
  EXPECT_EQ(st.st_mode & 07777, 0444u);
}

// ---------------------------------------------------------------- move

TEST(MoveFileNoReplace, RenamesOnOneVolume) {
  TTempFolder dir;
  WriteAll(dir / "a", "alpha");
  fs::create_directory(dir / "to");
  const TFileExpect expect = ExpectOf(dir / "a");
  EXPECT_EQ(MoveFileNoReplace(dir / "a", dir / "to/a", &expect), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_EQ(ReadAll(dir / "to/a"), "alpha");
}

TEST(MoveFileNoReplace, NeverReplacesAnExistingFile) {
  TTempFolder dir;
  WriteAll(dir / "a", "alpha");
  fs::create_directory(dir / "to");
  WriteAll(dir / "to/a", "older");
  // Both files keep their contents: the refusal happens before anything is written or removed.
  EXPECT_EQ(MoveFileNoReplace(dir / "a", dir / "to/a", nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadAll(dir / "a"), "alpha");
  EXPECT_EQ(ReadAll(dir / "to/a"), "older");
}

TEST(MoveFileNoReplace, AcrossVolumesKeepsContentModeAndTime) {
  // The scratch mount is a separate filesystem from the temp folder, so rename(2) cannot move
  // across it and the file has to be copied.
  TScratchMount volume("size=1m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  WriteAll(dir / "a", "alpha");
  chmod((dir / "a").c_str(), 0640);
  const TFileExpect expect = ExpectOf(dir / "a");
  const auto mtime = fs::last_write_time(dir / "a");
  EXPECT_EQ(MoveFileNoReplace(dir / "a", volume / "a", &expect), ERROR_SUCCESS);
  EXPECT_FALSE(fs::exists(dir / "a"));
  EXPECT_EQ(ReadAll(volume / "a"), "alpha");
  // The copy's write time must equal the source's at the resolution fs::last_write_time reports.
  EXPECT_EQ(fs::last_write_time(volume / "a"), mtime);
  struct stat st {};
  ASSERT_EQ(stat((volume / "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);

  // The same refusal of an existing target as on one volume, now on the cross-volume path.
  WriteAll(dir / "b", "beta");
  WriteAll(volume / "b", "there first");
  EXPECT_EQ(MoveFileNoReplace(dir / "b", volume / "b", nullptr), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadAll(dir / "b"), "beta");
  EXPECT_EQ(ReadAll(volume / "b"), "there first");
}

TEST(MoveFileNoReplace, FullDestinationLeavesNoPartialFile) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  // 256 KiB is 262144 bytes, four times the 65536-byte volume, so the copy runs out of space
  // partway through.
  const std::string big(256 * 1024, 'x');
  WriteAll(dir / "big", big);
  EXPECT_EQ(MoveFileNoReplace(dir / "big", volume / "big", nullptr), ERROR_DISK_FULL);
  EXPECT_EQ(ReadAll(dir / "big"), big);
  // An empty listing shows the partial temporary copy was removed as well as never reaching the
  // final name.
  EXPECT_EQ(Listing(volume.Path()), std::vector<std::string>{}) << "neither the file nor its temporary copy";
}

TEST(MoveFileNoReplace, CancelledCopyLeavesTheSource) {
  TScratchMount volume("size=8m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  const std::string big(3 * 1024 * 1024, 'y');
  WriteAll(dir / "big", big);
  int asked = 0;
  // The callback returns true on its first call (asked becomes 1) and false on its second (asked
  // becomes 2). The copy must stop there and ask no more.
  const uint32_t code = MoveFileNoReplace(dir / "big", volume / "big", nullptr, [&] { return ++asked < 2; });
  EXPECT_EQ(code, ERROR_REQUEST_ABORTED);
  EXPECT_EQ(asked, 2);
  // The source is compared only by size: 3 MiB is 3145728 bytes.
  EXPECT_EQ(ReadAll(dir / "big").size(), big.size());
  EXPECT_EQ(Listing(volume.Path()), std::vector<std::string>{});
}

// Across volumes the copy is written under a temporary name beside the target and takes the
// target's name only when it is complete.
TEST(MoveFileNoReplace, CopyTakesItsNameOnlyWhenComplete) {
  TScratchMount volume("size=8m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  const std::string big(3 * 1024 * 1024, 'y');
  WriteAll(dir / "photo.jpg", big);
  std::vector<std::vector<std::string>> seen;
  // Each time the callback runs, the volume's listing is recorded, so every point at which the
  // copy can be cancelled is seen.
  const uint32_t code = MoveFileNoReplace(dir / "photo.jpg", volume / "photo.jpg", nullptr, [&] {
    seen.push_back(Listing(volume.Path()));
    return true;
  });
  ASSERT_EQ(code, ERROR_SUCCESS);
  ASSERT_FALSE(seen.empty());
  for (const auto& listing : seen) {
    // At each point exactly one entry exists, and it is the temporary name, never "photo.jpg".
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_TRUE(IsMoveTemp(listing[0], "photo.jpg")) << listing[0];
  }
  EXPECT_EQ(Listing(volume.Path()), std::vector<std::string>{"photo.jpg"});
  EXPECT_EQ(ReadAll(volume / "photo.jpg"), big);
  EXPECT_FALSE(fs::exists(dir / "photo.jpg"));
}

// A name as long as a name may be still gets a temporary name that fits.
TEST(MoveFileNoReplace, LongestNameStillGetsATemporaryName) {
  TScratchMount volume("size=1m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  // 252 + 3 = 255 bytes. Adding the 23-byte ".tw" + 16 hex digits + ".tmp" suffix would give 278,
  // so the temporary name cannot simply be the full name plus the suffix.
  const std::string name = std::string(252, 'n') + "\xE4\xB8\xAD";  // 255 bytes, ends in a 3-byte character
  WriteAll(dir / name, "long");
  EXPECT_EQ(MoveFileNoReplace(dir / name, volume / name, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(volume / name), "long");
  // Only the final name remains, so no shortened temporary name was left behind.
  EXPECT_EQ(Listing(volume.Path()), std::vector<std::string>{name});
}

TEST(MoveFileNoReplace, KilledCopyLeavesNothingUnderTheFinalName) {
  TScratchMount volume("size=8m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  const std::string big(3 * 1024 * 1024, 'k');
  WriteAll(dir / "photo.jpg", big);
  // The child is forked where it stands (the "fast" style), so it works on this volume and folder.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The "threadsafe" style re-runs the test binary in a child process; "fast" forks the current
  // process, so the child uses the volume and folder already made here.
  GTEST_FLAG_SET(death_test_style, "fast");
  EXPECT_EXIT(
      {
        int blocks = 0;
        // Killed after its first megabyte is written.
        (void)MoveFileNoReplace(dir / "photo.jpg", volume / "photo.jpg", nullptr, [&blocks] {
          // The kill comes from inside the first callback, so the process dies with the copy
          // unfinished and no cleanup code runs.
          if (++blocks == 1) raise(SIGKILL);
          return true;
        });
        std::_Exit(0);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  // Restores the flag so later death tests run in their usual style.
  GTEST_FLAG_SET(death_test_style, style);
  EXPECT_FALSE(fs::exists(volume / "photo.jpg"));
  EXPECT_EQ(ReadAll(dir / "photo.jpg"), big);
  // What is left is a temporary file of our own pattern, for a later write to clear away.
  const std::vector<std::string> left = Listing(volume.Path());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(IsMoveTemp(left[0], "photo.jpg")) << left[0];
}

TEST(MoveFileNoReplace, AcrossVolumesKeepsExtendedAttributesAndAcls) {
  TScratchMount volume("size=1m");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  WriteAll(dir / "a", "alpha");
  // Skips when the temp folder's filesystem refuses user attributes, since there would be nothing
  // to carry over.
  if (!SetXattr(dir / "a", "user.origin", "camera 7")) {
    GTEST_SKIP() << "no user attributes here: " << std::strerror(errno);
  }
  // A zero-length value checks that an empty attribute is copied, not dropped.
  ASSERT_TRUE(SetXattr(dir / "a", "user.empty", ""));
  // Setting the ACL may fail where ACLs are unsupported; acls records whether the ACL part is
  // checked at all.
  const bool acls = SetXattr(dir / "a", "system.posix_acl_access", AccessAcl());
  // The expected ACL is the value read back from the source, not the bytes AccessAcl built.
  const std::string acl = Xattr(dir / "a", "system.posix_acl_access");
  TMoveNotes notes;
  // The empty braces pass no progress callback; notes reports whether any attribute failed to come
  // along.
  EXPECT_EQ(MoveFileNoReplace(dir / "a", volume / "a", nullptr, {}, &notes), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(volume / "a"), "alpha");
  EXPECT_EQ(Xattr(volume / "a", "user.origin"), "camera 7");
  EXPECT_EQ(Xattr(volume / "a", "user.empty"), "");
  if (acls) {
    EXPECT_EQ(Xattr(volume / "a", "system.posix_acl_access"), acl);
  }
  // false here means every attribute the source had was written on the target.
  EXPECT_FALSE(notes.XattrsNotKept);
}

// ramfs keeps no extended attributes: the file moves all the same, and the caller is told.
TEST(MoveFileNoReplace, TargetWithoutExtendedAttributesMovesTheFileAndSaysSo) {
  TScratchMount volume("", "ramfs");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  WriteAll(dir / "plain", "no attributes");
  WriteAll(dir / "tagged", "with one");
  if (!SetXattr(dir / "tagged", "user.origin", "camera")) GTEST_SKIP() << "no user attributes here";
  // Skips if the volume accepts a user attribute after all, because the test depends on its
  // refusal.
  if (SetXattr(volume.Path() + ".", "user.probe", "x")) GTEST_SKIP() << "this ramfs keeps user attributes";
  // "plain" has no attributes, so nothing is refused. "tagged" has one the target cannot keep.
  // Both must still move, and only "tagged" sets the note.
  for (const auto& [name, refused] : {std::pair<const char*, bool>{"plain", false}, {"tagged", true}}) {
    SCOPED_TRACE(name);
    TMoveNotes notes;
    EXPECT_EQ(MoveFileNoReplace(dir / name, volume / name, nullptr, {}, &notes), ERROR_SUCCESS);
    EXPECT_EQ(notes.XattrsNotKept, refused);
    EXPECT_FALSE(fs::exists(dir / name));
  }
  EXPECT_EQ(ReadAll(volume / "tagged"), "with one");
}

TEST(MoveFileNoReplace, IntoAReadOnlyVolumeFails) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  ASSERT_TRUE(volume.MakeReadOnly());
  TTempFolder dir;
  WriteAll(dir / "a", "alpha");
  // The source stays intact when the target volume cannot be written.
  EXPECT_EQ(MoveFileNoReplace(dir / "a", volume / "a", nullptr), ERROR_WRITE_PROTECT);
  EXPECT_EQ(ReadAll(dir / "a"), "alpha");
}

TEST(MoveFileNoReplace, SourceBehindALinkedFolderStays) {
  TTempFolder dir;
  fs::create_directories(dir / "scanned/sub");
  fs::create_directory(dir / "to");
  WriteAll(dir / "scanned/sub/f", "keep");
  fs::rename(dir / "scanned/sub", dir / "outside");
  // The same folder-swap as in the delete test, but on the source side of a move.
  fs::create_directory_symlink(dir / "outside", dir / "scanned/sub");
  EXPECT_EQ(MoveFileNoReplace(dir / "scanned/sub/f", dir / "to/f", nullptr), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(ReadAll(dir / "outside/f"), "keep");
  // Nothing reaches the target, so the move neither copied nor renamed through the link.
  EXPECT_FALSE(fs::exists(dir / "to/f"));
}

// ---------------------------------------------------------------- links

size_t EntryCount(const std::string& folder) {
  size_t count = 0;
  // Counts the direct entries only, without descending. The entry is never read, so it is marked
  // maybe_unused.
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) ++count;
  return count;
}

TEST(ReplaceWithSymlink, LinkTakesTheFileName) {
  TTempFolder dir;
  WriteAll(dir / "keep", "same");
  WriteAll(dir / "dupe", "same");
  const TFileExpect expect = ExpectOf(dir / "dupe");
  const TFileExpect targetExpect = ExpectOf(dir / "keep");
  EXPECT_EQ(ReplaceWithSymlink(dir / "dupe", dir / "keep", &expect, &targetExpect), ERROR_SUCCESS);
  ASSERT_TRUE(IsLink(dir / "dupe"));
  // The link holds the target path exactly as it was passed, here an absolute one.
  EXPECT_EQ(fs::read_symlink(dir / "dupe"), dir / "keep");
  // Two entries, keep and the link, so any temporary link used to swap the name in has been
  // renamed away.
  EXPECT_EQ(EntryCount(dir.Path()), 2u) << "no temporary link left behind";
}

TEST(ReplaceWithSymlink, KeepsTheFileWhenTheTargetIsGoneOrChanged) {
  TTempFolder dir;
  WriteAll(dir / "dupe", "same");
  WriteAll(dir / "keep", "same");
  const TFileExpect targetExpect = ExpectOf(dir / "keep");
  // "edited since" is 12 bytes against 4, so the target no longer matches targetExpect.
  WriteAll(dir / "keep", "edited since");
  EXPECT_EQ(ReplaceWithSymlink(dir / "dupe", dir / "keep", nullptr, &targetExpect), ERROR_FILE_CHANGED);
  fs::remove(dir / "keep");
  EXPECT_EQ(ReplaceWithSymlink(dir / "dupe", dir / "keep", nullptr), ERROR_FILE_NOT_FOUND);
  // A file cannot become a link to itself.
  EXPECT_EQ(ReplaceWithSymlink(dir / "dupe", dir / "dupe", nullptr), ERROR_INVALID_NAME);
  EXPECT_FALSE(IsLink(dir / "dupe"));
  EXPECT_EQ(ReadAll(dir / "dupe"), "same");
  // After all three refusals the file is untouched and no temporary link remains.
  EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// Root replacing a user's duplicate must not leave a name of root's in the user's folder.
TEST(ReplaceWithSymlink, TheLinkGetsTheReplacedFilesOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  TTempFolder dir;
  WriteAll(dir / "keep", "same");
  WriteAll(dir / "dupe", "same");
  // lchown changes the entry itself without following. 1234 and 5678 differ from root's ids, so a
  // link left owned by root would be detected.
  ASSERT_EQ(lchown((dir / "dupe").c_str(), 1234, 5678), 0);
  const TFileExpect expect = ExpectOf(dir / "dupe");
  ASSERT_EQ(ReplaceWithSymlink(dir / "dupe", dir / "keep", &expect), ERROR_SUCCESS);
  struct stat link {};
  ASSERT_EQ(lstat((dir / "dupe").c_str(), &link), 0);
  ASSERT_TRUE(S_ISLNK(link.st_mode));
  EXPECT_EQ(link.st_uid, 1234u);
  EXPECT_EQ(link.st_gid, 5678u);
  struct stat kept {};
  ASSERT_EQ(stat((dir / "keep").c_str(), &kept), 0);
  // root created "keep", so its owner stays 0.
  EXPECT_EQ(kept.st_uid, 0u) << "the kept file itself is not touched";
}

TEST(ReplaceWithSymlink, ReadOnlyFolderKeepsTheFile) {
  TScratchMount volume("size=64k");
  if (!volume.Ok()) GTEST_SKIP() << volume.Why();
  TTempFolder dir;
  WriteAll(dir / "keep", "same");
  WriteAll(volume / "dupe", "same");
  ASSERT_TRUE(volume.MakeReadOnly());
  // The duplicate sits on the read-only volume while the kept file is on a writable one, so the
  // failure comes from the folder that would hold the link.
  EXPECT_EQ(ReplaceWithSymlink(volume / "dupe", dir / "keep", nullptr), ERROR_WRITE_PROTECT);
  EXPECT_EQ(ReadAll(volume / "dupe"), "same");
}

// A file bind-mounted onto a name of its own folder, unmounted on every way out of the test.
class TFileBind {
 public:
  // A file can only be bind-mounted onto an existing file, so an empty one is written first, also
  // when not running as root.
  TFileBind(const std::string& source, const std::string& target) : target_(target) {
    WriteAll(target, "");
    // ok_ is true only for root with a successful mount, so the destructor unmounts only what this
    // object mounted.
    ok_ = geteuid() == 0 && mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }
  ~TFileBind() {
    // MNT_DETACH detaches the mount even while something still uses it, so the test folder can be
    // removed afterwards.
    if (ok_) umount2(target_.c_str(), MNT_DETACH);
  }
  // Copies are deleted so the same mount is never unmounted twice.
  TFileBind(const TFileBind&) = delete;
  TFileBind& operator=(const TFileBind&) = delete;
  bool Ok() const { return ok_; }

 private:
  std::string target_;
  bool ok_ = false;
};

TEST(IsMountRoot, TellsABindMountFromAHardLink) {
  TTempFolder dir;
  WriteAll(dir / "file", "bytes");
  fs::create_hard_link(dir / "file", dir / "hard");
  // A hard link shares the file's device and inode, so neither name looks like a mount root.
  EXPECT_FALSE(IsMountRoot(dir / "file"));
  EXPECT_FALSE(IsMountRoot(dir / "hard"));
  EXPECT_TRUE(IsMountRoot(dir / "missing")) << "what cannot be looked at is taken for a mount";
  EXPECT_TRUE(IsMountRoot("/"));
  TFileBind bind(dir / "file", dir / "bound");
  if (!bind.Ok()) GTEST_SKIP() << "bind mounts need root";
  EXPECT_TRUE(IsMountRoot(dir / "bound"));
  // The bind source itself is still not a mount root; only the name it is mounted on is.
  EXPECT_FALSE(IsMountRoot(dir / "file"));
}

// A hard link keeps the content when the file becomes a link to it; the file itself under
// another spelling, or bind-mounted onto another name, does not.
TEST(ReplaceWithSymlink, AHardLinkIsATargetTheFileItselfIsNot) {
  TTempFolder dir;
  // Rebuilds the same layout before each half: a/dupe, a hard link "hard" to it, and "alias" as a
  // folder link to "a".
  auto fresh = [&] {
    for (const char* name : {"a", "hard", "alias", "bound"}) fs::remove_all(dir / name);
    fs::create_directories(dir / "a");
    WriteAll(dir / "a/dupe", "same");
    fs::create_hard_link(dir / "a/dupe", dir / "hard");
    fs::create_directory_symlink(dir / "a", dir / "alias");
  };
  fresh();
  // "alias/dupe" resolves to the very entry being replaced, so a link to it would point at itself.
  EXPECT_EQ(ReplaceWithSymlink(dir / "a/dupe", dir / "alias/dupe", nullptr), ERROR_INVALID_NAME);
  EXPECT_FALSE(IsLink(dir / "a/dupe"));
  EXPECT_EQ(ReplaceWithSymlink(dir / "a/dupe", dir / "hard", nullptr), ERROR_SUCCESS);
  EXPECT_TRUE(IsLink(dir / "a/dupe"));
  // Reading through the new link reaches "hard", which still holds the content.
  EXPECT_EQ(ReadAll(dir / "a/dupe"), "same");

  // The hard link left elsewhere gives the file two links: only the mount tells.
  fresh();
  TFileBind bind(dir / "a/dupe", dir / "bound");
  if (!bind.Ok()) GTEST_SKIP() << "bind mounts need root";
  // "bound" shows the same inode with a link count of 2, just as "hard" would; only its being a
  // mount root reveals it as the file itself.
  EXPECT_EQ(ReplaceWithSymlink(dir / "a/dupe", dir / "bound", nullptr), ERROR_INVALID_NAME);
  EXPECT_FALSE(IsLink(dir / "a/dupe"));
  EXPECT_EQ(ReadAll(dir / "a/dupe"), "same");
}

// ---------------------------------------------------------------- rename, folders

TEST(RenameFileNoReplace, RenamesButNeverOverwrites) {
  TTempFolder dir;
  WriteAll(dir / "a", "alpha");
  WriteAll(dir / "b", "beta");
  const std::string folder = dir.Path() + "/";
  // The folder is passed with its trailing slash and the names separately.
  EXPECT_EQ(RenameFileNoReplace(folder, "a", "b"), ERROR_ALREADY_EXISTS);
  EXPECT_EQ(ReadAll(dir / "b"), "beta");
  // Names that are empty, "." or "..", or that contain a slash are all refused as bad names.
  for (const char* bad : {"", ".", "..", "x/y"}) {
    EXPECT_EQ(RenameFileNoReplace(folder, "a", bad), ERROR_INVALID_NAME) << bad;
  }
  EXPECT_EQ(RenameFileNoReplace(folder, "gone", "c"), ERROR_FILE_NOT_FOUND);
  // A rename that changes only the case succeeds, since "A" does not exist yet.
  EXPECT_EQ(RenameFileNoReplace(folder, "a", "A"), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(dir / "A"), "alpha");
}

TEST(Folders, CreateWithParentsAndRemoveOnlyWhenEmpty) {
  TTempFolder dir;
  EXPECT_EQ(CreateFolders(dir / "x/y/z/"), ERROR_SUCCESS);
  // The trailing slash is optional, and an existing folder counts as success.
  EXPECT_EQ(CreateFolders(dir / "x/y/z"), ERROR_SUCCESS) << "an existing folder is fine";
  EXPECT_TRUE(FolderExists(dir / "x/y/z/"));
  WriteAll(dir / "file", "");
  // "file" is a regular file, so nothing can be created under it.
  EXPECT_EQ(CreateFolders(dir / "file/sub/"), ERROR_ALREADY_EXISTS) << "a file stands in the way";

  // x/y still holds z, so it is not empty and is not removed.
  EXPECT_NE(RemoveEmptyFolder(dir / "x/y/"), ERROR_SUCCESS);
  EXPECT_EQ(RemoveEmptyFolder(dir / "x/y/z/"), ERROR_SUCCESS);
  EXPECT_FALSE(FolderExists(dir / "x/y/z/"));

  fs::create_directories(dir / "outside/empty");
  fs::create_directory_symlink(dir / "outside", dir / "link");
  // The path runs through a link, so the empty folder it leads to is kept.
  EXPECT_EQ(RemoveEmptyFolder(dir / "link/empty/"), ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(FolderExists(dir / "outside/empty"));
}

// The folders a move makes look like the source folders they stand for; those that exist
// already stay as they are.
TEST(Folders, CreatedLikeTheirSourceFolders) {
  TTempFolder dir;
  // The canonical path contains no links, so the source tree cannot be refused for passing through
  // one.
  const std::string source = fs::canonical(dir.Path()).string() + "/src";
  fs::create_directories(source + "/kept/made/deep");
  fs::create_directories(dir / "dest");
  const bool root = geteuid() == 0;
  // Owners and groups are set only when running as root, while the modes are always set. 02755
  // carries the setgid bit, and 0500 leaves the deepest folder unwritable by its owner.
  const struct {
    const char* Folder;
    mode_t Mode;
    uid_t Owner;
    gid_t Group;
  } table[] = {
      {"/kept", 0750, 4321, 4322},
      {"/kept/made", 02755, 4323, 4324},
      {"/kept/made/deep", 0500, 4325, 4326},
  };
  for (const auto& row : table) {
    const std::string path = source + row.Folder;
    if (root) {
      ASSERT_EQ(chown(path.c_str(), row.Owner, row.Group), 0);
    }
    ASSERT_EQ(chmod(path.c_str(), row.Mode), 0);
  }
  const bool tagged = SetXattr(source + "/kept/made", "user.album", "2004");
  // The target's copy of "kept" is there already, as another move made it.
  const std::string target = dir / "dest";
  // The target mirrors the whole absolute source path below "dest", e.g. dest +
  // "/…/src/kept/made".
  const std::string targetSource = target + source;
  fs::create_directories(targetSource + "/kept");
  // 0777 differs from the source's 0750, so a folder that was rewritten to match would be seen.
  chmod((targetSource + "/kept").c_str(), 0777);
  struct stat before {};
  ASSERT_EQ(stat((targetSource + "/kept").c_str(), &before), 0);

  TMoveNotes notes;
  ASSERT_EQ(CreateFoldersLike(target + "/", source + "/kept/made/deep/", &notes), ERROR_SUCCESS);
  EXPECT_FALSE(notes.XattrsNotKept);
  for (const auto& row : table) {
    SCOPED_TRACE(row.Folder);
    struct stat st {};
    ASSERT_EQ(stat((targetSource + row.Folder).c_str(), &st), 0);
    if (std::string(row.Folder) == "/kept") {
      EXPECT_EQ(st.st_mode & 07777, 0777u) << "an existing folder is left alone";
      EXPECT_EQ(st.st_uid, before.st_uid);
      continue;
    }
    EXPECT_EQ(st.st_mode & 07777, row.Mode);
    // Without root the new folders belong to the caller, whatever the source owner was.
    EXPECT_EQ(st.st_uid, root ? row.Owner : geteuid());
    if (root) {
      EXPECT_EQ(st.st_gid, row.Group);
    }
  }
  if (tagged) {
    EXPECT_EQ(Xattr(targetSource + "/kept/made", "user.album"), "2004");
  }
  // A second call finds everything there and changes nothing.
  chmod((targetSource + "/kept/made").c_str(), 0700);
  EXPECT_EQ(CreateFoldersLike(target + "/", source + "/kept/made/deep/"), ERROR_SUCCESS);
  struct stat again {};
  ASSERT_EQ(stat((targetSource + "/kept/made").c_str(), &again), 0);
  EXPECT_EQ(again.st_mode & 07777, 0700u);
  // A file in the way, and a dot segment, are refused.
  WriteAll(target + "/file", "");
  EXPECT_EQ(CreateFoldersLike(target + "/", "/file/sub/"), ERROR_ALREADY_EXISTS);
  // A ".." segment is refused before any folder is made.
  EXPECT_EQ(CreateFoldersLike(target + "/", "/x/../y/"), ERROR_INVALID_NAME);
  // Gives the source's deepest folder owner write permission again.
  chmod((source + "/kept/made/deep").c_str(), 0700);
}

// ---------------------------------------------------------------- launching

TEST(LaunchDetached, ReportsAProgramThatCannotStart) {
  // A program that does not exist is reported as a missing file, an empty argument list as a bad
  // name, and a missing file to open as a missing path.
  EXPECT_EQ(LaunchDetached({"/nonexistent/program"}, ""), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(LaunchDetached({}, ""), ERROR_INVALID_NAME);
  EXPECT_EQ(OpenWithDefaultApp("/nonexistent/file", ""), ERROR_PATH_NOT_FOUND);
}

TEST(LaunchDetached, RunsInTheWorkingFolderWithItsArguments) {
  TTempFolder dir;
  const std::string script = dir / "record.sh";
  // The script writes to "$2.tmp" and renames it to "$2" only at the end, so the existence check
  // below never sees half-written output.
  WriteAll(script, "#!/bin/sh\npwd > \"$2.tmp\"\necho \"$1\" >> \"$2.tmp\"\nmv \"$2.tmp\" \"$2\"\n");
  chmod(script.c_str(), 0755);
  fs::create_directory(dir / "work");
  const std::string out = dir / "out";
  ASSERT_EQ(LaunchDetached({script, "hello world", out}, dir / "work"), ERROR_SUCCESS);
  // The program runs on its own; wait for its trace without bounding how long it takes.
  while (!fs::exists(out)) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The first line is the working folder the program ran in. The second shows "hello world"
  // arrived as one argument despite its space.
  EXPECT_EQ(ReadAll(out), (dir / "work") + "\nhello world\n");
}

}  // namespace
}  // namespace tw
