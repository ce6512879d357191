/*
 * Translates between POSIX errno values and Windows error numbers in both directions, and turns a
 * code into a message text. Common errno values map to their Windows counterparts, and the rest
 * are shifted above kErrnoErrorBase. ErrnoFromWinError undoes both paths, so SysErrorMessage can
 * hand the original errno to strerror_r. WinErrorFromErrnoForPath looks at the file system only
 * for ENOENT.
 */
#include "platform/win_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace tw {
namespace {

bool FolderExists(const std::string& folder) {
  struct stat st {};
  return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder that would hold path: "" for a bare name, "/" for "/x".
std::string ContainingFolder(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  // Trailing slashes are gone by now, so "a/b/" gives "a". A lone "/" is never stripped, and it
  // yields "/" below.
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

uint32_t WinErrorFromErrno(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM: return ERROR_ACCESS_DENIED;
    case EROFS: return ERROR_WRITE_PROTECT;
    case EIO: return ERROR_WRITE_FAULT;
    case EBUSY:
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EINVAL:
    case ENAMETOOLONG:
    case EILSEQ: return ERROR_INVALID_NAME;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ECANCELED: return ERROR_REQUEST_ABORTED;
    default: break;
  }
  // A negative errno is a caller's mistake; keep it distinguishable from success.
  if (err < 0) return kErrnoErrorBase;
  // An errno with no counterpart keeps its value above the base: errno 40 becomes 0x20000028.
  return kErrnoErrorBase + static_cast<uint32_t>(err);
}

uint32_t WinErrorFromErrnoForPath(int err, const std::string& path) {
  if (err != ENOENT) return WinErrorFromErrno(err);
  // A bare name gives an empty folder, so the folder check is skipped and the answer stays
  // ERROR_FILE_NOT_FOUND.
  const std::string folder = ContainingFolder(path);
  // For "/missing/file.txt" with no "/missing", this gives ERROR_PATH_NOT_FOUND.
  if (!folder.empty() && !FolderExists(folder)) return ERROR_PATH_NOT_FOUND;
  return ERROR_FILE_NOT_FOUND;
}

int ErrnoFromWinError(uint32_t code) {
  switch (code) {
    case ERROR_SUCCESS: return 0;
    case ERROR_FILE_NOT_FOUND:
    // Both not-found codes give ENOENT, so a round trip does not keep the file/path distinction.
    case ERROR_PATH_NOT_FOUND: return ENOENT;
    case ERROR_ACCESS_DENIED: return EACCES;
    case ERROR_WRITE_PROTECT: return EROFS;
    case ERROR_WRITE_FAULT: return EIO;
    case ERROR_SHARING_VIOLATION: return EBUSY;
    case ERROR_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME: return EINVAL;
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_REQUEST_ABORTED: return ECANCELED;
    default: break;
  }
  // A code equal to the base (from a negative errno) fails the strict test. So does anything 4096
  // or more above it. Both give -1.
  if (code > kErrnoErrorBase && code - kErrnoErrorBase < 4096) {
    return static_cast<int>(code - kErrnoErrorBase);
  }
  return -1;
}

std::string SysErrorMessage(uint32_t code) {
  const int err = ErrnoFromWinError(code);
  // Codes outside the switch and the errno range land here; for example, ERROR_BAD_FILE_TYPE gives
  // "Unknown error 222".
  if (err < 0) return "Unknown error " + std::to_string(code);
  char buffer[256];
  // The GNU strerror_r may return a static text instead of filling the buffer.
  const char* text = strerror_r(err, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : "Unknown error " + std::to_string(code);
}

}  // namespace tw
