#include "platform/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "platform/win_error.h"

namespace tw {
namespace {

// Largest piece handed to one read or write call.
constexpr size_t kMaxChunk = size_t{1} << 30;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

uint32_t WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = write(fd, data.data(), std::min(data.size(), kMaxChunk));
    if (written < 0) {
      if (errno == EINTR) continue;
      return WinErrorFromErrno(errno);
    }
    data.remove_prefix(static_cast<size_t>(written));
  }
  return ERROR_SUCCESS;
}

uint32_t SyncFolder(const std::string& folder) {
  TFileHandle dir(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.IsOpen()) return WinErrorFromErrno(errno);
  // Some file systems cannot sync a folder; the rename itself is done by then.
  if (fsync(dir.Fd()) != 0 && errno != EINVAL && errno != EROFS) return WinErrorFromErrno(errno);
  return dir.Close();
}

uint32_t WriteAndReplace(const std::string& path, std::string_view data, TFileHandle& temp,
                         const std::string& tempPath) {
  struct stat existing {};
  if (stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    if (fchmod(temp.Fd(), existing.st_mode & 07777) != 0) return WinErrorFromErrno(errno);
  }
  if (const uint32_t error = WriteAll(temp.Fd(), data); error != ERROR_SUCCESS) return error;
  if (fsync(temp.Fd()) != 0) return WinErrorFromErrno(errno);
  if (const uint32_t error = temp.Close(); error != ERROR_SUCCESS) return error;
  if (rename(tempPath.c_str(), path.c_str()) != 0) return WinErrorFromErrnoForPath(errno, path);
  return ERROR_SUCCESS;
}

}  // namespace

TFileHandle& TFileHandle::operator=(TFileHandle&& other) noexcept {
  if (this != &other) {
    static_cast<void>(Close());  // as the destructor: whoever wrote through it closed it first
    fd_ = other.Release();
  }
  return *this;
}

int TFileHandle::Release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

uint32_t TFileHandle::Close() {
  if (fd_ < 0) return ERROR_SUCCESS;
  const int fd = Release();
  // After close fails the descriptor is gone anyway; retrying could close someone else's.
  if (close(fd) != 0 && errno != EINTR) return WinErrorFromErrno(errno);
  return ERROR_SUCCESS;
}

namespace {

// Why name could not be opened: a thing that is not a regular file is refused as the
// look before the open would have refused it; anything else is the open's own error.
uint32_t OpenFailure(int dirFd, const std::string& name, const std::string& path, int openErrno) {
  struct stat st {};
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(st.st_mode)) {
    return ERROR_ACCESS_DENIED;
  }
  // Opened from its folder, the folder is known to be there.
  if (dirFd != AT_FDCWD && openErrno == ENOENT) return ERROR_FILE_NOT_FOUND;
  return WinErrorFromErrnoForPath(openErrno, path);
}

// name is looked up in dirFd (AT_FDCWD: name is a whole path). The open itself neither
// follows a link (O_NOFOLLOW) nor waits for a pipe's writer (O_NONBLOCK), and the descriptor
// is checked before anything is read from it. With lookFirst, a thing that is not a regular
// file is not even opened (opening some devices does something), and the descriptor blocks
// again for any reader. Without, the caller's walk has looked already, and O_NONBLOCK stays
// set: regular files ignore it, and ReadAt clears it for a file system that does not.
uint32_t OpenRegularAt(int dirFd, const std::string& name, const std::string& path, TFileHandle& out,
                       bool lookFirst) {
  if (lookFirst) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return OpenFailure(dirFd, name, path, errno);
    if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  }
  TFileHandle file(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) {
    const int openErrno = errno;
    // A link where a file was expected.
    if (openErrno == ELOOP) return ERROR_ACCESS_DENIED;
    return OpenFailure(dirFd, name, path, openErrno);
  }
  struct stat st {};
  if (fstat(file.Fd(), &st) != 0) return WinErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  if (lookFirst) {
    const int flags = fcntl(file.Fd(), F_GETFL);
    if (flags < 0 || fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK) != 0) return WinErrorFromErrno(errno);
  }
  out = std::move(file);
  return ERROR_SUCCESS;
}

// A file system that honours O_NONBLOCK for regular files (some network and user-space
// ones) answers EAGAIN instead of waiting: the descriptor then waits like any other.
bool ClearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_NONBLOCK) != 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

// PATH_MAX counts the terminating zero.
bool TooLongForOneCall(const std::string& path) { return path.size() >= PATH_MAX; }

}  // namespace

uint32_t OpenFolderByParts(const std::string& folder, TFileHandle& out) {
  static_cast<void>(out.Close());  // whatever out held before is given up
  TFileHandle current(open(folder.starts_with('/') ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current.IsOpen()) return WinErrorFromErrno(errno);
  size_t pos = 0;
  while (pos < folder.size()) {
    size_t end = folder.find('/', pos);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    TFileHandle next(openat(current.Fd(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.IsOpen()) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : WinErrorFromErrno(errno);
    current = std::move(next);
  }
  out = std::move(current);
  return ERROR_SUCCESS;
}

namespace {

uint32_t OpenPathForRead(const std::string& path, TFileHandle& out, bool lookFirst) {
  static_cast<void>(out.Close());  // whatever out held before is given up
  if (!TooLongForOneCall(path)) return OpenRegularAt(AT_FDCWD, path, path, out, lookFirst);
  // Deeper than one system call may name: opened from its folder, reached one step at a time.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return ERROR_INVALID_NAME;
  TFileHandle folder;
  if (const uint32_t error = OpenFolderByParts(path.substr(0, slash + 1), folder)) return error;
  return OpenRegularAt(folder.Fd(), path.substr(slash + 1), path, out, lookFirst);
}

}  // namespace

uint32_t OpenForRead(const std::string& path, TFileHandle& out) { return OpenPathForRead(path, out, true); }

uint32_t OpenListedFileForRead(const std::string& path, TFileHandle& out) {
  return OpenPathForRead(path, out, false);
}

uint32_t ReadAt(const TFileHandle& file, void* buffer, size_t count, uint64_t offset, size_t& got) {
  got = 0;
  auto* bytes = static_cast<unsigned char*>(buffer);
  while (got < count) {
    if (offset + got > static_cast<uint64_t>(std::numeric_limits<off_t>::max())) break;
    const ssize_t n = pread(file.Fd(), bytes + got, std::min(count - got, kMaxChunk),
                            static_cast<off_t>(offset + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && ClearNonBlocking(file.Fd())) continue;
      return WinErrorFromErrno(errno);
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  return ERROR_SUCCESS;
}

uint32_t FileSize(const TFileHandle& file, uint64_t& size) {
  struct stat st {};
  if (fstat(file.Fd(), &st) != 0) return WinErrorFromErrno(errno);
  size = static_cast<uint64_t>(st.st_size);
  return ERROR_SUCCESS;
}

uint32_t FreeSpace(const std::string& path, uint64_t& bytes) {
  struct statvfs fs {};
  if (statvfs(path.c_str(), &fs) != 0) return WinErrorFromErrnoForPath(errno, path);
  const uint64_t blocks = fs.f_bavail;
  const uint64_t blockSize = fs.f_frsize;
  if (blockSize != 0 && blocks > std::numeric_limits<uint64_t>::max() / blockSize) {
    bytes = std::numeric_limits<uint64_t>::max();
  } else {
    bytes = blocks * blockSize;
  }
  return ERROR_SUCCESS;
}

namespace {

uint32_t ReadAllFrom(const TFileHandle& file, std::string& out) {
  uint64_t size = 0;
  if (const uint32_t error = FileSize(file, size); error != ERROR_SUCCESS) return error;
  std::string content;
  // The size is only a hint: the file may grow or shrink while it is read.
  content.reserve(static_cast<size_t>(std::min<uint64_t>(size, uint64_t{1} << 28)));
  char chunk[65536];
  while (true) {
    const ssize_t n = read(file.Fd(), chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && ClearNonBlocking(file.Fd())) continue;
      return WinErrorFromErrno(errno);
    }
    if (n == 0) break;
    content.append(chunk, static_cast<size_t>(n));
  }
  out = std::move(content);
  return ERROR_SUCCESS;
}

// Linux follows at most this many links in one lookup.
constexpr int kMaxLinkHops = 40;

std::string LinkText(const std::string& path, uint32_t& error) {
  std::vector<char> buffer(PATH_MAX);
  while (true) {
    const ssize_t n = readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0) {
      error = WinErrorFromErrnoForPath(errno, path);
      return {};
    }
    if (static_cast<size_t>(n) < buffer.size()) return std::string(buffer.data(), static_cast<size_t>(n));
    buffer.resize(buffer.size() * 2);
  }
}

// What a file written for the user may be written into directly, when it is not a regular
// file that a new one can replace.
bool TakesWritesInPlace(const struct stat& st) { return S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode); }

std::string BaseNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTempInfix = ".tw";
constexpr std::string_view kTempSuffix = ".tmp";
constexpr size_t kTempTagDigits = 16;

// NAME.tw<16 lower-case hex digits>.tmp for this base name, and nothing else.
bool IsOurTempName(std::string_view base, std::string_view name) {
  if (name.size() != base.size() + kTempInfix.size() + kTempTagDigits + kTempSuffix.size()) return false;
  if (!name.starts_with(base)) return false;
  name.remove_prefix(base.size());
  if (!name.starts_with(kTempInfix) || !name.ends_with(kTempSuffix)) return false;
  const std::string_view tag = name.substr(kTempInfix.size(), kTempTagDigits);
  return std::all_of(tag.begin(), tag.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A left-over is removed only while we hold its lock and the name still leads to the file
// we looked at, so a temporary file another run is writing is never touched.
void RemoveIfStale(int dirFd, const std::string& name, time_t now) {
  struct stat st {};
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (!S_ISREG(st.st_mode) || st.st_uid != geteuid()) return;
  if (now - st.st_mtime < kStaleTempSeconds) return;
  TFileHandle file(openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) return;
  struct stat opened {};
  if (fstat(file.Fd(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) return;
  if (flock(file.Fd(), LOCK_EX | LOCK_NB) != 0) return;
  struct stat named {};
  if (fstatat(dirFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0) return;
  if (named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) return;
  unlinkat(dirFd, name.c_str(), 0);
}

// Housekeeping only: a folder that cannot be listed, or a left-over that cannot go, leaves
// the write itself to succeed or fail on its own.
void RemoveStaleTemps(const std::string& target) {
  const std::string base = BaseNameOf(target);
  TFileHandle folder(open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folder.IsOpen()) return;
  const int listFd = dup(folder.Fd());
  if (listFd < 0) return;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(fdopendir(listFd), closedir);
  if (dir == nullptr) {
    close(listFd);
    return;
  }
  std::vector<std::string> candidates;
  while (const dirent* entry = readdir(dir.get())) {
    if (IsOurTempName(base, entry->d_name)) candidates.emplace_back(entry->d_name);
  }
  const time_t now = time(nullptr);
  for (const std::string& name : candidates) RemoveIfStale(folder.Fd(), name, now);
}

// Some file systems offer no flock; there the age rule alone protects a file being written,
// whose time changes with every write.
bool LockUnsupported(int err) { return err == ENOLCK || err == EOPNOTSUPP || err == EINVAL; }

// The file is written for someone else's eyes (a terminal, a pipe): every failure counts.
uint32_t WriteInPlace(const std::string& path, std::string_view data) {
  TFileHandle file;
  if (const uint32_t error = OpenForWriteNoWait(path, O_TRUNC, file); error != ERROR_SUCCESS) return error;
  if (const uint32_t error = WriteAllTo(file.Fd(), data); error != ERROR_SUCCESS) return error;
  return file.Close();
}

}  // namespace

uint32_t ReadWholeFile(const std::string& path, std::string& out) {
  TFileHandle file;
  if (const uint32_t error = OpenForRead(path, file); error != ERROR_SUCCESS) return error;
  return ReadAllFrom(file, out);
}

uint32_t ReadWholeFileThroughLinks(const std::string& path, std::string& out) {
  struct stat st {};
  // Opening some devices does something; only a regular file is opened at all.
  if (stat(path.c_str(), &st) != 0) return WinErrorFromErrnoForPath(errno, path);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  TFileHandle file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) return WinErrorFromErrnoForPath(errno, path);
  if (fstat(file.Fd(), &st) != 0) return WinErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  return ReadAllFrom(file, out);
}

uint32_t ResolveWriteTarget(const std::string& path, std::string& target) {
  std::string current = path;
  for (int hops = 0; hops <= kMaxLinkHops; ++hops) {
    struct stat st {};
    if (lstat(current.c_str(), &st) != 0) {
      // A loop among the folders on the way; anything else is for the write to report.
      if (errno == ELOOP) return WinErrorFromErrno(ELOOP);
      target = std::move(current);
      return ERROR_SUCCESS;
    }
    if (!S_ISLNK(st.st_mode)) {
      target = std::move(current);
      return ERROR_SUCCESS;
    }
    uint32_t error = ERROR_SUCCESS;
    const std::string next = LinkText(current, error);
    if (error != ERROR_SUCCESS) return error;
    if (next.empty()) return WinErrorFromErrno(ENOENT);
    // A relative link is read from the folder that holds it.
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  return WinErrorFromErrno(ELOOP);
}

uint32_t OpenForWriteNoWait(const std::string& path, int flags, TFileHandle& out) {
  static_cast<void>(out.Close());  // whatever out held before is given up
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !TakesWritesInPlace(st)) return ERROR_BAD_FILE_TYPE;
  } else if (errno == ELOOP) {
    return WinErrorFromErrno(ELOOP);
  }
  // O_NONBLOCK: a pipe nobody reads answers ENXIO at once instead of waiting for a reader.
  TFileHandle file(open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666));
  if (!file.IsOpen()) {
    const int err = errno;
    if (err == ENXIO || err == EISDIR) return ERROR_BAD_FILE_TYPE;
    return WinErrorFromErrnoForPath(err, path);
  }
  if (fstat(file.Fd(), &st) != 0) return WinErrorFromErrno(errno);
  if (!S_ISREG(st.st_mode) && !TakesWritesInPlace(st)) return ERROR_BAD_FILE_TYPE;
  const int fileFlags = fcntl(file.Fd(), F_GETFL);
  if (fileFlags < 0 || fcntl(file.Fd(), F_SETFL, fileFlags & ~O_NONBLOCK) != 0) return WinErrorFromErrno(errno);
  out = std::move(file);
  return ERROR_SUCCESS;
}

bool IsSpecialWriteTarget(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

uint32_t WriteAllTo(int fd, std::string_view data) {
  // SIGPIPE would end the program without a word: it is held back for this thread while
  // writing, and one that the write raised is taken away again.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t pending;
  sigemptyset(&pending);
  const bool alreadyPending = sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const uint32_t error = WriteAll(fd, data);
  if (error == WinErrorFromErrno(EPIPE) && !alreadyPending) {
    const timespec noWait{};
    while (sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return error;
}

uint32_t CreateTempFileFor(const std::string& target, int accessMode, TFileHandle& out, std::string& tempPath) {
  static_cast<void>(out.Close());  // whatever out held before is given up
  RemoveStaleTemps(target);
  std::random_device device;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const uint64_t tag = (uint64_t{device()} << 32) ^ device();
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".tw%016llx.tmp", static_cast<unsigned long long>(tag));
    tempPath = target + suffix;
    TFileHandle file(open(tempPath.c_str(), accessMode | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666));
    if (!file.IsOpen()) {
      if (errno == EEXIST) continue;
      return WinErrorFromErrnoForPath(errno, tempPath);
    }
    if (flock(file.Fd(), LOCK_EX | LOCK_NB) != 0 && !LockUnsupported(errno)) {
      const uint32_t error = WinErrorFromErrno(errno);
      static_cast<void>(file.Close());  // nothing written yet, and the file goes at once
      unlink(tempPath.c_str());
      return error;
    }
    out = std::move(file);
    return ERROR_SUCCESS;
  }
  return ERROR_ALREADY_EXISTS;
}

uint32_t WriteFileAtomically(const std::string& path, std::string_view data) {
  std::string target;
  if (const uint32_t error = ResolveWriteTarget(path, target); error != ERROR_SUCCESS) return error;
  if (IsSpecialWriteTarget(target)) return WriteInPlace(target, data);
  TFileHandle temp;
  std::string tempPath;
  if (const uint32_t error = CreateTempFileFor(target, O_WRONLY, temp, tempPath); error != ERROR_SUCCESS) {
    return error;
  }
  const uint32_t error = WriteAndReplace(target, data, temp, tempPath);
  if (error != ERROR_SUCCESS) {
    static_cast<void>(temp.Close());  // the temporary file is removed: its content is lost anyway
    unlink(tempPath.c_str());
    return error;
  }
  return SyncFolder(FolderOf(target));
}

uint32_t TAtomicFileWriter::Create(const std::string& path) {
  Discard();
  if (const uint32_t error = ResolveWriteTarget(path, target_); error != ERROR_SUCCESS) return error;
  if (IsSpecialWriteTarget(target_)) return OpenForWriteNoWait(target_, O_TRUNC, file_);
  return CreateTempFileFor(target_, O_WRONLY, file_, temp_);
}

uint32_t TAtomicFileWriter::Write(std::string_view data) {
  if (!file_.IsOpen()) return WinErrorFromErrno(EBADF);
  return WriteAllTo(file_.Fd(), data);
}

uint32_t TAtomicFileWriter::Commit() {
  if (!file_.IsOpen()) return WinErrorFromErrno(EBADF);
  if (temp_.empty()) return file_.Close();
  uint32_t error = WriteAndReplace(target_, std::string_view(), file_, temp_);
  if (error != ERROR_SUCCESS) {
    Discard();
    return error;
  }
  temp_.clear();
  return SyncFolder(FolderOf(target_));
}

void TAtomicFileWriter::Discard() {
  static_cast<void>(file_.Close());  // what was written is given up
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
}

}  // namespace tw
