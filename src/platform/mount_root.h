#pragma once
// Whether a name is where a mount is attached. A file bind-mounted onto another name shows
// the same device, inode and contents under both names, yet it is one file: removing the
// "other" name removes the content. Only a mount root can tell these apart from hard links.
#include <sys/stat.h>

#include <string>

namespace tw {

// True when the name (not followed when it is a symbolic link) is a mount root; also when
// the system cannot tell, so that such a name is never taken for a second directory entry.
bool IsMountRootAt(int dirFd, const char* name);
bool IsMountRoot(const std::string& path);

// Two names that lead to the one device and inode of st are two directory entries (hard
// links, each keeping the content when the other goes) only when the file has at least two
// links and neither name is a mount root; otherwise they are one file. Names in one folder
// with one spelling are one entry too, which the caller tells.
inline bool MayBeTwoEntries(const struct stat& st, bool firstIsMountRoot, bool secondIsMountRoot) {
  return st.st_nlink >= 2 && !firstIsMountRoot && !secondIsMountRoot;
}

}  // namespace tw
