#include "platform/copy_check.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/mount_root.h"
#include "platform/win_error.h"

namespace tw {

namespace {

constexpr size_t kCompareBlock = size_t{1} << 18;

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Where an entry is reached from: a path longer than one system call may name is reached
// from its folder, opened one step at a time.
class TEntryPlace {
 public:
  explicit TEntryPlace(const std::string& path) : name_(path) {
    if (path.size() < PATH_MAX) return;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || OpenFolderByParts(path.substr(0, slash + 1), folder_) != ERROR_SUCCESS) return;
    name_ = path.substr(slash + 1);
  }
  int Dir() const { return folder_.IsOpen() ? folder_.Fd() : AT_FDCWD; }
  const char* Name() const { return name_.c_str(); }
  int Lstat(struct stat& st) const { return fstatat(Dir(), Name(), &st, AT_SYMLINK_NOFOLLOW); }
  // The folder holding the entry, whatever path led there.
  bool FolderStat(const std::string& path, struct stat& st) const {
    if (folder_.IsOpen()) return fstat(folder_.Fd(), &st) == 0;
    return stat(FolderOf(path).c_str(), &st) == 0;
  }

 private:
  TFileHandle folder_;
  std::string name_;
};

namespace {

// Opens the regular file that lstat saw as st; false when it was swapped meanwhile.
bool OpenSeen(const TEntryPlace& place, const struct stat& st, TFileHandle& out, int& err) {
  TFileHandle file(openat(place.Dir(), place.Name(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.IsOpen()) {
    err = errno;
    return false;
  }
  struct stat now {};
  if (fstat(file.Fd(), &now) != 0) {
    err = errno;
    return false;
  }
  err = 0;
  if (!S_ISREG(now.st_mode) || !SameEntry(now, st)) return false;
  out = std::move(file);
  return true;
}

}  // namespace

uint32_t TCopyCheck::Take(const std::string& path, const TFileExpect* expect, bool withContent) {
  static_cast<void>(file_.Close());  // the file taken before was only read
  withContent_ = withContent;
  // Looked at before anything is opened, so that no device or pipe is ever opened.
  const TEntryPlace place(path);
  if (place.Lstat(taken_) != 0) return WinErrorFromErrnoForPath(errno, path);
  if (!MatchesExpect(taken_, expect)) return ERROR_FILE_CHANGED;
  takenFolderKnown_ = place.FolderStat(path, takenFolder_);
  takenName_ = NameOf(path);
  takenMountRoot_ = IsMountRootAt(place.Dir(), place.Name());
  if (!withContent) return ERROR_SUCCESS;
  int err = 0;
  if (OpenSeen(place, taken_, file_, err)) return ERROR_SUCCESS;
  if (err == 0 || err == ELOOP) return ERROR_FILE_CHANGED;
  return WinErrorFromErrnoForPath(err, path);
}

TCopyState TCopyCheck::Compare(const std::string& kept) {
  const TEntryPlace place(kept);
  struct stat st {};
  if (place.Lstat(st) != 0 || !S_ISREG(st.st_mode)) return TCopyState::Missing;
  if (SameEntry(st, taken_)) {
    // A bind-mounted file shows the same inode under another name, and it is still one file.
    if (!MayBeTwoEntries(st, takenMountRoot_, IsMountRootAt(place.Dir(), place.Name()))) return TCopyState::SameEntry;
    return IsTakenEntry(place, kept) ? TCopyState::SameEntry : TCopyState::Same;
  }
  if (!withContent_) return TCopyState::Same;
  if (!file_.IsOpen()) return TCopyState::Differs;
  if (st.st_size != taken_.st_size) return TCopyState::Differs;
  TFileHandle other;
  int err = 0;
  if (!OpenSeen(place, st, other, err)) return err == ENOENT ? TCopyState::Missing : TCopyState::Differs;
  return SameBytes(other) ? TCopyState::Same : TCopyState::Differs;
}

bool TCopyCheck::IsTakenEntry(const TEntryPlace& place, const std::string& kept) const {
  // A folder that cannot be looked at proves nothing: the entry counts as the same.
  struct stat folder {};
  if (!takenFolderKnown_ || !place.FolderStat(kept, folder)) return true;
  return SameEntry(folder, takenFolder_) && NameOf(kept) == takenName_;
}

bool TCopyCheck::ReadTaken(const std::function<void(const char*, size_t)>& sink) {
  if (!file_.IsOpen()) return false;
  const uint64_t size = static_cast<uint64_t>(taken_.st_size);
  const size_t block = static_cast<size_t>(std::min<uint64_t>(size, kCompareBlock));
  if (mine_.size() < block) mine_.resize(block);
  for (uint64_t offset = 0; offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - offset, block));
    size_t got = 0;
    if (ReadAt(file_, mine_.data(), want, offset, got) != ERROR_SUCCESS || got != want) return false;
    sink(mine_.data(), want);
    offset += want;
  }
  return true;
}

bool TCopyCheck::SameBytes(const TFileHandle& kept) {
  const uint64_t size = static_cast<uint64_t>(taken_.st_size);
  const size_t block = static_cast<size_t>(std::min<uint64_t>(size, kCompareBlock));
  if (mine_.size() < block) {
    mine_.resize(block);
    theirs_.resize(block);
  }
  for (uint64_t offset = 0; offset < size;) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(size - offset, block));
    size_t gotMine = 0;
    size_t gotTheirs = 0;
    // A read error or a file that shrank meanwhile proves nothing: it counts as different.
    if (ReadAt(file_, mine_.data(), want, offset, gotMine) != ERROR_SUCCESS || gotMine != want) return false;
    if (ReadAt(kept, theirs_.data(), want, offset, gotTheirs) != ERROR_SUCCESS || gotTheirs != want) return false;
    if (std::memcmp(mine_.data(), theirs_.data(), want) != 0) return false;
    offset += want;
  }
  return true;
}

}  // namespace tw
