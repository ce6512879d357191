#pragma once
// Folder listing with Windows-style attributes, in the order the file system gives.
// Symbolic links are neither followed nor listed.
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>

#include "platform/file_attributes.h"

namespace tw {

struct TSearchRec {
  std::string Name;
  uint64_t Size = 0;  // 0 for anything but a regular file
  uint64_t Time = 0;  // UTC FILETIME of the last modification
  uint32_t Attr = 0;
};

// One entry as a walk needs it. Name points into the listing and stays valid until the
// next Read, Open or Close of the lister that gave it.
struct TListEntry {
  std::string_view Name;
  uint32_t Error = 0;  // not 0: the entry could not be examined, and only Name is set
  uint32_t Attr = 0;
  uint64_t Size = 0;    // 0 for anything but a regular file
  uint64_t Time = 0;    // UTC FILETIME of the last modification
  uint64_t Device = 0;  // the file system the entry lies on
  uint64_t Inode = 0;   // with Device, what the entry is, whatever path leads to it
};

// An entry that was listed but could not be examined (other than having vanished).
struct TListFailure {
  std::string Name;
  uint32_t Error = 0;
};

class TDirLister {
 public:
  TDirLister() = default;
  ~TDirLister();
  TDirLister(const TDirLister&) = delete;
  TDirLister& operator=(const TDirLister&) = delete;

  // Win error code, 0 = ok. Closes a listing that was open before. A link on the way
  // to folder, or folder itself being one, is followed.
  [[nodiscard]] uint32_t Open(const std::string& folder);
  // Opens the folder name in the folder parent is listing, without following a link.
  // The whole path only serves to tell a missing folder on the way (3) from a missing
  // folder (2). Win error code; closes a listing that was open before.
  [[nodiscard]] uint32_t OpenAt(const TDirLister& parent, std::string_view name, const std::string& fullPathForErrors);
  // Entries the listing itself reports as folders are passed over without a look at them:
  // a walk that takes no folders saves their examination.
  void SkipFolders(bool skip) { skipFolders_ = skip; }
  // The next entry, examined with one system call; skips ".", "..", symbolic links and
  // entries that vanish while listed. An entry that cannot be examined comes with Error set.
  bool Read(TListEntry& entry);
  // The same as a record; entries that cannot be examined go to the failures instead.
  bool Next(TSearchRec& rec);
  // The error that ended Read or Next, 0 at a clean end.
  uint32_t LastError() const { return lastError_; }
  // Device and inode of the open folder itself. Win error code.
  [[nodiscard]] uint32_t GetIdentity(uint64_t& device, uint64_t& inode) const;
  // Looked up at the first call for an open folder: on tmpfs it reads the mount table.
  bool IsPseudoFileSystem();
  // Entries skipped because they could not be examined; the list is emptied.
  std::vector<TListFailure> TakeFailures();
  void Close();

 private:
  struct TDirCloser {
    void operator()(DIR* dir) const;
  };
  [[nodiscard]] uint32_t Adopt(int fd);

  std::unique_ptr<DIR, TDirCloser> dir_;
  uint32_t lastError_ = 0;
  bool skipFolders_ = false;
  bool pseudoKnown_ = false;
  bool pseudo_ = false;
  std::vector<TListFailure> failures_;
};

// True for kernel and virtual file systems that a walk must never enter.
bool IsPseudoFileSystem(const std::string& folder);
uint32_t AttributesFromStat(const struct stat& st, std::string_view name);
// Device and inode of what path names, links followed. Win error code.
[[nodiscard]] uint32_t GetPathIdentity(const std::string& path, uint64_t& device, uint64_t& inode);
// lstat of path; rec.Name is the last path component. Win error code.
[[nodiscard]] uint32_t GetFileInfo(const std::string& path, TSearchRec& rec);

}  // namespace tw
