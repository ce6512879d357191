/*
 * Tests the file I/O layer on real temporary folders. It covers TFileHandle ownership, read opens
 * that accept only regular files and do not follow links, positional and whole-file reads, and
 * free space. It also covers non-blocking write opens and the atomic writers, which write a
 * temporary file beside the target and rename it into place. Parameterised suites drive
 * OpenForWriteNoWait over kinds of target, and both whole-file writers through chains of symbolic
 * links. A third suite covers the removal of leftover temporary files, named after the target plus
 * a 16-hex-digit tag and .tmp. EntryCount and Names inspect folders afterwards to prove nothing
 * extra remains.
 */
#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <functional>
#include <regex>
#include <vector>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/file_contents.h"
#include "common/temp_folder.h"
#include "platform/win_error.h"

namespace tw {
namespace {

using testing::TTempFolder;
using testing::ReadAll;
using testing::WriteAll;



// Counts every entry, dotfiles, links and temporaries included, since directory_iterator skips
// only . and .. and does not recurse.
size_t EntryCount(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

// A move leaves the source closed and the destination holding the same descriptor. Only when the
// last owner leaves scope is the descriptor closed, which F_GETFD returning -1 shows.
TEST(FileHandle, ClosesOnceAndMovesOwnership) {
  TTempFolder dir;
  WriteAll(dir / "f", "x");
  int fd = -1;
  {
    TFileHandle first(open((dir / "f").c_str(), O_RDONLY));
    fd = first.Fd();
    ASSERT_TRUE(first.IsOpen());
    TFileHandle second(std::move(first));
    EXPECT_FALSE(first.IsOpen());
    EXPECT_EQ(second.Fd(), fd);
    TFileHandle third;
    third = std::move(second);
    EXPECT_EQ(third.Fd(), fd);
    EXPECT_NE(fcntl(fd, F_GETFD), -1);
  }
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "closed with its last owner";
}

// Deeper than PATH_MAX: no single call may name such a file, yet it is read like any other.
TEST(FileIo, OpenForReadBeyondPathMax) {
  TTempFolder dir;
  const std::string segment(200, 'd');
  // Builds the chain with mkdirat and openat relative to the last folder's descriptor, because the
  // full path soon passes PATH_MAX and path-based calls would fail. Each step closes the previous
  // descriptor.
  int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string deep = dir.Path();
  // Each level adds 201 bytes. With PATH_MAX 4096 and a 20-byte start, 20 levels give 4040 and 21
  // give 4241, which passes 4196 and stops the loop.
  while (deep.size() < PATH_MAX + 100) {
    ASSERT_EQ(mkdirat(fd, segment.c_str(), 0700), 0);
    const int next = openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    deep += "/" + segment;
  }
  // O_EXCL guarantees a freshly created file.
  const int data = openat(fd, "data", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(data, 0);
  ASSERT_EQ(write(data, "deep", 4), 4);
  close(data);
  ASSERT_EQ(mkfifoat(fd, "fifo", 0600), 0);
  ASSERT_EQ(symlinkat("data", fd, "link"), 0);
  close(fd);

  TFileHandle file;
  ASSERT_EQ(OpenForRead(deep + "/data", file), ERROR_SUCCESS);
  char buffer[8] = {};
  size_t got = 0;
  ASSERT_EQ(ReadAt(file, buffer, sizeof buffer, 0, got), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer, got), "deep");
  const struct {
    std::string Path;
    uint32_t Error;
  } cases[] = {
      {deep + "/fifo", ERROR_ACCESS_DENIED},
      {deep + "/link", ERROR_ACCESS_DENIED},
      {deep + "/absent", ERROR_FILE_NOT_FOUND},
      {deep + "/absent/inner", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    TFileHandle other;
    // Only the last 12 characters are printed, since the full path is over PATH_MAX long.
    EXPECT_EQ(OpenForRead(c.Path, other), c.Error) << c.Path.substr(c.Path.size() - 12);
    EXPECT_FALSE(other.IsOpen());
  }
  // The temporary folder's own clean-up works by paths: empty it from the top.
  std::system(("rm -rf '" + dir.Path() + "/" + segment + "'").c_str());
}

TEST(FileIo, OpenForReadAndReadAt) {
  TTempFolder dir;
  WriteAll(dir / "data", "0123456789");
  TFileHandle file;
  ASSERT_EQ(OpenForRead(dir / "data", file), ERROR_SUCCESS);
  EXPECT_EQ(fcntl(file.Fd(), F_GETFL) & O_NONBLOCK, 0) << "blocking again after the checks";
  uint64_t size = 0;
  ASSERT_EQ(FileSize(file, size), ERROR_SUCCESS);
  EXPECT_EQ(size, 10u);
  char buffer[16] = {};
  size_t got = 99;
  // Reads 4 bytes at offset 3 of 0123456789, which are bytes 3 to 6, so 3456. got is overwritten
  // from its initial 99.
  ASSERT_EQ(ReadAt(file, buffer, 4, 3, got), ERROR_SUCCESS);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, got), "3456");
  // 16 bytes requested at offset 7 of a 10-byte file give only 789. A short read still counts as
  // success, and an offset past the end gives 0 bytes.
  ASSERT_EQ(ReadAt(file, buffer, 16, 7, got), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer, got), "789") << "short at the end";
  ASSERT_EQ(ReadAt(file, buffer, 16, 1000, got), ERROR_SUCCESS);
  EXPECT_EQ(got, 0u);
  // UINT64_MAX - 2 does not fit in the signed off_t, yet the call succeeds with 0 bytes rather
  // than wrapping to a negative offset.
  ASSERT_EQ(ReadAt(file, buffer, 16, UINT64_MAX - 2, got), ERROR_SUCCESS) << "offset past off_t";
  EXPECT_EQ(got, 0u);

  TFileHandle listed;
  // Same positional read through the handle from OpenListedFileForRead: 5 bytes at offset 5 give
  // 56789.
  ASSERT_EQ(OpenListedFileForRead(dir / "data", listed), ERROR_SUCCESS);
  ASSERT_EQ(ReadAt(listed, buffer, 5, 5, got), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer, got), "56789");
}

TEST(FileIo, OnlyRegularFilesAreOpened) {
  TTempFolder dir;
  WriteAll(dir / "data", "x");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  ASSERT_EQ(symlink("data", (dir / "link").c_str()), 0);
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0755), 0);
  // Every kind but a regular file gives ERROR_ACCESS_DENIED. A link is refused even though its
  // target is a readable file, and /dev/null is refused as a device.
  const struct {
    std::string Path;
    uint32_t Error;
  } cases[] = {
      {dir / "fifo", ERROR_ACCESS_DENIED},  // would block forever if it were opened for reading
      {dir / "link", ERROR_ACCESS_DENIED},
      {dir / "folder", ERROR_ACCESS_DENIED},
      {"/dev/null", ERROR_ACCESS_DENIED},
      {dir / "absent", ERROR_FILE_NOT_FOUND},
      {dir / "absent/inner", ERROR_PATH_NOT_FOUND},
  };
  for (const auto& c : cases) {
    TFileHandle file;
    EXPECT_EQ(OpenForRead(c.Path, file), c.Error) << c.Path;
    EXPECT_FALSE(file.IsOpen());
    // Without the look before the open, the descriptor's own check refuses the same things.
    TFileHandle listed;
    EXPECT_EQ(OpenListedFileForRead(c.Path, listed), c.Error) << c.Path;
    EXPECT_FALSE(listed.IsOpen());
    // Preset so the check shows a failed ReadWholeFile leaves its output untouched.
    std::string content = "kept";
    EXPECT_EQ(ReadWholeFile(c.Path, content), c.Error) << c.Path;
    EXPECT_EQ(content, "kept");
  }
}

TEST(FileIo, ReadWholeFile) {
  TTempFolder dir;
  std::string big(200000, '\0');
  // i * 7 mod 256 runs through all 256 byte values because 7 is odd, NULs included. The comparison
  // thus checks binary content arrives whole.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteAll(dir / "big", big);
  WriteAll(dir / "empty", "");
  std::string content;
  ASSERT_EQ(ReadWholeFile(dir / "big", content), ERROR_SUCCESS);
  EXPECT_EQ(content, big);
  // content still holds the big file here, so an empty result shows the output is replaced, not
  // appended to.
  ASSERT_EQ(ReadWholeFile(dir / "empty", content), ERROR_SUCCESS);
  EXPECT_TRUE(content.empty());
}

// After the second write the target keeps mode 0640 rather than the temporary file's own. The
// final count of 1 shows each temporary was renamed away.
TEST(FileIo, WriteFileAtomicallyCreatesAndReplaces) {
  TTempFolder dir;
  const std::string path = dir / "settings.reg";
  ASSERT_EQ(WriteFileAtomically(path, "first"), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(path), "first");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // The length constructor keeps the embedded NUL, which the C-string constructor would stop at,
  // so data must be passed by length.
  ASSERT_EQ(WriteFileAtomically(path, std::string("sec\0ond", 7)), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(path), std::string("sec\0ond", 7));
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "permissions of the replaced file kept";
  ASSERT_EQ(WriteFileAtomically(path, ""), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(path), "");
  EXPECT_EQ(EntryCount(dir.Path()), 1u) << "no temporary file left behind";
}

TEST(FileIo, WriteFileAtomicallyFailuresLeaveNothingBehind) {
  TTempFolder dir;
  // A missing parent folder fails before anything is created.
  EXPECT_EQ(WriteFileAtomically(dir / "absent/file", "x"), ERROR_PATH_NOT_FOUND);
  ASSERT_EQ(mkdir((dir / "target").c_str(), 0755), 0);
  WriteAll(dir / "target/inside", "keep");
  // Renaming a file over a folder fails after the temporary file was written.
  EXPECT_NE(WriteFileAtomically(dir / "target", "x"), ERROR_SUCCESS);
  // target is a folder that is not empty, so the final rename fails. Its content stays, and dir
  // holds only target afterwards.
  EXPECT_EQ(ReadAll(dir / "target/inside"), "keep");
  EXPECT_EQ(EntryCount(dir.Path()), 1u) << "the temporary file was removed";
}

TEST(FileIo, WriteFileAtomicallyIntoReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TTempFolder dir;
  WriteAll(dir / "file", "old");
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  // A folder without write permission refuses the temporary file, and the old content stays.
  EXPECT_EQ(WriteFileAtomically(dir / "file", "new"), ERROR_ACCESS_DENIED);
  // Restored so the temporary folder can be removed afterwards.
  chmod(dir.Path().c_str(), 0755);
  EXPECT_EQ(ReadAll(dir / "file"), "old");
}

TEST(FileIo, FreeSpace) {
  TTempFolder dir;
  uint64_t bytes = 0;
  ASSERT_EQ(FreeSpace(dir.Path(), bytes), ERROR_SUCCESS);
  struct statvfs fs {};
  ASSERT_EQ(statvfs(dir.Path().c_str(), &fs), 0);
  // Others write to the disk meanwhile; the unit and the bound still tell the formula.
  EXPECT_EQ(bytes % fs.f_frsize, 0u);
  EXPECT_LE(bytes, uint64_t{fs.f_blocks} * fs.f_frsize);
  // A path below a missing folder maps to ERROR_PATH_NOT_FOUND, as with the open calls.
  EXPECT_EQ(FreeSpace(dir / "absent/x", bytes), ERROR_PATH_NOT_FOUND);
}

// ------------------------------------------------------------------ write targets

const uint32_t kLinkLoop = WinErrorFromErrno(ELOOP);

// A listening socket bound to path.
int ListenAt(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (fd < 0 || path.size() >= sizeof address.sun_path) return fd;
  // copy writes no terminator. The zero-initialised address supplies it, and the size check above
  // leaves room for at least one zero byte.
  path.copy(address.sun_path, path.size());
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0) {
    ADD_FAILURE() << "no socket at " << path;
  }
  return fd;
}

struct TOpenTargetCase {
  const char* Name;
  // Makes the target below dir and returns its path; may open a reader, kept in `keep`.
  std::function<std::string(const TTempFolder& dir, TFileHandle& keep)> Make;
  uint32_t Expected;
  // Set when Make needs privileges; the test skips such cases unless run as root.
  bool NeedsRoot = false;
};

class OpenForWriteNoWaitTest : public ::testing::TestWithParam<TOpenTargetCase> {};

// Each of these would block or do harm when opened the ordinary way, or must be taken as it
// is; none may wait.
TEST_P(OpenForWriteNoWaitTest, RefusesWhatCannotTakeAFileAndTakesTheRest) {
  const TOpenTargetCase& c = GetParam();
  if (c.NeedsRoot && geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  TTempFolder dir;
  TFileHandle keep;
  // keep holds the pipe's reader or the listening socket until the test ends, so the target stays
  // in the state the case describes during the open.
  const std::string path = c.Make(dir, keep);
  TFileHandle file;
  // O_TRUNC is the extra open flag. The handle must be open exactly when the result is
  // ERROR_SUCCESS.
  ASSERT_EQ(OpenForWriteNoWait(path, O_TRUNC, file), c.Expected);
  EXPECT_EQ(file.IsOpen(), c.Expected == ERROR_SUCCESS);
  if (!file.IsOpen()) return;
  EXPECT_EQ(fcntl(file.Fd(), F_GETFL) & O_NONBLOCK, 0) << "writes wait for the reader once open";
  // For the pipe case the kept reader lets these six bytes be written.
  EXPECT_EQ(WriteAllTo(file.Fd(), "line\r\n"), ERROR_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Targets, OpenForWriteNoWaitTest,
    ::testing::Values(
        TOpenTargetCase{"MissingFileIsCreated", [](const TTempFolder& dir, TFileHandle&) { return dir / "new.txt"; },
                        ERROR_SUCCESS},
        TOpenTargetCase{"CharacterDevice", [](const TTempFolder&, TFileHandle&) { return std::string("/dev/null"); },
                        ERROR_SUCCESS},
        TOpenTargetCase{"PipeWithAReader",
                        [](const TTempFolder& dir, TFileHandle& keep) {
                          const std::string path = dir / "fifo";
                          mkfifo(path.c_str(), 0600);
                          // O_NONBLOCK lets the read end open at once without a writer. Holding it
                          // gives the pipe a reader, so the write-side open can succeed.
                          keep = TFileHandle(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
                          return path;
                        },
                        ERROR_SUCCESS},
        TOpenTargetCase{"PipeWithoutAReader",
                        [](const TTempFolder& dir, TFileHandle&) {
                          // With no reader the open is refused with ERROR_BAD_FILE_TYPE instead of
                          // waiting for one.
                          const std::string path = dir / "fifo";
                          mkfifo(path.c_str(), 0600);
                          return path;
                        },
                        ERROR_BAD_FILE_TYPE},
        TOpenTargetCase{"LinkToAPipeWithoutAReader",
                        [](const TTempFolder& dir, TFileHandle&) {
                          mkfifo((dir / "fifo").c_str(), 0600);
                          // The link leads to the reader-less pipe and gets the same refusal as
                          // the pipe itself.
                          symlink("fifo", (dir / "link").c_str());
                          return dir / "link";
                        },
                        ERROR_BAD_FILE_TYPE},
        TOpenTargetCase{"Socket",
                        [](const TTempFolder& dir, TFileHandle& keep) {
                          keep = TFileHandle(ListenAt(dir / "sock"));
                          return dir / "sock";
                        },
                        ERROR_BAD_FILE_TYPE},
        TOpenTargetCase{"Folder",
                        [](const TTempFolder& dir, TFileHandle&) {
                          mkdir((dir / "sub").c_str(), 0755);
                          return dir / "sub";
                        },
                        ERROR_BAD_FILE_TYPE},
        TOpenTargetCase{"BlockDevice",
                        [](const TTempFolder& dir, TFileHandle&) {
                          // Creating a block-device node needs root, hence the true flag at the
                          // end of the case.
                          mknod((dir / "blk").c_str(), S_IFBLK | 0600, makedev(7, 200));
                          return dir / "blk";
                        },
                        ERROR_BAD_FILE_TYPE, true}),
    [](const auto& info) { return std::string(info.param.Name); });

// How a whole-file writer is driven: the one-call form and the piece-by-piece writer.
struct TWriterKind {
  const char* Name;
  std::function<uint32_t(const std::string& path, const std::string& data)> Write;
};

// Both forms run every link case and must agree on result and on what is left on disk. The
// piece-by-piece form returns the first nonzero error of Create, Write or Commit, zero meaning
// success.
const TWriterKind kWriters[] = {
    {"WriteFileAtomically", [](const std::string& path, const std::string& data) { return WriteFileAtomically(path, data); }},
    {"AtomicFileWriter",
     [](const std::string& path, const std::string& data) {
       TAtomicFileWriter writer;
       if (const uint32_t error = writer.Create(path)) return error;
       if (const uint32_t error = writer.Write(data)) return error;
       return writer.Commit();
     }},
};

struct TLinkCase {
  const char* Name;
  // Links made below the folder, as (name, link text) in order.
  std::vector<std::pair<std::string, std::string>> Links;
  const char* Existing;  // a file made before, or nullptr
  const char* Written;   // the file that must hold the data afterwards, or nullptr for none
  uint32_t Expected;
};

class WriteThroughLinksTest : public ::testing::TestWithParam<std::tuple<TWriterKind, TLinkCase>> {};

// People keep their dotfiles elsewhere and link them in: the file at the end of the chain
// is replaced and every link stays a link.
TEST_P(WriteThroughLinksTest, TheFileAtTheEndOfTheChainIsReplacedAndTheLinksStay) {
  const auto& [writer, c] = GetParam();
  TTempFolder dir;
  ASSERT_EQ(mkdir((dir / "repo").c_str(), 0755), 0);
  // Written before the links, so a link into repo resolves to a file holding old.
  if (c.Existing != nullptr) WriteAll(dir / c.Existing, "old");
  for (const auto& [name, text] : c.Links) ASSERT_EQ(symlink(text.c_str(), (dir / name).c_str()), 0);

  // In every case user.reg is itself a link, so each writer has to resolve at least one link.
  EXPECT_EQ(writer.Write(dir / "user.reg", "new"), c.Expected);

  for (const auto& [name, text] : c.Links) {
    struct stat st {};
    ASSERT_EQ(lstat((dir / name).c_str(), &st), 0) << name;
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << name << " is still a link";
  }
  if (c.Written != nullptr) {
    EXPECT_EQ(ReadAll(dir / c.Written), "new");
  }
  // dir holds repo plus one entry per link. For ChainOfLinks that is repo, middle and user.reg, so
  // 3.
  EXPECT_EQ(EntryCount(dir.Path()), c.Links.size() + 1) << "no temporary file left beside the links";
  // repo holds the one target file when it existed before or was written, and nothing in the loop
  // and device cases.
  EXPECT_EQ(EntryCount(dir / "repo"), c.Existing != nullptr || c.Written != nullptr ? 1u : 0u)
      << "no temporary file left beside the target";
}

// Combine runs each of the 2 writers with each of the 5 link cases, giving 10 tests.
INSTANTIATE_TEST_SUITE_P(
    Chains, WriteThroughLinksTest,
    ::testing::Combine(
        ::testing::ValuesIn(kWriters),
        ::testing::Values(
            TLinkCase{"RelativeLink", {{"user.reg", "repo/user.reg"}}, "repo/user.reg", "repo/user.reg", ERROR_SUCCESS},
            TLinkCase{"ChainOfLinks",
                      {{"middle", "repo/user.reg"}, {"user.reg", "middle"}},
                      "repo/user.reg",
                      "repo/user.reg",
                      ERROR_SUCCESS},
            TLinkCase{"DanglingLinkNamesTheNewFile", {{"user.reg", "repo/user.reg"}}, nullptr, "repo/user.reg",
                      ERROR_SUCCESS},
            TLinkCase{"LoopIsRefused", {{"user.reg", "other"}, {"other", "user.reg"}}, nullptr, nullptr, kLinkLoop},
            TLinkCase{"LinkToACharacterDeviceWritesIntoIt", {{"user.reg", "/dev/null"}}, nullptr, nullptr,
                      ERROR_SUCCESS})),
    [](const auto& info) {
      // Joins writer and case names with an underscore, e.g. AtomicFileWriter_ChainOfLinks.
      return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    });

TEST(FileIo, AbsoluteLinkIsFollowedToo) {
  TTempFolder dir;
  WriteAll(dir / "real.txt", "old");
  ASSERT_EQ(symlink((dir / "real.txt").c_str(), (dir / "link.txt").c_str()), 0);
  std::string target;
  // An absolute link resolves to the full path of the real file, and the write lands there.
  ASSERT_EQ(ResolveWriteTarget(dir / "link.txt", target), ERROR_SUCCESS);
  EXPECT_EQ(target, dir / "real.txt");
  ASSERT_EQ(WriteFileAtomically(dir / "link.txt", "new"), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(dir / "real.txt"), "new");
}

TEST(FileIo, ReadWholeFileThroughLinks) {
  TTempFolder dir;
  WriteAll(dir / "repo/user.reg", "stored");
  ASSERT_EQ(symlink("repo/user.reg", (dir / "user.reg").c_str()), 0);
  // A link naming itself never reaches a file, so resolution ends in ELOOP, mapped like kLinkLoop.
  ASSERT_EQ(symlink("loop", (dir / "loop").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
  std::string text;
  // Unlike ReadWholeFile, this form follows the chain to the stored file.
  ASSERT_EQ(ReadWholeFileThroughLinks(dir / "user.reg", text), ERROR_SUCCESS);
  EXPECT_EQ(text, "stored");
  EXPECT_EQ(ReadWholeFile(dir / "user.reg", text), ERROR_ACCESS_DENIED) << "scans still never follow links";
  EXPECT_EQ(ReadWholeFileThroughLinks(dir / "loop", text), kLinkLoop);
  EXPECT_EQ(ReadWholeFileThroughLinks(dir / "fifo", text), ERROR_ACCESS_DENIED) << "never waits for a writer";
  EXPECT_EQ(ReadWholeFileThroughLinks(dir / "absent", text), ERROR_FILE_NOT_FOUND);
}

// ------------------------------------------------------------------ temporary files

std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  // Sorted so tests can compare against an exact list of names.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

void MakeOld(const std::string& path) {
  // Both times lie 60 seconds beyond kStaleTempSeconds in the past, so the file counts as stale
  // whichever way the threshold compares.
  const timespec times[2] = {{time(nullptr) - kStaleTempSeconds - 60, 0}, {time(nullptr) - kStaleTempSeconds - 60, 0}};
  // AT_SYMLINK_NOFOLLOW dates a link itself rather than its target, which the SymbolicLink case
  // relies on.
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

TEST(FileIo, TheTemporaryFileIsNamedBesideItsTargetAndLockedWhileWritten) {
  TTempFolder dir;
  TAtomicFileWriter writer;
  ASSERT_EQ(writer.Create(dir / "list.twr"), ERROR_SUCCESS);
  ASSERT_EQ(writer.Write("data"), ERROR_SUCCESS);
  const std::vector<std::string> names = Names(dir.Path());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(list\.twr\.tw[0-9a-f]{16}\.tmp)"))) << names[0];
  TFileHandle other(open((dir / names[0]).c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(other.IsOpen());
  // flock locks belong to open file descriptions, so this second open conflicts with the writer's
  // lock even within one process.
  EXPECT_NE(flock(other.Fd(), LOCK_EX | LOCK_NB), 0) << "another run sees it is being written";
  ASSERT_EQ(writer.Commit(), ERROR_SUCCESS);
  // After Commit only the target remains; the temporary was renamed onto it.
  EXPECT_EQ(Names(dir.Path()), std::vector<std::string>{"list.twr"});
}

struct TLeftOverCase {
  const char* Name;
  const char* File;  // beside the target "list.twr"
  // Makes it; may keep a descriptor open (a lock held by another run).
  std::function<void(const std::string& path, TFileHandle& keep)> Make;
  // Whether the leftover must be gone after the next WriteFileAtomically to list.twr.
  bool Removed;
  bool NeedsRoot = false;
};

void OldFile(const std::string& path, TFileHandle&) {
  WriteAll(path, "partial");
  MakeOld(path);
}

class LeftOverTempTest : public ::testing::TestWithParam<TLeftOverCase> {};

// Only what a killed run of ours left behind goes: a file another run is writing, someone
// else's file, or anything not of our pattern stays.
TEST_P(LeftOverTempTest, OnlyOurOwnStaleUnlockedTemporaryFilesAreRemoved) {
  const TLeftOverCase& c = GetParam();
  if (c.NeedsRoot && geteuid() != 0) GTEST_SKIP() << "files of another user need root";
  TTempFolder dir;
  TFileHandle keep;
  c.Make(dir / c.File, keep);
  // The clean-up happens as part of an ordinary atomic write to the target; only the leftover's
  // fate differs between cases.
  ASSERT_EQ(WriteFileAtomically(dir / "list.twr", "new"), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(dir / "list.twr"), "new");
  struct stat st {};
  // lstat examines a link itself, so a kept link counts as present even when its target is
  // elsewhere.
  EXPECT_EQ(lstat((dir / c.File).c_str(), &st) != 0, c.Removed);
  // 2 when the leftover stays beside list.twr, 1 when only list.twr remains.
  const size_t expected = c.Removed ? 1u : 2u;
  EXPECT_EQ(EntryCount(dir.Path()), expected) << "our own new temporary file is gone too";
}

// Matches the writer's pattern: target name, .tw, 16 lowercase hex digits, .tmp.
constexpr const char* kOurs = "list.twr.tw0123456789abcdef.tmp";

// ShortTag has 15 digits, UpperCaseTag uses A to F, and OtherTarget belongs to list.twr2. Each
// departs from the pattern in one way and must stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, LeftOverTempTest,
    ::testing::Values(
        TLeftOverCase{"StaleUnlockedOwnFile", kOurs, OldFile, true},
        TLeftOverCase{"RecentlyWritten", kOurs, [](const std::string& path, TFileHandle&) { WriteAll(path, "x"); },
                      false},
        TLeftOverCase{"LockedByAnotherRun", kOurs,
                      [](const std::string& path, TFileHandle& keep) {
                        // Old like the stale case, but locked through a descriptor kept open for
                        // the whole test, so it looks like a run still writing.
                        OldFile(path, keep);
                        keep = TFileHandle(open(path.c_str(), O_RDONLY | O_CLOEXEC));
                        flock(keep.Fd(), LOCK_EX);
                      },
                      false},
        TLeftOverCase{"SymbolicLink", kOurs,
                      [](const std::string& path, TFileHandle&) {
                        // An old link with our name stays; clean-up does not treat a link as one
                        // of its files.
                        symlink("/etc/passwd", path.c_str());
                        MakeOld(path);
                      },
                      false},
        TLeftOverCase{"Folder", kOurs,
                      [](const std::string& path, TFileHandle&) {
                        // An old folder with our name stays too.
                        mkdir(path.c_str(), 0755);
                        MakeOld(path);
                      },
                      false},
        TLeftOverCase{"ShortTag", "list.twr.tw0123456789abcde.tmp", OldFile, false},
        TLeftOverCase{"UpperCaseTag", "list.twr.tw0123456789ABCDEF.tmp", OldFile, false},
        TLeftOverCase{"OtherTarget", "list.twr2.tw0123456789abcdef.tmp", OldFile, false},
        TLeftOverCase{"OtherUsersFile", kOurs,
                      [](const std::string& path, TFileHandle& keep) {
                        OldFile(path, keep);
                        // A different owner needs root to set. The file stays although it is
                        // stale, unlocked and named like ours.
                        lchown(path.c_str(), 65534, 65534);
                      },
                      false, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace tw
