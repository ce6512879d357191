#pragma once
// The files `cmake --install` put under a prefix, as listed in the data folder's
// "installed-files", and their removal: only what the list names is ever taken away.
#include <string>
#include <vector>

namespace tw {

struct TInstalledFiles {
  std::string Prefix;               // ends in "/"
  std::vector<std::string> Files;   // relative to Prefix
};

// dataFolder is <prefix>/share/twinsift-pro/; false when it holds no list.
[[nodiscard]] bool ReadInstalledFiles(const std::string& dataFolder, TInstalledFiles& out);

// Removes each listed file or link (never a folder, never a path that leaves the prefix), then
// the folders that this left empty, up to the prefix. Answers the paths that stay.
std::vector<std::string> RemoveInstalledFiles(const TInstalledFiles& files);

// Whether our Debian package installed path (its file list in dpkg's infoFolder).
bool InstalledByPackage(const std::string& path, const std::string& infoFolder = "/var/lib/dpkg/info/");

}  // namespace tw
