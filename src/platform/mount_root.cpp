/*
 * Asks statx whether a name is a mount root, answering yes when statx fails or cannot report it.
 */
#include "platform/mount_root.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tw {

bool IsMountRootAt(int dirFd, const char* name) {
  struct statx st {};
  if (statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO, &st) != 0) return true;
  // A clear bit in stx_attributes_mask means the mount-root attribute is not reported here.
  if ((st.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) == 0) return true;
  return (st.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

bool IsMountRoot(const std::string& path) { return IsMountRootAt(AT_FDCWD, path.c_str()); }

}  // namespace tw
