/*
 * Exercises TDirLister and the free functions beside it against real temporary folders. Open or
 * OpenAt starts a listing. Next then yields TSearchRec records, or Read yields TListEntry records,
 * until it returns false; after that LastError and TakeFailures report what went wrong. The
 * DirListerTree fixture builds one entry of each kind: plain, hidden, read-only, folder, fifo, and
 * three symbolic links. Each test then checks which entries appear and with which Windows-style
 * attribute bits, sizes and times. Further tests cover failed opens, reopening, unexaminable
 * entries, pseudo file systems, GetFileInfo and the pure mapping AttributesFromStat.
 */
#include "platform/dir_lister.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/file_contents.h"
#include "common/temp_folder.h"
#include "platform/file_time.h"
#include "platform/win_error.h"

namespace tw {
namespace {

using testing::TTempFolder;
using testing::WriteAll;


// Drains a listing into a map keyed by entry name. A name handed out twice would overwrite its
// first record rather than raise the count. lastError is read only after Next has returned false,
// when LastError holds the outcome of the whole walk. The extra Next call afterwards checks that
// an exhausted lister stays at the end instead of starting over.
std::map<std::string, TSearchRec> ListAll(const std::string& folder, uint32_t* lastError = nullptr) {
  TDirLister lister;
  // EXPECT rather than ASSERT because gtest's fatal assertions only compile in functions returning
  // void. A failed Open then surfaces as an empty map, since Next returns false after a failed
  // open.
  EXPECT_EQ(lister.Open(folder), ERROR_SUCCESS);
  std::map<std::string, TSearchRec> found;
  TSearchRec rec;
  while (lister.Next(rec)) found[rec.Name] = rec;
  if (lastError != nullptr) *lastError = lister.LastError();
  EXPECT_FALSE(lister.Next(rec)) << "stays at the end";
  return found;
}

// A small tree with one entry of each kind the walk has to tell apart.
class DirListerTree : public ::testing::Test {
 protected:
  // Eight entries in all, three of them symbolic links: one to a file, one to a folder and one to
  // nothing. The listing leaves all three out, so the tests expect five.
  void SetUp() override {
    ASSERT_FALSE(dir_.Path().empty());
    WriteAll(dir_ / "plain.txt", "hello");
    WriteAll(dir_ / ".hidden", "h");
    WriteAll(dir_ / "readonly.txt", "r");
    // Mode 0444 clears the owner write bit, which is what maps to faReadOnly.
    ASSERT_EQ(chmod((dir_ / "readonly.txt").c_str(), 0444), 0);
    ASSERT_EQ(mkdir((dir_ / "sub").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    ASSERT_EQ(symlink("plain.txt", (dir_ / "link").c_str()), 0);
    ASSERT_EQ(symlink("sub", (dir_ / "linkdir").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (dir_ / "dangling").c_str()), 0);
    // Access and modification times share one value with a nonzero nanosecond part. The Time check
    // below therefore shows sub-second precision survives into the record.
    const timespec times[2] = {{1079645982, 500000000}, {1079645982, 500000000}};
    ASSERT_EQ(utimensat(AT_FDCWD, (dir_ / "plain.txt").c_str(), times, 0), 0);
  }
  TTempFolder dir_;
};

TEST_F(DirListerTree, ListsEntriesWithWindowsAttributesAndSkipsLinks) {
  // Starts at a value other than ERROR_SUCCESS so the check proves ListAll actually stored the
  // lister's result.
  uint32_t lastError = 99;
  const auto found = ListAll(dir_.Path(), &lastError);
  EXPECT_EQ(lastError, ERROR_SUCCESS);
  ASSERT_EQ(found.size(), 5u);
  // Regular files carry faArchive, plus faHidden for a leading dot and faReadOnly without owner
  // write. The folder gets faDirectory alone and the fifo faSysFile. Size is the byte count
  // written for files and 0 for the others.
  const struct {
    const char* Name;
    uint32_t Attr;
    uint64_t Size;
  } expected[] = {
      {"plain.txt", faArchive, 5},
      {".hidden", faArchive | faHidden, 1},
      {"readonly.txt", faArchive | faReadOnly, 1},
      {"sub", faDirectory, 0},
      {"fifo", faSysFile, 0},
  };
  for (const auto& e : expected) {
    const auto it = found.find(e.Name);
    ASSERT_NE(it, found.end()) << e.Name;
    EXPECT_EQ(it->second.Attr, e.Attr) << e.Name;
    EXPECT_EQ(it->second.Size, e.Size) << e.Name;
  }
  EXPECT_EQ(found.at("plain.txt").Time, FileTimeFromUnix(1079645982, 500000000));
}

// Read and Next walk the same folder. Read's TListEntry also carries a per-entry Error and the
// Device of the listed folder. That Device must equal both GetIdentity's device and st_dev from
// stat on the folder path.
TEST_F(DirListerTree, ReadGivesWhatNextGivesPlusTheIdentity) {
  const auto expected = ListAll(dir_.Path());
  TDirLister lister;
  ASSERT_EQ(lister.Open(dir_.Path()), ERROR_SUCCESS);
  uint64_t device = 0;
  uint64_t inode = 0;
  ASSERT_EQ(lister.GetIdentity(device, inode), ERROR_SUCCESS);
  struct stat st {};
  ASSERT_EQ(stat(dir_.Path().c_str(), &st), 0);
  EXPECT_EQ(device, static_cast<uint64_t>(st.st_dev));
  EXPECT_EQ(inode, static_cast<uint64_t>(st.st_ino));
  std::map<std::string, TListEntry> found;
  TListEntry entry;
  while (lister.Read(entry)) {
    EXPECT_EQ(entry.Error, ERROR_SUCCESS) << entry.Name;
    // emplace's second member is false when the key already exists, so this catches an entry
    // handed out twice.
    EXPECT_TRUE(found.emplace(std::string(entry.Name), entry).second) << "listed twice: " << entry.Name;
  }
  EXPECT_EQ(lister.LastError(), ERROR_SUCCESS);
  ASSERT_EQ(found.size(), expected.size());
  for (const auto& [name, rec] : expected) {
    const auto it = found.find(name);
    ASSERT_NE(it, found.end()) << name;
    EXPECT_EQ(it->second.Attr, rec.Attr) << name;
    EXPECT_EQ(it->second.Size, rec.Size) << name;
    EXPECT_EQ(it->second.Time, rec.Time) << name;
    EXPECT_EQ(it->second.Device, device) << name;
  }
}

TEST_F(DirListerTree, SkippedFoldersAreLeftOutAndEverythingElseStays) {
  TDirLister lister;
  ASSERT_EQ(lister.Open(dir_.Path()), ERROR_SUCCESS);
  // Set after Open but before the first Read. Only sub drops out; the fifo and the dotfile stay,
  // and the links are absent as in every listing.
  lister.SkipFolders(true);
  std::vector<std::string> names;
  TListEntry entry;
  while (lister.Read(entry)) names.emplace_back(entry.Name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "fifo", "plain.txt", "readonly.txt"}));
}

// OpenAt takes the parent lister, the entry name relative to it, and the full path with a trailing
// slash. A missing name gives ERROR_FILE_NOT_FOUND, and a regular file gives ENOTDIR added to
// 0x20000000u.
TEST_F(DirListerTree, OpenAtOpensASubfolderByNameButNeverThroughALink) {
  WriteAll(dir_ / "sub/inner", "x");
  TDirLister parent;
  ASSERT_EQ(parent.Open(dir_.Path()), ERROR_SUCCESS);
  const struct {
    const char* Name;
    uint32_t Error;
  } cases[] = {
      {"sub", ERROR_SUCCESS},
      {"absent", ERROR_FILE_NOT_FOUND},
      {"plain.txt", 0x20000000u + ENOTDIR},
  };
  for (const auto& c : cases) {
    TDirLister folder;
    EXPECT_EQ(folder.OpenAt(parent, c.Name, dir_ / c.Name + "/"), c.Error) << c.Name;
  }
  TDirLister link;
  // linkdir points at sub, yet opening it by name must fail. Only "not success" is pinned, and a
  // lister whose open failed reads nothing afterwards.
  EXPECT_NE(link.OpenAt(parent, "linkdir", dir_ / "linkdir/"), ERROR_SUCCESS);
  TListEntry entry;
  EXPECT_FALSE(link.Read(entry));

  TDirLister sub;
  // sub holds only inner, written before the parent was opened.
  ASSERT_EQ(sub.OpenAt(parent, "sub", dir_ / "sub/"), ERROR_SUCCESS);
  ASSERT_TRUE(sub.Read(entry));
  EXPECT_EQ(entry.Name, "inner");
  EXPECT_EQ(entry.Attr, faArchive);
  EXPECT_FALSE(sub.Read(entry));
}

TEST(DirLister, OpenAtReportsAMissingFolderOnTheWay) {
  TTempFolder dir;
  ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "a/b").c_str(), 0755), 0);
  // The parent is opened while both folders exist. Both are then removed, so the lookup of b goes
  // through a handle to a deleted folder. It must report the path as missing, not the file.
  TDirLister parent;
  ASSERT_EQ(parent.Open(dir / "a"), ERROR_SUCCESS);
  // The listing outlives its folder: what it held is gone, and so is the way to it.
  ASSERT_EQ(rmdir((dir / "a/b").c_str()), 0);
  ASSERT_EQ(rmdir((dir / "a").c_str()), 0);
  TDirLister child;
  EXPECT_EQ(child.OpenAt(parent, "b", dir / "a/b/"), ERROR_PATH_NOT_FOUND);
}

TEST_F(DirListerTree, SizesBeyondFourGigabytes) {
  const std::string big = dir_ / "big.bin";
  {
    std::ofstream create(big);
  }
  // 5368709121 is 5 × 1073741824 + 1, above 2^32 = 4294967296. Kept to 32 bits it would read
  // 1073741825, so the check proves Size holds all 64 bits.
  ASSERT_EQ(truncate(big.c_str(), 5368709121LL), 0);  // sparse: takes no room
  EXPECT_EQ(ListAll(dir_.Path()).at("big.bin").Size, 5368709121ULL);
}

// A missing last component gives ERROR_FILE_NOT_FOUND, a missing folder before it gives
// ERROR_PATH_NOT_FOUND, and a file in place of a folder gives ENOTDIR added to 0x20000000u. After
// each failure Next must return false at once.
TEST(DirLister, OpenFailuresAreReported) {
  TTempFolder dir;
  WriteAll(dir / "file", "x");
  const struct {
    std::string Folder;
    uint32_t Error;
  } cases[] = {
      {dir / "absent", ERROR_FILE_NOT_FOUND},
      {dir / "absent/deeper", ERROR_PATH_NOT_FOUND},
      {dir / "file", 0x20000000u + ENOTDIR},
  };
  for (const auto& c : cases) {
    TDirLister lister;
    EXPECT_EQ(lister.Open(c.Folder), c.Error) << c.Folder;
    TSearchRec rec;
    EXPECT_FALSE(lister.Next(rec));
  }
}

TEST(DirLister, ReopenStartsAFreshListing) {
  TTempFolder dir;
  ASSERT_EQ(mkdir((dir / "a").c_str(), 0755), 0);
  WriteAll(dir / "a/one", "1");
  ASSERT_EQ(mkdir((dir / "b").c_str(), 0755), 0);
  TDirLister lister;
  ASSERT_EQ(lister.Open(dir / "a"), ERROR_SUCCESS);
  // The second Open on the same lister replaces the first listing. Folder a holds a file but b is
  // empty, so an immediate false from Next shows the lister now walks b.
  ASSERT_EQ(lister.Open(dir / "b"), ERROR_SUCCESS);
  TSearchRec rec;
  EXPECT_FALSE(lister.Next(rec)) << "still listing the first folder";
  EXPECT_EQ(lister.LastError(), ERROR_SUCCESS);
}

TEST(DirLister, EntriesThatCannotBeExaminedAreReportedNotListed) {
  // Root is not bound by the search permission, so the entry would be examined normally and the
  // failure would not occur.
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TTempFolder dir;
  ASSERT_EQ(mkdir((dir / "noexec").c_str(), 0755), 0);
  WriteAll(dir / "noexec/inside", "x");
  // Names in the folder can still be read, but stat on them is refused. Next skips such an entry
  // and queues it; each TakeFailures call hands the queue out and empties it.
  ASSERT_EQ(chmod((dir / "noexec").c_str(), 0644), 0);  // readable, not searchable
  TDirLister lister;
  ASSERT_EQ(lister.Open(dir / "noexec"), ERROR_SUCCESS);
  TSearchRec rec;
  EXPECT_FALSE(lister.Next(rec));
  const auto failures = lister.TakeFailures();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].Name, "inside");
  EXPECT_EQ(failures[0].Error, ERROR_ACCESS_DENIED);
  EXPECT_TRUE(lister.TakeFailures().empty());

  // Reopening starts over. Read does not skip the entry; it returns it with its Error set.
  ASSERT_EQ(lister.Open(dir / "noexec"), ERROR_SUCCESS);
  TListEntry entry;
  ASSERT_TRUE(lister.Read(entry)) << "Read hands the entry out with its error";
  EXPECT_EQ(entry.Name, "inside");
  EXPECT_EQ(entry.Error, ERROR_ACCESS_DENIED);
  EXPECT_FALSE(lister.Read(entry));
  // Restores search permission so the temporary folder can remove what lies inside.
  chmod((dir / "noexec").c_str(), 0755);
}

// IsPseudoFileSystem exists as a free function on a path and as a method on an open lister. A
// missing path answers false rather than failing. /proc and /sys are checked only where present,
// and the OpenAt case shows a child opened through a lister carries the property too.
TEST(DirLister, PseudoFileSystems) {
  TTempFolder dir;
  EXPECT_FALSE(IsPseudoFileSystem(dir.Path()));
  EXPECT_FALSE(IsPseudoFileSystem(dir / "absent"));
  if (std::filesystem::exists("/proc/self/status")) {
    EXPECT_TRUE(IsPseudoFileSystem("/proc"));
    EXPECT_TRUE(IsPseudoFileSystem("/proc/self"));
    TDirLister lister;
    ASSERT_EQ(lister.Open("/proc"), ERROR_SUCCESS);
    EXPECT_TRUE(lister.IsPseudoFileSystem());
    TDirLister sys;
    ASSERT_EQ(sys.OpenAt(lister, "sys", "/proc/sys/"), ERROR_SUCCESS);
    EXPECT_TRUE(sys.IsPseudoFileSystem());
  }
  if (std::filesystem::exists("/sys/kernel")) {
    EXPECT_TRUE(IsPseudoFileSystem("/sys"));
  }
  TDirLister lister;
  ASSERT_EQ(lister.Open(dir.Path()), ERROR_SUCCESS);
  EXPECT_FALSE(lister.IsPseudoFileSystem());
}

// GetFileInfo examines the entry itself: a link to a five-byte file reports faSysFile and size 0.
// Name is the last path component, and a trailing slash is dropped, as the folder case shows.
TEST(DirLister, GetFileInfoDoesNotFollowLinks) {
  TTempFolder dir;
  WriteAll(dir / "data", "12345");
  ASSERT_EQ(symlink("data", (dir / "link").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  TSearchRec rec;
  ASSERT_EQ(GetFileInfo(dir / "data", rec), ERROR_SUCCESS);
  EXPECT_EQ(rec.Name, "data");
  EXPECT_EQ(rec.Size, 5u);
  EXPECT_EQ(rec.Attr, faArchive);
  ASSERT_EQ(GetFileInfo(dir / "link", rec), ERROR_SUCCESS);
  EXPECT_EQ(rec.Name, "link");
  EXPECT_EQ(rec.Attr, faSysFile);
  EXPECT_EQ(rec.Size, 0u);
  ASSERT_EQ(GetFileInfo(dir / "folder/", rec), ERROR_SUCCESS);
  EXPECT_EQ(rec.Name, "folder");
  EXPECT_EQ(rec.Attr, faDirectory);
  EXPECT_EQ(GetFileInfo(dir / "absent", rec), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(GetFileInfo(dir / "absent/x", rec), ERROR_PATH_NOT_FOUND);
}

// Pure mapping from st_mode and name. Regular files get faArchive, folders faDirectory, and the
// device, socket and fifo here faSysFile. faReadOnly is added when the owner write bit 0200 is
// clear, so 0066 is read-only despite group and other write. A leading dot adds faHidden, and an
// empty name adds nothing.
TEST(DirLister, AttributesFromStat) {
  struct stat st {};
  const struct {
    mode_t Mode;
    const char* Name;
    uint32_t Attr;
  } cases[] = {
      {S_IFREG | 0644, "a", faArchive},
      {S_IFREG | 0444, "a", faArchive | faReadOnly},
      {S_IFREG | 0066, "a", faArchive | faReadOnly},  // only the owner's write bit counts
      {S_IFDIR | 0755, ".git", faDirectory | faHidden},
      {S_IFDIR | 0555, "d", faDirectory | faReadOnly},
      {S_IFCHR | 0666, "null", faSysFile},
      {S_IFSOCK | 0755, "s", faSysFile},
      {S_IFIFO | 0644, ".f", faSysFile | faHidden},
      {S_IFREG | 0644, "", faArchive},
  };
  for (const auto& c : cases) {
    st.st_mode = c.Mode;
    // std::oct prints the failing mode in octal, matching the case table.
    EXPECT_EQ(AttributesFromStat(st, c.Name), c.Attr) << std::oct << c.Mode;
    // For none of these modes does the result include faNormal.
    EXPECT_EQ(AttributesFromStat(st, c.Name) & faNormal, 0u);
  }
}

}  // namespace
}  // namespace tw
