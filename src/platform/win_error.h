#pragma once
// Failures are reported with Windows error numbers, so that callers can branch on them
// and log lines read the same everywhere. Errno values without a counterpart become
// 0x20000000 + errno, which keeps the original reachable for the message text.
#include <cstdint>
#include <string>

namespace tw {

inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_PATH_NOT_FOUND = 3;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_WRITE_PROTECT = 19;
inline constexpr uint32_t ERROR_WRITE_FAULT = 29;
inline constexpr uint32_t ERROR_SHARING_VIOLATION = 32;
inline constexpr uint32_t ERROR_DISK_FULL = 112;
inline constexpr uint32_t ERROR_INVALID_NAME = 123;
inline constexpr uint32_t ERROR_ALREADY_EXISTS = 183;
// A name that cannot take a file written for the user: a pipe or socket nobody reads, a
// block device, a folder.
inline constexpr uint32_t ERROR_BAD_FILE_TYPE = 222;
inline constexpr uint32_t ERROR_REQUEST_ABORTED = 1235;

inline constexpr uint32_t kErrnoErrorBase = 0x20000000;

uint32_t WinErrorFromErrno(int err);
// Like WinErrorFromErrno, but ENOENT gives ERROR_PATH_NOT_FOUND when the folder that
// should hold path is itself missing.
uint32_t WinErrorFromErrnoForPath(int err, const std::string& path);
// The errno a code stands for (0 for ERROR_SUCCESS, -1 when it stands for none).
int ErrnoFromWinError(uint32_t code);
// strerror of the original errno; a code of no known origin gets a generic text with its number.
std::string SysErrorMessage(uint32_t code);

}  // namespace tw
