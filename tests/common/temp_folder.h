#pragma once
// A private folder below the system's temporary folder, removed with everything in it,
// read-only leftovers of a test included.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "common/file_contents.h"

namespace tw::testing {

class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix = "tw") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TTempFolder() {
    if (path_.empty()) return;
    std::error_code ec;
    // Folders a test made read-only or unreadable must not keep their contents from going.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      if (it->is_directory(ignored) && !it->is_symlink(ignored)) chmod(it->path().c_str(), 0755);
    }
    chmod(path_.c_str(), 0755);
    std::filesystem::remove_all(path_, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // False when the folder could not be made; every path then points nowhere useful.
  bool Ok() const { return !path_.empty(); }
  // The folder, without a final "/".
  const std::string& Path() const { return path_; }
  // The folder as the program writes folder names, ending in "/".
  std::string Folder() const { return path_ + "/"; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  std::string operator/(const std::string& name) const { return File(name); }

  // Writes a file below the folder (folders on the way are made) and returns its path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string path = File(name);
    WriteAll(path, bytes);
    return path;
  }

 private:
  std::string path_;
};

}  // namespace tw::testing
