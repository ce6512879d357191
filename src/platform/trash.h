#pragma once
// The recycle bin: the freedesktop.org Trash, so that the desktop's Trash view can put a
// file back. A file on the home folder's volume goes to the home trash; a file on another
// volume to the trash at the top of that volume (.Trash/$UID when the administrator made a
// shared .Trash, else .Trash-$UID). A name taken in the trash gets a new name.
#include <cstdint>
#include <string>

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
uint32_t MoveToTrash(const std::string& path, const TFileExpect* expect, const std::string& homeTrash,
                     TTrashedFile* result = nullptr);

// The Path value of a .trashinfo: every byte but unreserved ones and "/" as %XX.
std::string EncodeTrashPath(const std::string& path);

}  // namespace tw
