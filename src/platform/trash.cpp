#include "platform/trash.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/file_io.h"

namespace tw {

namespace {

constexpr int kMaxTrashNames = 10000;
// Leaves room for ".NNNN" and ".trashinfo" within a 255-byte file name.
constexpr size_t kMaxBaseName = 200;

uint32_t LastError() { return WinErrorFromErrno(errno); }

std::string ParentOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash == 0) return "/";
  return path.substr(0, slash);
}

std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The device of path, or of its nearest existing ancestor.
bool DeviceOf(std::string path, dev_t& dev) {
  for (;;) {
    struct stat st {};
    if (stat(path.c_str(), &st) == 0) {
      dev = st.st_dev;
      return true;
    }
    if (path == "/" || path.empty()) return false;
    path = ParentOf(path);
  }
}

// The highest folder above (or at) folder that still lies on device dev.
std::string TopOfVolume(const std::string& folder, dev_t dev) {
  std::string top = WithoutTrailingSlash(folder);
  while (top != "/") {
    const std::string parent = ParentOf(top);
    struct stat st {};
    if (stat(parent.c_str(), &st) != 0 || st.st_dev != dev) break;
    top = parent;
  }
  return top;
}

// A folder of ours: made with mode 0700 when missing; a link or another's folder is refused.
uint32_t OwnFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return WinErrorFromErrnoForPath(errno, path);
  struct stat st {};
  if (lstat(path.c_str(), &st) != 0) return LastError();
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return ERROR_ACCESS_DENIED;
  return ERROR_SUCCESS;
}

uint32_t MakeFolders(const std::string& path) {
  if (FolderExists(path)) return ERROR_SUCCESS;
  if (const uint32_t code = CreateFolders(ParentOf(path))) return code;
  return OwnFolder(path);
}

// The shared .Trash counts only as the administrator made it: a real folder, sticky.
bool SharedTrashUsable(const std::string& top) {
  struct stat st {};
  const std::string shared = (top == "/" ? "" : top) + "/.Trash";
  return lstat(shared.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX) != 0;
}

uint32_t VolumeTrash(const std::string& top, std::string& trash) {
  const std::string base = top == "/" ? "" : top;
  const std::string uid = std::to_string(geteuid());
  if (SharedTrashUsable(top)) {
    trash = base + "/.Trash/" + uid;
    if (OwnFolder(trash) == ERROR_SUCCESS) return ERROR_SUCCESS;
  }
  trash = base + "/.Trash-" + uid;
  return OwnFolder(trash);
}

std::string DeletionDate() {
  const time_t now = time(nullptr);
  struct tm local {};
  localtime_r(&now, &local);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string ShortBase(const std::string& name) {
  if (name.size() <= kMaxBaseName) return name;
  size_t cut = kMaxBaseName;
  while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
  return name.substr(0, cut);
}

uint32_t WriteInfo(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return LastError();
    }
    done += static_cast<size_t>(n);
  }
  if (fsync(fd) != 0) return LastError();
  return ERROR_SUCCESS;
}

struct TTrashPlace {
  std::string Folder;    // the trash, no trailing "/"
  std::string InfoPath;  // the Path value before encoding
};

// The mount a name lives on; false where the kernel does not tell (before Linux 5.8).
bool MountIdAt(int dirFd, const char* name, int flags, uint64_t& id) {
  struct statx stx {};
  if (statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_MNT_ID, &stx) != 0) return false;
  if ((stx.stx_mask & STATX_MNT_ID) == 0) return false;
  id = stx.stx_mnt_id;
  return true;
}

// The mount of path, or of its nearest existing ancestor (a home trash not made yet).
bool MountIdOf(std::string path, uint64_t& id) {
  for (;;) {
    if (MountIdAt(AT_FDCWD, path.c_str(), 0, id)) return true;
    if (errno != ENOENT || path == "/" || path.empty()) return false;
    path = ParentOf(path);
  }
}

bool Holds(const std::string& top, const std::string& path) {
  if (top == "/") return true;
  return path.size() > top.size() && path.compare(0, top.size(), top) == 0 && path[top.size()] == '/';
}

// The highest folder above (or at) folder that still lies on mount mountId: the mount point
// the kernel names, when the path passes through it, else as far up as the path stays there.
std::string TopOfMount(const std::string& folder, uint64_t mountId) {
  const std::string start = WithoutTrailingSlash(folder);
  std::string mountinfo;
  if (ReadWholeFile("/proc/self/mountinfo", mountinfo) == ERROR_SUCCESS) {
    const std::string point = MountPointOf(mountinfo, mountId);
    if (!point.empty() && (point == start || Holds(point, start))) return point;
  }
  std::string top = start;
  while (top != "/") {
    const std::string parent = ParentOf(top);
    uint64_t id = 0;
    if (!MountIdAt(AT_FDCWD, parent.c_str(), 0, id) || id != mountId) break;
    top = parent;
  }
  return top;
}

uint32_t HomePlace(const std::string& path, const std::string& home, TTrashPlace& place) {
  place.Folder = home;
  place.InfoPath = path;
  return MakeFolders(home);
}

uint32_t TopPlace(const std::string& path, const std::string& top, TTrashPlace& place) {
  if (const uint32_t code = VolumeTrash(top, place.Folder)) return code;
  // Relative to the top of the volume, so the entry still fits when the volume is mounted elsewhere.
  place.InfoPath = top == "/" ? path.substr(1) : path.substr(top.size() + 1);
  return ERROR_SUCCESS;
}

// The file is name in the open folder dirFd, which path names.
uint32_t ChooseTrash(const std::string& path, const std::string& folder, int dirFd, const std::string& name,
                     dev_t fileDev, const std::string& homeTrash, TTrashPlace& place) {
  const std::string home = WithoutTrailingSlash(homeTrash);
  uint64_t fileMount = 0;
  if (MountIdAt(dirFd, name.c_str(), AT_SYMLINK_NOFOLLOW, fileMount)) {
    uint64_t homeMount = 0;
    if (!home.empty() && MountIdOf(home, homeMount) && homeMount == fileMount) return HomePlace(path, home, place);
    return TopPlace(path, TopOfMount(folder, fileMount), place);
  }
  dev_t homeDev = 0;
  if (!home.empty() && DeviceOf(home, homeDev) && homeDev == fileDev) return HomePlace(path, home, place);
  return TopPlace(path, TopOfVolume(folder, fileDev), place);
}

// "\040" and the like, as mountinfo writes a space, tab, newline or backslash in a path.
std::string DecodeOctalEscapes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const bool escape = text[i] == '\\' && i + 3 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '3' &&
                        text[i + 2] >= '0' && text[i + 2] <= '7' && text[i + 3] >= '0' && text[i + 3] <= '7';
    if (!escape) {
      out += text[i];
      continue;
    }
    out += static_cast<char>(((text[i + 1] - '0') << 6) | ((text[i + 2] - '0') << 3) | (text[i + 3] - '0'));
    i += 3;
  }
  return out;
}

// The fields of a mountinfo line, split at single spaces.
std::vector<std::string_view> Fields(std::string_view line, size_t wanted) {
  std::vector<std::string_view> fields;
  size_t pos = 0;
  while (fields.size() < wanted && pos <= line.size()) {
    size_t end = line.find(' ', pos);
    if (end == std::string_view::npos) end = line.size();
    fields.push_back(line.substr(pos, end - pos));
    pos = end + 1;
  }
  return fields;
}

}  // namespace

std::string DefaultHomeTrash() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return WithoutTrailingSlash(data) + "/Trash";
  std::string home;
  if (const char* env = std::getenv("HOME"); env != nullptr && env[0] == '/') {
    home = env;
  } else if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_dir != nullptr) {
    home = pw->pw_dir;
  }
  if (home.empty()) return {};
  return WithoutTrailingSlash(home) + "/.local/share/Trash";
}

std::string MountPointOf(std::string_view mountinfo, uint64_t mountId) {
  // "36 35 98:0 /mnt1 /mnt2 rw,noatime master:1 - ext3 /dev/root rw": the mount's number
  // first, its mount point fifth.
  constexpr size_t kMountPointField = 4;
  size_t pos = 0;
  while (pos < mountinfo.size()) {
    size_t end = mountinfo.find('\n', pos);
    if (end == std::string_view::npos) end = mountinfo.size();
    const std::string_view line = mountinfo.substr(pos, end - pos);
    pos = end + 1;
    const std::vector<std::string_view> fields = Fields(line, kMountPointField + 1);
    if (fields.size() <= kMountPointField) continue;
    uint64_t id = 0;
    const std::string_view first = fields[0];
    const auto [rest, error] = std::from_chars(first.data(), first.data() + first.size(), id);
    if (error != std::errc() || rest != first.data() + first.size() || id != mountId) continue;
    const std::string point = DecodeOctalEscapes(fields[kMountPointField]);
    if (point.empty() || point.front() != '/') return {};
    return point;
  }
  return {};
}

std::string EncodeTrashPath(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(path.size());
  for (const char c : path) {
    const auto byte = static_cast<unsigned char>(c);
    const bool keep = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                      byte == '-' || byte == '_' || byte == '.' || byte == '~' || byte == '/';
    if (keep) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0x0F];
  }
  return out;
}

uint32_t MoveToTrash(const std::string& path, const TFileExpect* expect, const std::string& homeTrash,
                     TTrashedFile* result) {
  TPathParts parts;
  if (!SplitPath(path, parts)) return ERROR_INVALID_NAME;
  TFileHandle dir;
  if (const uint32_t code = OpenFolderNoFollow(parts.Folder, dir)) return code;
  struct stat st {};
  if (fstatat(dir.Fd(), parts.Name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return LastError();
  if (const uint32_t code = CheckFileAt(dir.Fd(), parts.Name, expect)) return code;

  TTrashPlace place;
  if (const uint32_t code = ChooseTrash(path, parts.Folder, dir.Fd(), parts.Name, st.st_dev, homeTrash, place)) {
    return code;
  }
  if (const uint32_t code = OwnFolder(place.Folder + "/files")) return code;
  if (const uint32_t code = OwnFolder(place.Folder + "/info")) return code;
  TFileHandle filesDir(open((place.Folder + "/files").c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  TFileHandle infoDir(open((place.Folder + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!filesDir.IsOpen() || !infoDir.IsOpen()) return LastError();

  const std::string info = "[Trash Info]\nPath=" + EncodeTrashPath(place.InfoPath) +
                           "\nDeletionDate=" + DeletionDate() + "\n";
  const std::string base = ShortBase(parts.Name);
  for (int n = 1; n <= kMaxTrashNames; ++n) {
    const std::string name = n == 1 ? base : base + "." + std::to_string(n);
    const std::string infoName = name + ".trashinfo";
    // The info file is claimed first: it is what reserves a name in the trash.
    TFileHandle infoFile(openat(infoDir.Fd(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (!infoFile.IsOpen()) {
      if (errno == EEXIST) continue;
      return LastError();
    }
    uint32_t code = WriteInfo(infoFile.Fd(), info);
    if (code == ERROR_SUCCESS) code = infoFile.Close();
    if (code == ERROR_SUCCESS) code = CheckFileAt(dir.Fd(), parts.Name, expect);
    if (code == ERROR_SUCCESS) code = RenameNoReplaceAt(dir.Fd(), parts.Name, filesDir.Fd(), name);
    if (code == ERROR_SUCCESS) {
      if (result != nullptr) *result = {place.Folder, place.Folder + "/files/" + name, place.Folder + "/info/" + infoName};
      return ERROR_SUCCESS;
    }
    unlinkat(infoDir.Fd(), infoName.c_str(), 0);
    if (code != ERROR_ALREADY_EXISTS) return code;
  }
  return ERROR_ALREADY_EXISTS;
}

}  // namespace tw
