#pragma once
// Changing files and folders on behalf of the file actions. Every function returns a
// Windows error number (0 = success) and reaches the file through its parent folder opened
// component by component without following a symbolic link, so a folder swapped for a link
// after a scan never leads an action out of the scanned tree.
#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_io.h"
#include "platform/win_error.h"

struct stat;

namespace tw {

// The file is not the one the scan saw any more (another kind, size or time).
inline constexpr uint32_t ERROR_FILE_CHANGED = kErrnoErrorBase + ESTALE;

// What the file must still look like before anything is done to it: a regular file of
// this size and last-write time (local FILETIME, compared to the millisecond because lists
// loaded from elsewhere may carry no finer time).
struct TFileExpect {
  uint64_t Size = 0;
  uint64_t LocalDate = 0;
};

// True for a regular file that matches expect (nullptr: any regular file); st from lstat.
bool MatchesExpect(const struct stat& st, const TFileExpect* expect);

// Called about every megabyte of a copy; false cancels it (ERROR_REQUEST_ABORTED).
using TKeepGoing = std::function<bool()>;

// A path split into its folder (ending in "/") and its last component.
struct TPathParts {
  std::string Folder;
  std::string Name;
};
// False for a relative path, an empty name or a "." or ".." component.
[[nodiscard]] bool SplitPath(const std::string& path, TPathParts& parts);

// Opens an absolute folder without following a symbolic link on any component.
// A component that is a link or not a folder gives ERROR_PATH_NOT_FOUND.
[[nodiscard]] uint32_t OpenFolderNoFollow(const std::string& folder, TFileHandle& out);
// Renames between two open folders without ever replacing an existing name (also where the
// file system lacks RENAME_NOREPLACE).
[[nodiscard]] uint32_t RenameNoReplaceAt(int fromDir, const std::string& fromName, int toDir, const std::string& toName);
// Checks name inside the open folder against expect (nullptr: only a regular file).
[[nodiscard]] uint32_t CheckFileAt(int dirFd, const std::string& name, const TFileExpect* expect);

// Owner write permission is added for the delete (the read-only attribute cleared) and the
// old mode put back when the delete fails.
[[nodiscard]] uint32_t DeleteFileChecked(const std::string& path, const TFileExpect* expect);

// What a move could not take along with the file; the caller tells the person.
struct TMoveNotes {
  // An extended attribute (an ACL, a security label, a user attribute) that the target
  // does not support or that we may not set there.
  bool XattrsNotKept = false;
};

// Never replaces an existing file. On one file system a rename; across file systems a copy
// (content, owner when run as root, extended attributes, mode, times) made under a
// temporary name NAME.tw<16 hex digits>.tmp beside the target, synced, renamed to its name
// without replacing anything, then the source deleted. Until the rename nothing stands under
// the target's name, so a move that is killed leaves no partial file there. A copy that
// fails or is cancelled removes what it wrote; when the source cannot be deleted the copy is
// removed again, so the file is always in exactly one place (or, killed just then, two).
[[nodiscard]] uint32_t MoveFileNoReplace(const std::string& from, const std::string& to, const TFileExpect* expect,
                           const TKeepGoing& keepGoing = {}, TMoveNotes* notes = nullptr);

// Creates destination's subfolder of the same path as sourceFolder ("/data/x/" below "/d/"
// is "/d/data/x/"), as moves with folder structure need it. Each folder it makes gets the
// mode, extended attributes and (when run as root) owner of the source folder it stands for;
// folders that exist already are left as they are. destination must exist.
[[nodiscard]] uint32_t CreateFoldersLike(const std::string& destination, const std::string& sourceFolder,
                           TMoveNotes* notes = nullptr);

// Replaces the file by a symbolic link to target (an absolute path). The link is made under
// a temporary name in the same folder and renamed over the file, so the file is never gone
// without its link. A target that is missing or not a regular file gives
// ERROR_FILE_NOT_FOUND and leaves the file alone, as does a target that no longer matches
// targetExpect (when given). A target that is the file itself (the same name, or the file
// bind-mounted elsewhere) gives ERROR_INVALID_NAME; a hard link of the file is a target
// like any other, it keeps the content. The link gets the replaced file's owner and group.
[[nodiscard]] uint32_t ReplaceWithSymlink(const std::string& path, const std::string& target, const TFileExpect* expect,
                            const TFileExpect* targetExpect = nullptr);

// Renames inside one folder; never replaces an existing file. A new name that is empty,
// "." or "..", or holds "/" or a zero byte gives ERROR_INVALID_NAME.
[[nodiscard]] uint32_t RenameFileNoReplace(const std::string& folder, const std::string& oldName, const std::string& newName);

// Creates the folder with every missing parent; an existing folder is success.
[[nodiscard]] uint32_t CreateFolders(const std::string& folder);
bool FolderExists(const std::string& folder);
// False when files cannot be made in the folder (missing, read-only, no permission).
bool FolderAcceptsWrites(const std::string& folder);
// Removes the folder only when it is empty, without following links on its way.
[[nodiscard]] uint32_t RemoveEmptyFolder(const std::string& folder);

// Starts argv[0] (looked up in PATH) in its own session with workingFolder as current
// folder, without waiting for it; reports only a failure to start it.
[[nodiscard]] uint32_t LaunchDetached(const std::vector<std::string>& argv, const std::string& workingFolder);
// The desktop's default action for a file or folder (xdg-open). A target that does not
// exist is reported before anything is started.
[[nodiscard]] uint32_t OpenWithDefaultApp(const std::string& target, const std::string& workingFolder);

}  // namespace tw
