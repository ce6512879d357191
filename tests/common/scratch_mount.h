#pragma once
// A tmpfs (or another memory file system, such as ramfs) of the test's own, unmounted on
// every way out of the test. Mounting needs root; without it Ok() is false and Why() says
// so, for GTEST_SKIP.
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace tw::testing {

class TScratchMount {
 public:
  explicit TScratchMount(const std::string& options = "size=256k", const std::string& type = "tmpfs") : type_(type) {
    if (geteuid() != 0) {
      why_ = "mounting a scratch tmpfs needs root";
      return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "twmntXXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
      why_ = std::string("no mount point: ") + std::strerror(errno);
      return;
    }
    path_ = pattern;
    if (mount(type_.c_str(), path_.c_str(), type_.c_str(), 0, options.c_str()) != 0) {
      why_ = "cannot mount a " + type_ + " here: " + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~TScratchMount() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    if (!path_.empty()) rmdir(path_.c_str());
  }
  TScratchMount(const TScratchMount&) = delete;
  TScratchMount& operator=(const TScratchMount&) = delete;

  bool Ok() const { return mounted_; }
  const std::string& Why() const { return why_; }
  // The mount point as a folder name, ending in "/".
  std::string Path() const { return path_ + "/"; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  bool MakeReadOnly() { return mount(type_.c_str(), path_.c_str(), type_.c_str(), MS_REMOUNT | MS_RDONLY, nullptr) == 0; }

 private:
  std::string type_;
  std::string path_;
  std::string why_;
  bool mounted_ = false;
};

}  // namespace tw::testing
