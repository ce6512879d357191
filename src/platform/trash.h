#pragma once
// The recycle bin: the freedesktop.org Trash, so that the desktop's Trash view can put a
// file back. A file on the mount that holds the home trash goes to the home trash; a file on
// another mount to the trash at the top of that mount (.Trash/$UID when the administrator
// made a shared .Trash, else .Trash-$UID). A file is renamed into the trash, and a rename
// never crosses mounts, not even two mounts of one file system (a bind mount), so the choice
// goes by mount and not by device. A name taken in the trash gets a new name.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_ops.h"

namespace tw {

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash when the variable is unset or relative.
std::string DefaultHomeTrash();

struct TTrashedFile {
  std::string TrashFolder;  // the trash used, without a trailing "/"
  std::string FilesPath;    // where the file now lies
  std::string InfoPath;     // its .trashinfo
};

// Moves path into the trash; homeTrash is the home trash folder (made when missing).
// The file must still match expect (when given). Returns a Windows error number.
[[nodiscard]] uint32_t MoveToTrash(const std::string& path, const TFileExpect* expect, const std::string& homeTrash,
                     TTrashedFile* result = nullptr);

// The mount point of the mount numbered mountId (statx's stx_mnt_id) in mountinfo, the text
// of /proc/self/mountinfo, with its octal escapes ("\040" for a space) decoded; empty when
// no line names that mount.
std::string MountPointOf(std::string_view mountinfo, uint64_t mountId);

// The Path value of a .trashinfo: every byte but unreserved ones and "/" as %XX.
std::string EncodeTrashPath(const std::string& path);

}  // namespace tw
