/*
 * Tests of turning errno values into Windows-style error codes and back. Each errno with a known
 * code maps to that code. Several errnos share one code, and every other errno is carried as
 * 0x20000000 plus the errno, so it can be recovered. SysErrorMessage gives the strerror text of
 * the errno behind a code. WinErrorFromErrnoForPath additionally splits ENOENT by whether a folder
 * on the path exists.
 */
#include "platform/win_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "common/temp_folder.h"

namespace tw {
namespace {

TEST(WinError, ErrnoTable) {
  const struct {
    int Err;
    uint32_t Code;
  } table[] = {
      {0, ERROR_SUCCESS},
      {ENOENT, ERROR_FILE_NOT_FOUND},
      {EACCES, ERROR_ACCESS_DENIED},
      {EPERM, ERROR_ACCESS_DENIED},
      {EROFS, ERROR_WRITE_PROTECT},
      {EIO, ERROR_WRITE_FAULT},
      {EBUSY, ERROR_SHARING_VIOLATION},
      {ETXTBSY, ERROR_SHARING_VIOLATION},
      {ENOSPC, ERROR_DISK_FULL},
      {EDQUOT, ERROR_DISK_FULL},
      {EINVAL, ERROR_INVALID_NAME},
      {ENAMETOOLONG, ERROR_INVALID_NAME},
      {EILSEQ, ERROR_INVALID_NAME},
      {EEXIST, ERROR_ALREADY_EXISTS},
      {ECANCELED, ERROR_REQUEST_ABORTED},
      {ENOTDIR, 0x20000000u + ENOTDIR},
      {ELOOP, 0x20000000u + ELOOP},
      {EXDEV, 0x20000000u + EXDEV},
  };
  for (const auto& row : table) EXPECT_EQ(WinErrorFromErrno(row.Err), row.Code) << row.Err;
  // Even a negative errno must not be reported as success.
  EXPECT_NE(WinErrorFromErrno(-5), ERROR_SUCCESS);
}

TEST(WinError, MessageIsTheTextOfTheOriginalErrno) {
  for (const int err : {ENOENT, EACCES, EROFS, EIO, EBUSY, ENOSPC, EINVAL, EEXIST, ECANCELED, EXDEV, ENOTEMPTY}) {
    EXPECT_EQ(SysErrorMessage(WinErrorFromErrno(err)), std::strerror(err)) << err;
  }
  // ERROR_PATH_NOT_FOUND has no errno of its own here, so its message is the text of ENOENT.
  EXPECT_EQ(SysErrorMessage(ERROR_PATH_NOT_FOUND), std::strerror(ENOENT));
  EXPECT_EQ(ErrnoFromWinError(0x20000000u + EXDEV), EXDEV);
  // A code that is neither in the table nor in the carried range gives -1, but its message still
  // contains the number.
  EXPECT_EQ(ErrnoFromWinError(87), -1);
  EXPECT_NE(SysErrorMessage(87).find("87"), std::string::npos);
}

TEST(WinError, MissingFolderOnTheWayGivesPathNotFound) {
  testing::TTempFolder dir;
  std::ofstream(dir / "file").put('x');
  // ENOENT becomes ERROR_PATH_NOT_FOUND when a folder on the way is missing or is a file. It stays
  // ERROR_FILE_NOT_FOUND for the last part alone or for a bare name, and errnos other than ENOENT
  // are not changed by the path.
  EXPECT_EQ(WinErrorFromErrnoForPath(ENOENT, dir / "absent"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinErrorFromErrnoForPath(ENOENT, dir / "absent/inner"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(WinErrorFromErrnoForPath(ENOENT, dir / "file/inner"), ERROR_PATH_NOT_FOUND);
  EXPECT_EQ(WinErrorFromErrnoForPath(ENOENT, "bare-name"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(WinErrorFromErrnoForPath(EACCES, dir / "absent/inner"), ERROR_ACCESS_DENIED);
}

}  // namespace
}  // namespace tw
