/*
 * Lists folders through a DIR stream that TDirLister owns, opened either from a path or by name
 * relative to another open lister's descriptor. Read examines each entry with fstatat without
 * following links, dropping ".", "..", symbolic links and entries that vanish mid-listing. Next
 * builds on Read, turning entries into TSearchRec and setting unexaminable ones aside in failures_
 * until TakeFailures empties it. Whether a folder lies on a kernel or virtual file system comes
 * from the statfs magic; tmpfs is cross-checked against the mount table, and the answer is cached
 * per open folder until Close.
 */
#include "platform/dir_lister.h"

#include <fcntl.h>
#include <mntent.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/file_time.h"
#include "platform/win_error.h"

namespace tw {
namespace {

// Magic numbers of kernel and virtual file systems (f_type of statfs).
constexpr unsigned long kPseudoMagics[] = {
    0x9fa0,      // proc
    0x62656572,  // sysfs
    0x1cd1,      // devpts
    0x27e0eb,    // cgroup
    0x63677270,  // cgroup2
    0x64626720,  // debugfs
    0x74726163,  // tracefs
    0x73636673,  // securityfs
    0x6165676c,  // pstore
    0xcafe4a11,  // bpf
    0x62656570,  // configfs
    0x65735543,  // fusectl
    0x19800202,  // mqueue
    0x958458f6,  // hugetlbfs
    0x0187,      // autofs
};
constexpr unsigned long kTmpfsMagic = 0x01021994;

bool IsPseudoMagic(unsigned long type) {
  for (const unsigned long magic : kPseudoMagics) {
    if (type == magic) return true;
  }
  return false;
}

// devtmpfs reports the magic of tmpfs, so only the mount table tells it apart.
bool IsDevtmpfsDevice(dev_t device) {
  // If the mount table cannot be read, a tmpfs folder counts as ordinary. Each devtmpfs mount
  // point is stat'ed and its st_dev compared with the folder's, stopping at the first match.
  FILE* mounts = setmntent("/proc/self/mounts", "r");
  if (mounts == nullptr) return false;
  bool found = false;
  struct mntent entry {};
  char buffer[4096];
  while (!found && getmntent_r(mounts, &entry, buffer, sizeof buffer) != nullptr) {
    if (std::strcmp(entry.mnt_type, "devtmpfs") != 0) continue;
    struct stat st {};
    found = stat(entry.mnt_dir, &st) == 0 && st.st_dev == device;
  }
  endmntent(mounts);
  return found;
}

bool IsPseudoFd(int fd) {
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return false;
  const auto type = static_cast<unsigned long>(fs.f_type);
  if (IsPseudoMagic(type)) return true;
  // Only the tmpfs magic pays for the mount table scan; a failed fstatfs counts as not pseudo.
  if (type != kTmpfsMagic) return false;
  struct stat st {};
  return fstat(fd, &st) == 0 && IsDevtmpfsDevice(st.st_dev);
}

// Trailing slashes are trimmed first, so "/a/b//" gives end 4, the slash found at 2, and "b"; "/"
// keeps end 1, finds begin 1 >= end, and returns "/".
std::string LastComponent(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && path[end - 1] == '/') --end;
  const size_t slash = path.rfind('/', end - 1);
  const size_t begin = slash == std::string::npos ? 0 : slash + 1;
  if (begin >= end) return path.substr(0, end);
  return path.substr(begin, end - begin);
}

bool IsDotOrDotDot(const char* name) {
  // name[2] is read only when name[1] is '.', so a one-character name is never read past its
  // terminator.
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void FillEntry(const struct stat& st, std::string_view name, TListEntry& entry) {
  entry.Name = name;
  entry.Error = 0;
  entry.Attr = AttributesFromStat(st, name);
  entry.Size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  entry.Time = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  entry.Device = static_cast<uint64_t>(st.st_dev);
  entry.Inode = static_cast<uint64_t>(st.st_ino);
}

void FillFromStat(const struct stat& st, std::string name, TSearchRec& rec) {
  rec.Attr = AttributesFromStat(st, name);
  rec.Size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
  rec.Time = FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
  rec.Name = std::move(name);
}

}  // namespace

void TDirLister::TDirCloser::operator()(DIR* dir) const { closedir(dir); }

TDirLister::~TDirLister() = default;

void TDirLister::Close() {
  dir_.reset();
  // The cache is reset so that the next folder opened gets its own lookup.
  pseudoKnown_ = false;
  pseudo_ = false;
}

uint32_t TDirLister::Open(const std::string& folder) {
  Close();
  lastError_ = 0;
  failures_.clear();
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return WinErrorFromErrnoForPath(errno, folder);
  return Adopt(fd);
}

uint32_t TDirLister::OpenAt(const TDirLister& parent, std::string_view name, const std::string& fullPathForErrors) {
  Close();
  lastError_ = 0;
  failures_.clear();
  if (!parent.dir_) return WinErrorFromErrno(EBADF);
  // The name is a view into the parent's listing, which is not zero-terminated in general.
  const std::string zname(name);
  // O_NOFOLLOW makes a link named name fail instead of opening its target.
  const int fd = openat(dirfd(parent.dir_.get()), zname.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return WinErrorFromErrnoForPath(errno, fullPathForErrors);
  return Adopt(fd);
}

uint32_t TDirLister::Adopt(int fd) {
  // On success the DIR owns fd; on failure fd is closed here, with errno saved first because close
  // may overwrite it.
  DIR* dir = fdopendir(fd);
  if (dir == nullptr) {
    const int err = errno;
    close(fd);
    return WinErrorFromErrno(err);
  }
  dir_.reset(dir);
  return ERROR_SUCCESS;
}

bool TDirLister::Read(TListEntry& entry) {
  while (dir_) {
    // readdir returns null both at the end and on error, so errno is cleared to tell them apart.
    // Close at the end makes any later Read return false at once.
    errno = 0;
    const struct dirent* found = readdir(dir_.get());
    if (found == nullptr) {
      lastError_ = WinErrorFromErrno(errno);
      Close();
      return false;
    }
    const char* name = found->d_name;
    // Links reported by d_type are skipped without a system call; an entry whose type is unknown
    // is caught by the S_ISLNK check after fstatat.
    if (IsDotOrDotDot(name) || found->d_type == DT_LNK) continue;
    // This relies on d_type, so a folder reported as unknown is still examined and returned.
    if (skipFolders_ && found->d_type == DT_DIR) continue;
    struct stat st {};
    if (fstatat(dirfd(dir_.get()), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
      // Gone between readdir and fstatat: it is simply no longer there.
      if (errno == ENOENT) continue;
      // The entry is reset so that no field of the previous entry survives next to the error.
      entry = TListEntry{};
      entry.Name = name;
      entry.Error = WinErrorFromErrno(errno);
      return true;
    }
    if (S_ISLNK(st.st_mode)) continue;
    // entry.Name views d_name, which the next readdir may overwrite.
    FillEntry(st, name, entry);
    return true;
  }
  return false;
}

bool TDirLister::Next(TSearchRec& rec) {
  TListEntry entry;
  while (Read(entry)) {
    if (entry.Error != 0) {
      // The name is copied because the view dies at the next Read.
      failures_.push_back({std::string(entry.Name), entry.Error});
      continue;
    }
    rec.Name.assign(entry.Name);
    rec.Attr = entry.Attr;
    rec.Size = entry.Size;
    rec.Time = entry.Time;
    return true;
  }
  return false;
}

uint32_t TDirLister::GetIdentity(uint64_t& device, uint64_t& inode) const {
  if (!dir_) return WinErrorFromErrno(EBADF);
  struct stat st {};
  if (fstat(dirfd(dir_.get()), &st) != 0) return WinErrorFromErrno(errno);
  device = static_cast<uint64_t>(st.st_dev);
  inode = static_cast<uint64_t>(st.st_ino);
  return ERROR_SUCCESS;
}

bool TDirLister::IsPseudoFileSystem() {
  // With no folder open, the cached value (false after Close) is returned and nothing is cached.
  if (!pseudoKnown_ && dir_) {
    pseudo_ = IsPseudoFd(dirfd(dir_.get()));
    pseudoKnown_ = true;
  }
  return pseudo_;
}

std::vector<TListFailure> TDirLister::TakeFailures() {
  std::vector<TListFailure> taken;
  taken.swap(failures_);
  return taken;
}

bool IsPseudoFileSystem(const std::string& folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool pseudo = IsPseudoFd(fd);
  close(fd);
  return pseudo;
}

uint32_t AttributesFromStat(const struct stat& st, std::string_view name) {
  uint32_t attr = 0;
  // Read-only comes from the owner write bit alone. Anything neither folder nor regular file, such
  // as a device, pipe, socket or link seen by lstat, gets faSysFile.
  if ((st.st_mode & S_IWUSR) == 0) attr |= faReadOnly;
  if (!name.empty() && name.front() == '.') attr |= faHidden;
  if (S_ISDIR(st.st_mode)) {
    attr |= faDirectory;
  } else if (S_ISREG(st.st_mode)) {
    attr |= faArchive;
  } else {
    attr |= faSysFile;
  }
  return attr;
}

uint32_t GetPathIdentity(const std::string& path, uint64_t& device, uint64_t& inode) {
  struct stat st {};
  // stat follows links here, whereas GetFileInfo uses lstat and describes the link itself.
  if (stat(path.c_str(), &st) != 0) return WinErrorFromErrnoForPath(errno, path);
  device = static_cast<uint64_t>(st.st_dev);
  inode = static_cast<uint64_t>(st.st_ino);
  return ERROR_SUCCESS;
}

uint32_t GetFileInfo(const std::string& path, TSearchRec& rec) {
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return WinErrorFromErrnoForPath(errno, path);
  FillFromStat(st, LastComponent(path), rec);
  return ERROR_SUCCESS;
}

}  // namespace tw
