/*
 * Finds the folder holding the program's data files by starting from the running executable.
 * ExecutableFolder reads the /proc/self/exe link and keeps its folder part. DataFolderFor then
 * tries an installed share folder first and a data folder beside the executable second.
 */
#include "platform/data_folder.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace tw {

namespace {

bool IsFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string ExecutableFolder() {
  std::array<char, PATH_MAX> buffer{};
  // readlink writes no terminating null, so the string is built from the returned length. One byte
  // of the buffer is left spare.
  const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return {};
  std::string path(buffer.data(), static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  return path.substr(0, slash + 1);
}

std::string DataFolderFor(const std::string& exeFolder) {
  if (exeFolder.empty()) return {};
  std::string folder = exeFolder;
  // The slash is added when missing, so "/opt/x/bin" yields "/opt/x/bin/data/" as the build-tree
  // candidate.
  if (folder.back() != '/') folder.push_back('/');
  const std::string installed = folder + "../share/twinsift-pro/";
  if (IsFolder(installed)) return installed;
  const std::string buildTree = folder + "data/";
  if (IsFolder(buildTree)) return buildTree;
  return installed;
}

std::string DataFolder() { return DataFolderFor(ExecutableFolder()); }

}  // namespace tw
