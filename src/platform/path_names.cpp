#include "platform/path_names.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tw {
namespace {

void AppendSegments(std::string_view path, std::vector<std::string_view>& segments) {
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Above the root there is only the root.
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(part);
  }
}

}  // namespace

std::string NormalisePath(std::string_view path, std::string_view cwd) {
  if (path.empty()) return {};
  std::vector<std::string_view> segments;
  if (path.front() != '/') AppendSegments(cwd, segments);
  AppendSegments(path, segments);
  if (segments.empty()) return "/";
  std::string result;
  for (const std::string_view segment : segments) {
    result += '/';
    result += segment;
  }
  return result;
}

std::string NormaliseFolderPath(std::string_view path, std::string_view cwd) {
  std::string folder = NormalisePath(path, cwd);
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string WorkingFolder() {
  std::vector<char> buffer(4096);
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return std::string(buffer.data());
    // A working folder deeper than the buffer: try a larger one.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return "/";
    buffer.resize(buffer.size() * 2);
  }
}

std::string AbsolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') return NormalisePath(path, "/");
  return NormalisePath(path, WorkingFolder());
}

}  // namespace tw
