/*
 * Validates list entry states, normalises folder paths to one trailing slash, and files each
 * active entry either as a scan entry or as an exclusion. Exclusion lookups compare strings
 * exactly.
 */
#include "engine/directories.h"

#include <algorithm>

#include "platform/path_names.h"

namespace tw {

bool IsValidDirState(int state) { return state >= dsSimple && state <= dsArchiveIgnore; }

std::string FolderWithSlash(std::string_view path) {
  while (path.size() > 1 && path.back() == '/' && path[path.size() - 2] == '/') path.remove_suffix(1);
  std::string folder(path);
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

bool TDirectories::Add(int state, std::string_view path) {
  if (path.empty() || !IsValidDirState(state)) return false;
  switch (static_cast<TDirState>(state)) {
    case dsSimple:
    case dsRecursive:
      scanEntries_.push_back({static_cast<TDirState>(state), NormaliseFolderPath(path, WorkingFolder())});
      return true;
    case dsArchive:
      // Archive entries name files, so they are made absolute rather than normalised as folders.
      scanEntries_.push_back({dsArchive, AbsolutePath(path)});
      return true;
    case dsExclude:
      // Inserted at the front, so the latest exclusion comes first.
      exclusions_.insert(exclusions_.begin(), TDir{dsExclude, NormaliseFolderPath(path, WorkingFolder())});
      return true;
    case dsIgnore:
    case dsArchiveIgnore:
      // Inactive entries count as accepted but are not stored.
      return true;
  }
  return false;
}

bool TDirectories::IsExcluded(std::string_view folder) const {
  return std::any_of(exclusions_.begin(), exclusions_.end(),
                     [folder](const TDir& dir) { return dir.Path == folder; });
}

}  // namespace tw
