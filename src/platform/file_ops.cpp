#include "platform/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <cstring>
#include <random>
#include <vector>

#include "platform/file_time.h"
#include "platform/mount_root.h"

namespace tw {

namespace {

constexpr size_t kCopyBlock = 1 << 20;
constexpr int kTempNameTries = 64;

uint32_t LastError() { return WinErrorFromErrno(errno); }

// A component that is a link or not a folder means the folder the caller knew is gone.
uint32_t FolderOpenError(int err) {
  if (err == ELOOP || err == ENOTDIR || err == ENOENT) return ERROR_PATH_NOT_FOUND;
  return WinErrorFromErrno(err);
}

bool IsDotName(const std::string& name) { return name == "." || name == ".."; }

bool HasDotSegment(const std::string& path) {
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string::npos) end = path.size();
    if (IsDotName(path.substr(pos, end - pos))) return true;
    pos = end + 1;
  }
  return false;
}

uint64_t LocalDateOf(const struct stat& st) {
  return FileTimeToLocalFileTime(FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
}

bool Matches(const struct stat& st, const TFileExpect* expect) {
  if (!S_ISREG(st.st_mode)) return false;
  if (expect == nullptr) return true;
  constexpr uint64_t kTicksPerMs = 10000;
  return static_cast<uint64_t>(st.st_size) == expect->Size &&
         LocalDateOf(st) / kTicksPerMs == expect->LocalDate / kTicksPerMs;
}

// Opens an existing destination folder; links are followed there, it is the user's choice.
uint32_t OpenFolder(const std::string& folder, TFileHandle& out) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WinErrorFromErrnoForPath(errno, folder);
  out = TFileHandle(fd);
  return ERROR_SUCCESS;
}

// For file systems without RENAME_NOREPLACE: a hard link refuses an existing name too.
uint32_t LinkThenUnlink(int fromDir, const std::string& fromName, int toDir, const std::string& toName) {
  if (linkat(fromDir, fromName.c_str(), toDir, toName.c_str(), 0) != 0) return LastError();
  if (unlinkat(fromDir, fromName.c_str(), 0) == 0) return ERROR_SUCCESS;
  const uint32_t code = LastError();
  unlinkat(toDir, toName.c_str(), 0);
  return code;
}

// Removes a half-made file unless told that it is complete; it follows the file when it
// is renamed.
class TPartialFile {
 public:
  TPartialFile(int dirFd, std::string name) : dirFd_(dirFd), name_(std::move(name)) {}
  ~TPartialFile() {
    if (!kept_) unlinkat(dirFd_, name_.c_str(), 0);
  }
  TPartialFile(const TPartialFile&) = delete;
  TPartialFile& operator=(const TPartialFile&) = delete;
  void Keep() { kept_ = true; }
  void Renamed(std::string name) { name_ = std::move(name); }

 private:
  int dirFd_;
  std::string name_;
  bool kept_ = false;
};

uint32_t WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    const ssize_t done = write(fd, data, size);
    if (done < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    data += done;
    size -= static_cast<size_t>(done);
  }
  return ERROR_SUCCESS;
}

uint32_t CopyContent(int from, int to, const TKeepGoing& keepGoing) {
  std::vector<char> buffer(kCopyBlock);
  for (;;) {
    const ssize_t got = read(from, buffer.data(), buffer.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    if (got == 0) return ERROR_SUCCESS;
    if (const uint32_t code = WriteAll(to, buffer.data(), static_cast<size_t>(got))) return code;
    if (keepGoing && !keepGoing()) return ERROR_REQUEST_ABORTED;
  }
}

// Reading the extended attributes of a source, by descriptor or by path.
class TXattrSource {
 public:
  virtual ~TXattrSource() = default;
  virtual ssize_t List(char* names, size_t size) const = 0;
  virtual ssize_t Get(const char* name, void* value, size_t size) const = 0;
};

class TXattrsOfFd : public TXattrSource {
 public:
  explicit TXattrsOfFd(int fd) : fd_(fd) {}
  ssize_t List(char* names, size_t size) const override { return flistxattr(fd_, names, size); }
  ssize_t Get(const char* name, void* value, size_t size) const override {
    return fgetxattr(fd_, name, value, size);
  }

 private:
  int fd_;
};

class TXattrsOfPath : public TXattrSource {
 public:
  explicit TXattrsOfPath(std::string path) : path_(std::move(path)) {}
  ssize_t List(char* names, size_t size) const override { return listxattr(path_.c_str(), names, size); }
  ssize_t Get(const char* name, void* value, size_t size) const override {
    return getxattr(path_.c_str(), name, value, size);
  }

 private:
  std::string path_;
};

constexpr int kXattrReadTries = 8;

// A list or a value read whole, however it grows between asking its size and reading it.
// ENODATA for a value that went away meanwhile.
template <typename Read>
int ReadGrowing(std::vector<char>& out, Read read) {
  for (int attempt = 0; attempt < kXattrReadTries; ++attempt) {
    const ssize_t size = read(nullptr, 0);
    if (size < 0) return errno;
    out.resize(static_cast<size_t>(size));
    if (size == 0) return 0;
    const ssize_t got = read(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<size_t>(got));
      return 0;
    }
    if (errno != ERANGE) return errno;
  }
  return ERANGE;
}

// The target cannot hold this attribute, or we may not set it there (a security label or
// a capability without the privilege): the content moves all the same, and the caller says so.
bool AttributeRefused(int err) {
  return err == ENOTSUP || err == EOPNOTSUPP || err == EPERM || err == EACCES || err == E2BIG || err == ERANGE;
}

// Extended attributes (ACLs are system.posix_acl_access and _default) go with the copy.
uint32_t CopyXattrs(const TXattrSource& from, int to, TMoveNotes* notes) {
  std::vector<char> names;
  if (const int err = ReadGrowing(names, [&from](char* data, size_t size) { return from.List(data, size); })) {
    // A source file system without extended attributes has none to give.
    return err == ENOTSUP || err == EOPNOTSUPP ? ERROR_SUCCESS : WinErrorFromErrno(err);
  }
  std::vector<char> value;
  for (size_t pos = 0; pos < names.size();) {
    const char* name = names.data() + pos;
    const size_t length = strnlen(name, names.size() - pos);
    pos += length + 1;
    if (length == 0) continue;
    const int err = ReadGrowing(value, [&from, name](char* data, size_t size) { return from.Get(name, data, size); });
    if (err == ENODATA) continue;
    if (err != 0) return WinErrorFromErrno(err);
    if (fsetxattr(to, name, value.data(), value.size(), 0) == 0) continue;
    if (!AttributeRefused(errno)) return LastError();
    if (notes != nullptr) notes->XattrsNotKept = true;
  }
  return ERROR_SUCCESS;
}

// Owner first: a change of owner drops set-id bits and file capabilities, which the mode
// and the attributes then put back.
uint32_t CopyAttributes(int from, int to, const struct stat& st, TMoveNotes* notes) {
  // Only root may hand the copy to the old owner; anyone else keeps the file as his own.
  if (geteuid() == 0 && fchown(to, st.st_uid, st.st_gid) != 0) return LastError();
  if (const uint32_t code = CopyXattrs(TXattrsOfFd(from), to, notes)) return code;
  if (fchmod(to, st.st_mode & 07777) != 0) return LastError();
  const std::array<struct timespec, 2> times{st.st_atim, st.st_mtim};
  if (futimens(to, times.data()) != 0) return LastError();
  return ERROR_SUCCESS;
}

uint32_t CloseChecked(TFileHandle& file) { return file.Close(); }

// NAME.tw<16 hex digits>.tmp, the name cut (never inside a UTF-8 character) so that the
// whole stays within NAME_MAX.
std::string MoveTempName(const std::string& name) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".tw%016llx.tmp", static_cast<unsigned long long>(random()));
  const size_t room = NAME_MAX - std::strlen(suffix);
  size_t cut = std::min(name.size(), room);
  while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut) + suffix;
}

uint32_t CreateMoveTemp(int dir, const std::string& name, std::string& temp, TFileHandle& out) {
  for (int attempt = 0; attempt < kTempNameTries; ++attempt) {
    temp = MoveTempName(name);
    constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    out = TFileHandle(openat(dir, temp.c_str(), kFlags, S_IRUSR | S_IWUSR));
    if (out.IsOpen()) return ERROR_SUCCESS;
    if (errno != EEXIST) return LastError();
  }
  return ERROR_ALREADY_EXISTS;
}

bool LinksUnsupported(int err) { return err == EPERM || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSYS; }

// Gives the complete copy its name without ever replacing a file of that name. Where the
// file system offers neither a rename that refuses to replace nor hard links (some FUSE
// ones), the name is first claimed by a new empty file, so the rename replaces only that.
uint32_t RenameTempIntoPlace(int dir, const std::string& temp, const std::string& name) {
  if (renameat2(dir, temp.c_str(), dir, name.c_str(), RENAME_NOREPLACE) == 0) return ERROR_SUCCESS;
  if (errno != EINVAL && errno != ENOSYS) return LastError();
  // The temporary name goes with the caller's clean-up; the copy already has its own name.
  if (linkat(dir, temp.c_str(), dir, name.c_str(), 0) == 0) return ERROR_SUCCESS;
  if (!LinksUnsupported(errno)) return LastError();
  TFileHandle claim(openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!claim.IsOpen()) return LastError();
  if (const uint32_t code = claim.Close()) {
    unlinkat(dir, name.c_str(), 0);
    return code;
  }
  if (renameat(dir, temp.c_str(), dir, name.c_str()) == 0) return ERROR_SUCCESS;
  const uint32_t code = LastError();
  unlinkat(dir, name.c_str(), 0);
  return code;
}

uint32_t CopyThenDelete(int fromDir, const std::string& fromName, int toDir, const std::string& toName,
                        const TFileExpect* expect, const TKeepGoing& keepGoing, TMoveNotes* notes) {
  TFileHandle source(openat(fromDir, fromName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!source.IsOpen()) return errno == ELOOP ? ERROR_FILE_CHANGED : LastError();
  struct stat st {};
  if (fstat(source.Fd(), &st) != 0) return LastError();
  if (!Matches(st, expect)) return ERROR_FILE_CHANGED;
  // Said before a long copy rather than after it; the rename below refuses it all the same.
  struct stat taken {};
  if (fstatat(toDir, toName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) return ERROR_ALREADY_EXISTS;

  std::string temp;
  TFileHandle target;
  if (const uint32_t code = CreateMoveTemp(toDir, toName, temp, target)) return code;
  TPartialFile partial(toDir, temp);
  if (const uint32_t code = CopyContent(source.Fd(), target.Fd(), keepGoing)) return code;
  if (const uint32_t code = CopyAttributes(source.Fd(), target.Fd(), st, notes)) return code;
  if (fsync(target.Fd()) != 0) return LastError();
  if (const uint32_t code = CloseChecked(target)) return code;

  // The name must still lead to the file that was copied before it is removed.
  struct stat now {};
  if (fstatat(fromDir, fromName.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (now.st_dev != st.st_dev || now.st_ino != st.st_ino) return ERROR_FILE_CHANGED;

  if (const uint32_t code = RenameTempIntoPlace(toDir, temp, toName)) return code;
  // After a hard link the temporary name still stands beside the copy.
  if (unlinkat(toDir, temp.c_str(), 0) != 0 && errno != ENOENT) {
    const uint32_t code = LastError();
    unlinkat(toDir, toName.c_str(), 0);
    return code;
  }
  partial.Renamed(toName);
  if (fsync(toDir) != 0 && errno != EBADF && errno != EINVAL) return LastError();
  if (unlinkat(fromDir, fromName.c_str(), 0) != 0) return LastError();
  partial.Keep();
  return ERROR_SUCCESS;
}

// Gives a folder the move has just made the owner, attributes and mode of the source folder
// it stands for.
uint32_t MakeFolderLike(int dir, const std::string& name, const std::string& source, TMoveNotes* notes) {
  struct stat st {};
  if (stat(source.c_str(), &st) != 0) return WinErrorFromErrnoForPath(errno, source);
  TFileHandle made(openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!made.IsOpen()) return LastError();
  if (geteuid() == 0 && fchown(made.Fd(), st.st_uid, st.st_gid) != 0) return LastError();
  if (const uint32_t code = CopyXattrs(TXattrsOfPath(source), made.Fd(), notes)) return code;
  if (fchmod(made.Fd(), st.st_mode & 07777) != 0) return LastError();
  return ERROR_SUCCESS;
}

std::string TempLinkName() {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char text[32];
  std::snprintf(text, sizeof text, ".twlnk-%016llx", static_cast<unsigned long long>(random()));
  return text;
}

bool ValidNewName(const std::string& name) {
  if (name.empty() || IsDotName(name)) return false;
  return name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

}  // namespace

bool MatchesExpect(const struct stat& st, const TFileExpect* expect) { return Matches(st, expect); }

bool SplitPath(const std::string& path, TPathParts& parts) {
  if (path.empty() || path.front() != '/') return false;
  const size_t slash = path.rfind('/');
  parts.Folder = path.substr(0, slash + 1);
  parts.Name = path.substr(slash + 1);
  return !parts.Name.empty() && !IsDotName(parts.Name);
}

uint32_t OpenFolderNoFollow(const std::string& folder, TFileHandle& out) {
  if (folder.empty() || folder.front() != '/') return ERROR_INVALID_NAME;
  TFileHandle current(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!current.IsOpen()) return LastError();
  size_t pos = 1;
  while (pos < folder.size()) {
    size_t end = folder.find('/', pos);
    if (end == std::string::npos) end = folder.size();
    const std::string part = folder.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    if (IsDotName(part)) return ERROR_INVALID_NAME;
    TFileHandle next(openat(current.Fd(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!next.IsOpen()) return FolderOpenError(errno);
    current = std::move(next);
  }
  out = std::move(current);
  return ERROR_SUCCESS;
}

uint32_t RenameNoReplaceAt(int fromDir, const std::string& fromName, int toDir, const std::string& toName) {
  if (renameat2(fromDir, fromName.c_str(), toDir, toName.c_str(), RENAME_NOREPLACE) == 0) return ERROR_SUCCESS;
  if (errno != EINVAL && errno != ENOSYS) return LastError();
  return LinkThenUnlink(fromDir, fromName, toDir, toName);
}

uint32_t CheckFileAt(int dirFd, const std::string& name, const TFileExpect* expect) {
  struct stat st {};
  if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  return Matches(st, expect) ? ERROR_SUCCESS : ERROR_FILE_CHANGED;
}

uint32_t DeleteFileChecked(const std::string& path, const TFileExpect* expect) {
  TPathParts parts;
  if (!SplitPath(path, parts)) return ERROR_INVALID_NAME;
  TFileHandle dir;
  if (const uint32_t code = OpenFolderNoFollow(parts.Folder, dir)) return code;
  struct stat st {};
  if (fstatat(dir.Fd(), parts.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (!Matches(st, expect)) return ERROR_FILE_CHANGED;
  const bool madeWritable = (st.st_mode & S_IWUSR) == 0 &&
                            fchmodat(dir.Fd(), parts.Name.c_str(), (st.st_mode & 07777) | S_IWUSR,
                                     AT_SYMLINK_NOFOLLOW) == 0;
  if (unlinkat(dir.Fd(), parts.Name.c_str(), 0) == 0) return ERROR_SUCCESS;
  const uint32_t code = LastError();
  if (madeWritable) fchmodat(dir.Fd(), parts.Name.c_str(), st.st_mode & 07777, AT_SYMLINK_NOFOLLOW);
  return code;
}

uint32_t MoveFileNoReplace(const std::string& from, const std::string& to, const TFileExpect* expect,
                           const TKeepGoing& keepGoing, TMoveNotes* notes) {
  TPathParts source;
  TPathParts target;
  if (!SplitPath(from, source) || !SplitPath(to, target)) return ERROR_INVALID_NAME;
  TFileHandle sourceDir;
  if (const uint32_t code = OpenFolderNoFollow(source.Folder, sourceDir)) return code;
  if (const uint32_t code = CheckFileAt(sourceDir.Fd(), source.Name, expect)) return code;
  TFileHandle targetDir;
  if (const uint32_t code = OpenFolder(target.Folder, targetDir)) return code;

  if (renameat2(sourceDir.Fd(), source.Name.c_str(), targetDir.Fd(), target.Name.c_str(), RENAME_NOREPLACE) == 0) {
    return ERROR_SUCCESS;
  }
  const int err = errno;
  if (err == EXDEV) {
    return CopyThenDelete(sourceDir.Fd(), source.Name, targetDir.Fd(), target.Name, expect, keepGoing, notes);
  }
  if (err != EINVAL && err != ENOSYS) return WinErrorFromErrno(err);
  const uint32_t code = LinkThenUnlink(sourceDir.Fd(), source.Name, targetDir.Fd(), target.Name);
  if (code != kErrnoErrorBase + EXDEV && code != ERROR_ACCESS_DENIED) return code;
  // Hard links may be refused where copies are not (file systems without links).
  return CopyThenDelete(sourceDir.Fd(), source.Name, targetDir.Fd(), target.Name, expect, keepGoing, notes);
}

namespace {

// target leads to the inode of parts.Name in the open folder dir: it keeps the content
// only as another hard link, neither the same name nor a bind mount of the file.
bool IsOtherHardLink(int dir, const TPathParts& parts, const struct stat& goal, const std::string& target) {
  if (!MayBeTwoEntries(goal, IsMountRootAt(dir, parts.Name.c_str()), IsMountRoot(target))) return false;
  const size_t slash = target.rfind('/');
  if (target.compare(slash + 1, std::string::npos, parts.Name) != 0) return true;
  struct stat here {};
  struct stat there {};
  const std::string targetFolder = slash == 0 ? "/" : target.substr(0, slash);
  if (fstat(dir, &here) != 0 || stat(targetFolder.c_str(), &there) != 0) return false;
  return here.st_dev != there.st_dev || here.st_ino != there.st_ino;
}

// The name was the replaced file's owner's, and so is the link that takes its place. Only
// root can give a file away; anyone else replaces only what he may, and his links are his
// own like any file he makes.
uint32_t GiveOwnerOf(int dirFd, const std::string& name, const struct stat& replaced) {
  struct stat link {};
  if (fstatat(dirFd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (link.st_uid == replaced.st_uid && link.st_gid == replaced.st_gid) return ERROR_SUCCESS;
  if (fchownat(dirFd, name.c_str(), replaced.st_uid, replaced.st_gid, AT_SYMLINK_NOFOLLOW) == 0) return ERROR_SUCCESS;
  if (errno == EPERM && geteuid() != 0) return ERROR_SUCCESS;
  return LastError();
}

}  // namespace

uint32_t ReplaceWithSymlink(const std::string& path, const std::string& target, const TFileExpect* expect,
                            const TFileExpect* targetExpect) {
  TPathParts parts;
  if (!SplitPath(path, parts)) return ERROR_INVALID_NAME;
  if (target.empty() || target.front() != '/') return ERROR_INVALID_NAME;
  TFileHandle dir;
  if (const uint32_t code = OpenFolderNoFollow(parts.Folder, dir)) return code;
  struct stat file {};
  if (fstatat(dir.Fd(), parts.Name.c_str(), &file, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (!Matches(file, expect)) return ERROR_FILE_CHANGED;
  // A link to nothing, or to the file itself, would leave no copy of the content.
  struct stat goal {};
  if (lstat(target.c_str(), &goal) != 0 || !S_ISREG(goal.st_mode)) return ERROR_FILE_NOT_FOUND;
  if (!Matches(goal, targetExpect)) return ERROR_FILE_CHANGED;
  if (goal.st_dev == file.st_dev && goal.st_ino == file.st_ino && !IsOtherHardLink(dir.Fd(), parts, goal, target)) {
    return ERROR_INVALID_NAME;
  }

  std::string temp;
  for (int attempt = 0;; ++attempt) {
    temp = TempLinkName();
    if (symlinkat(target.c_str(), dir.Fd(), temp.c_str()) == 0) break;
    if (errno != EEXIST || attempt + 1 >= kTempNameTries) return LastError();
  }
  TPartialFile link(dir.Fd(), temp);
  if (const uint32_t code = GiveOwnerOf(dir.Fd(), temp, file)) return code;
  if (const uint32_t code = CheckFileAt(dir.Fd(), parts.Name, expect)) return code;
  if (renameat(dir.Fd(), temp.c_str(), dir.Fd(), parts.Name.c_str()) != 0) return LastError();
  link.Keep();
  return ERROR_SUCCESS;
}

uint32_t RenameFileNoReplace(const std::string& folder, const std::string& oldName, const std::string& newName) {
  if (!ValidNewName(newName) || !ValidNewName(oldName)) return ERROR_INVALID_NAME;
  TFileHandle dir;
  if (const uint32_t code = OpenFolderNoFollow(folder, dir)) return code;
  struct stat st {};
  if (fstatat(dir.Fd(), oldName.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  return RenameNoReplaceAt(dir.Fd(), oldName, dir.Fd(), newName);
}

uint32_t CreateFolders(const std::string& folder) {
  if (folder.empty()) return ERROR_INVALID_NAME;
  size_t pos = 0;
  while (pos < folder.size()) {
    size_t end = folder.find('/', pos + 1);
    if (end == std::string::npos) end = folder.size();
    const std::string prefix = folder.substr(0, end);
    pos = end;
    if (prefix.empty() || prefix == "/") continue;
    if (mkdir(prefix.c_str(), 0777) == 0) continue;
    const int err = errno;
    struct stat st {};
    if (err == EEXIST && stat(prefix.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    return WinErrorFromErrnoForPath(err, prefix);
  }
  return ERROR_SUCCESS;
}

uint32_t CreateFoldersLike(const std::string& destination, const std::string& sourceFolder, TMoveNotes* notes) {
  // Refused before anything is made.
  if (HasDotSegment(sourceFolder)) return ERROR_INVALID_NAME;
  TFileHandle dir;
  if (const uint32_t code = OpenFolder(destination, dir)) return code;
  std::string source;
  size_t pos = 0;
  while (pos < sourceFolder.size()) {
    size_t end = sourceFolder.find('/', pos);
    if (end == std::string::npos) end = sourceFolder.size();
    const std::string part = sourceFolder.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    source += '/';
    source += part;
    // Made private first, so nobody else can use it before it looks like its source.
    if (mkdirat(dir.Fd(), part.c_str(), S_IRWXU) == 0) {
      if (const uint32_t code = MakeFolderLike(dir.Fd(), part, source, notes)) {
        unlinkat(dir.Fd(), part.c_str(), AT_REMOVEDIR);
        return code;
      }
    } else if (errno != EEXIST) {
      return LastError();
    }
    // An existing folder may be a link: below the destination the person chose, as with CreateFolders.
    TFileHandle next(openat(dir.Fd(), part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!next.IsOpen()) return errno == ENOTDIR ? ERROR_ALREADY_EXISTS : LastError();
    dir = std::move(next);
  }
  return ERROR_SUCCESS;
}

bool FolderExists(const std::string& folder) {
  struct stat st {};
  return !folder.empty() && stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FolderAcceptsWrites(const std::string& folder) {
  return FolderExists(folder) && faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

uint32_t RemoveEmptyFolder(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  TPathParts parts;
  if (!SplitPath(path, parts)) return ERROR_INVALID_NAME;
  TFileHandle dir;
  if (const uint32_t code = OpenFolderNoFollow(parts.Folder, dir)) return code;
  if (unlinkat(dir.Fd(), parts.Name.c_str(), AT_REMOVEDIR) != 0) return LastError();
  return ERROR_SUCCESS;
}

uint32_t LaunchDetached(const std::vector<std::string>& argv, const std::string& workingFolder) {
  if (argv.empty() || argv.front().empty()) return ERROR_INVALID_NAME;
  // Everything the children need is made before fork: after it they may not allocate.
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const char* folder = workingFolder.empty() ? nullptr : workingFolder.c_str();

  std::array<int, 2> pipeFds{};
  if (pipe2(pipeFds.data(), O_CLOEXEC) != 0) return LastError();
  TFileHandle readEnd(pipeFds[0]);
  TFileHandle writeEnd(pipeFds[1]);

  const pid_t child = fork();
  if (child < 0) return LastError();
  if (child == 0) {
    // The middle process leaves at once, so the program is adopted by init and nobody
    // has to wait for it.
    setsid();
    const pid_t grandchild = fork();
    if (grandchild != 0) {
      if (grandchild < 0) {
        const int err = errno;
        (void)!write(pipeFds[1], &err, sizeof err);
      }
      _exit(0);
    }
    if (folder == nullptr || chdir(folder) == 0) execvp(args[0], args.data());
    const int err = errno;
    (void)!write(pipeFds[1], &err, sizeof err);
    _exit(127);
  }
  // Only the child writes to the pipe; the parent's end is closed so that reading ends.
  static_cast<void>(writeEnd.Close());
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  int err = 0;
  ssize_t got = 0;
  do {
    got = read(readEnd.Fd(), &err, sizeof err);
  } while (got < 0 && errno == EINTR);
  if (got == static_cast<ssize_t>(sizeof err)) return WinErrorFromErrno(err);
  return ERROR_SUCCESS;
}

uint32_t OpenWithDefaultApp(const std::string& target, const std::string& workingFolder) {
  struct stat st {};
  if (stat(target.c_str(), &st) != 0) return WinErrorFromErrnoForPath(errno, target);
  return LaunchDetached({"xdg-open", target}, workingFolder);
}

}  // namespace tw
