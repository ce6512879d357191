/*
 * Reads the list of files an install put under a prefix, removes them again and then prunes the
 * folders that were left empty. ReadInstalledFiles finds the prefix by climbing two folders up
 * from the data folder, and keeps each non-empty line as a path relative to that prefix.
 * RemoveInstalledFiles takes that record, skips any path that could reach outside the prefix, and
 * answers the paths it could not remove. InstalledByPackage looks a path up in dpkg's file lists
 * for the package.
 */
#include "shell/installed_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <sstream>

#include "platform/file_io.h"
#include "platform/file_ops.h"

namespace tw {

namespace {

// Refuses empty and absolute paths and any path with a "..", "." or empty segment, so "a//b" and
// "../x" are refused while "share/x" passes.
bool LeavesPrefix(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return true;
  std::stringstream stream(relative);
  std::string segment;
  while (std::getline(stream, segment, '/')) {
    if (segment == ".." || segment == "." || segment.empty()) return true;
  }
  return false;
}

// Lines must match whole and exactly; a list that cannot be read counts as not naming the path.
bool ListNames(const std::string& listPath, const std::string& path) {
  std::string text;
  if (ReadWholeFile(listPath, text) != 0) return false;
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (line == path) return true;
  }
  return false;
}

}  // namespace

bool ReadInstalledFiles(const std::string& dataFolder, TInstalledFiles& out) {
  std::string text;
  if (ReadWholeFile(dataFolder + "installed-files", text) != 0) return false;
  std::string prefix = dataFolder;
  // <prefix>/share/twinsift-pro/
  for (int up = 0; up < 2; ++up) {
    prefix.pop_back();
    const size_t slash = prefix.rfind('/');
    // A data folder with no slash to climb to yields no prefix, and the read fails.
    if (slash == std::string::npos) return false;
    prefix.resize(slash + 1);
  }
  out.Prefix = prefix;
  out.Files.clear();
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (!line.empty()) out.Files.push_back(line);
  }
  return true;
}

std::vector<std::string> RemoveInstalledFiles(const TInstalledFiles& files) {
  std::vector<std::string> left;
  std::set<std::string> folders;
  for (const std::string& relative : files.Files) {
    if (LeavesPrefix(relative)) continue;
    const std::string path = files.Prefix + relative;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) continue;  // gone already
    // A folder is never unlinked and stays in the answer, as does a file that unlink refuses.
    if (S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0) {
      left.push_back(path);
      continue;
    }
    // Records each ancestor folder of a removed file: "share/app/x.png" adds "share/app/" and
    // "share/", and the set keeps each folder once.
    for (size_t slash = relative.rfind('/'); slash != std::string::npos && slash > 0;
         slash = relative.rfind('/', slash - 1)) {
      folders.insert(relative.substr(0, slash + 1));
    }
  }
  // Deepest first, so that a parent is empty by the time it comes.
  std::vector<std::string> ordered(folders.begin(), folders.end());
  // Depth is the count of slashes; the order among folders of equal depth does not matter, since
  // none of them contains another.
  std::sort(ordered.begin(), ordered.end(), [](const std::string& a, const std::string& b) {
    return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
  });
  // A folder of the prefix that still holds something of somebody else's stays, as it should.
  for (const std::string& folder : ordered) static_cast<void>(RemoveEmptyFolder(files.Prefix + folder));
  return left;
}

bool InstalledByPackage(const std::string& path, const std::string& infoFolder) {
  // Checks the plain list name and two architecture-qualified ones.
  for (const char* list : {"twinsift-pro.list", "twinsift-pro:amd64.list", "twinsift-pro:arm64.list"}) {
    if (ListNames(infoFolder + list, path)) return true;
  }
  return false;
}

}  // namespace tw
