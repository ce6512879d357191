#pragma once
// A folder list of a scan (the fresh list or the library list) as the enumeration walks it.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Also the image indexes of the folder list views.
enum TDirState : uint8_t {
  dsSimple = 0,         // this folder only
  dsRecursive = 1,      // this folder and all below it
  dsExclude = 2,        // never entered while walking this list
  dsIgnore = 3,         // inactive folder entry
  dsArchive = 4,        // catalogue or ZIP archive to read
  dsArchiveIgnore = 5,  // inactive catalogue or archive entry
};

bool IsValidDirState(int state);

struct TDir {
  TDirState State = dsSimple;
  std::string Path;
  bool operator==(const TDir&) const = default;
};

// A folder path as the walk compares it: ending in exactly one "/" (the root stays "/").
std::string FolderWithSlash(std::string_view path);

class TDirectories {
 public:
  // Sorts an entry into the scan entries (simple, recursive, archive) or the exclusions;
  // inactive entries are left out. Paths are made absolute and normalised, so that the
  // exclusions compare as the walk builds its paths. False, adding nothing, for an empty path or an unknown state.
  bool Add(int state, std::string_view path);

  // In list order.
  const std::vector<TDir>& ScanEntries() const { return scanEntries_; }
  // Latest first.
  const std::vector<TDir>& Exclusions() const { return exclusions_; }

  // Whether a folder (ending in "/") is one of the exclusions; names on Linux are
  // case-sensitive, so the comparison is exact.
  bool IsExcluded(std::string_view folder) const;

  // Progress range share of this list: the number of scan entries.
  int32_t EntryCount() const { return static_cast<int32_t>(scanEntries_.size()); }

  // File records this list produced; counted by the enumeration thread alone.
  int32_t FilesFound() const { return filesFound_; }
  void CountFileFound() { ++filesFound_; }

 private:
  std::vector<TDir> scanEntries_;
  std::vector<TDir> exclusions_;
  int32_t filesFound_ = 0;
};

}  // namespace tw
