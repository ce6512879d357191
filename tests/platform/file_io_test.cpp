#include "platform/file_io.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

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



size_t EntryCount(const std::string& folder) {
  size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
  return count;
}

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
  int fd = open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  std::string deep = dir.Path();
  while (deep.size() < PATH_MAX + 100) {
    ASSERT_EQ(mkdirat(fd, segment.c_str(), 0700), 0);
    const int next = openat(fd, segment.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    close(fd);
    ASSERT_GE(next, 0);
    fd = next;
    deep += "/" + segment;
  }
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
  ASSERT_EQ(ReadAt(file, buffer, 4, 3, got), ERROR_SUCCESS);
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(std::string(buffer, got), "3456");
  ASSERT_EQ(ReadAt(file, buffer, 16, 7, got), ERROR_SUCCESS);
  EXPECT_EQ(std::string(buffer, got), "789") << "short at the end";
  ASSERT_EQ(ReadAt(file, buffer, 16, 1000, got), ERROR_SUCCESS);
  EXPECT_EQ(got, 0u);
  ASSERT_EQ(ReadAt(file, buffer, 16, UINT64_MAX - 2, got), ERROR_SUCCESS) << "offset past off_t";
  EXPECT_EQ(got, 0u);

  TFileHandle listed;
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
    std::string content = "kept";
    EXPECT_EQ(ReadWholeFile(c.Path, content), c.Error) << c.Path;
    EXPECT_EQ(content, "kept");
  }
}

TEST(FileIo, ReadWholeFile) {
  TTempFolder dir;
  std::string big(200000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteAll(dir / "big", big);
  WriteAll(dir / "empty", "");
  std::string content;
  ASSERT_EQ(ReadWholeFile(dir / "big", content), ERROR_SUCCESS);
  EXPECT_EQ(content, big);
  ASSERT_EQ(ReadWholeFile(dir / "empty", content), ERROR_SUCCESS);
  EXPECT_TRUE(content.empty());
}

TEST(FileIo, WriteFileAtomicallyCreatesAndReplaces) {
  TTempFolder dir;
  const std::string path = dir / "settings.reg";
  ASSERT_EQ(WriteFileAtomically(path, "first"), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(path), "first");
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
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
  EXPECT_EQ(WriteFileAtomically(dir / "absent/file", "x"), ERROR_PATH_NOT_FOUND);
  ASSERT_EQ(mkdir((dir / "target").c_str(), 0755), 0);
  WriteAll(dir / "target/inside", "keep");
  // Renaming a file over a folder fails after the temporary file was written.
  EXPECT_NE(WriteFileAtomically(dir / "target", "x"), ERROR_SUCCESS);
  EXPECT_EQ(ReadAll(dir / "target/inside"), "keep");
  EXPECT_EQ(EntryCount(dir.Path()), 1u) << "the temporary file was removed";
}

TEST(FileIo, WriteFileAtomicallyIntoReadOnlyFolder) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  TTempFolder dir;
  WriteAll(dir / "file", "old");
  ASSERT_EQ(chmod(dir.Path().c_str(), 0555), 0);
  EXPECT_EQ(WriteFileAtomically(dir / "file", "new"), ERROR_ACCESS_DENIED);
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
  EXPECT_EQ(FreeSpace(dir / "absent/x", bytes), ERROR_PATH_NOT_FOUND);
}

}  // namespace
}  // namespace tw
