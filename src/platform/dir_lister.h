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

namespace tw {

enum : uint32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faDirectory = 0x10,
  faArchive = 0x20,
  faNormal = 0x80,
};

struct TSearchRec {
  std::string Name;
  uint64_t Size = 0;  // 0 for anything but a regular file
  uint64_t Time = 0;  // UTC FILETIME of the last modification
  uint32_t Attr = 0;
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

  // Win error code, 0 = ok. Closes a listing that was open before.
  uint32_t Open(const std::string& folder);
  // Skips ".", "..", symbolic links and entries that vanish while listed.
  bool Next(TSearchRec& rec);
  // The error that ended Next, 0 at a clean end.
  uint32_t LastError() const { return lastError_; }
  bool IsPseudoFileSystem() const { return pseudo_; }
  // Entries skipped because they could not be examined; the list is emptied.
  std::vector<TListFailure> TakeFailures();
  void Close();

 private:
  struct TDirCloser {
    void operator()(DIR* dir) const;
  };
  std::unique_ptr<DIR, TDirCloser> dir_;
  uint32_t lastError_ = 0;
  bool pseudo_ = false;
  std::vector<TListFailure> failures_;
};

// True for kernel and virtual file systems that a walk must never enter.
bool IsPseudoFileSystem(const std::string& folder);
uint32_t AttributesFromStat(const struct stat& st, std::string_view name);
// lstat of path; rec.Name is the last path component. Win error code.
uint32_t GetFileInfo(const std::string& path, TSearchRec& rec);

}  // namespace tw
