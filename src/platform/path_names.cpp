/*
 * Normalises paths lexically by splitting them on '/' into a stack of segments, with cwd's
 * segments underneath for relative input. ResolveNamedPart picks the longest named folder holding
 * a path, resolves that folder with realpath and splices the rest of the path back on unchanged.
 */
#include "platform/path_names.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

namespace tw {
namespace {

void AppendSegments(std::string_view path, std::vector<std::string_view>& segments) {
  size_t pos = 0;
  // "<=" lets the part after the last '/' be read; "a/" gives "a" and then an empty part, and npos
  // makes pos pass size so the loop ends.
  while (pos <= path.size()) {
    size_t end = path.find('/', pos);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(pos, end - pos);
    pos = end + 1;
    // Empty parts come from leading, doubled or trailing slashes.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // Above the root there is only the root.
      if (!segments.empty()) segments.pop_back();
      continue;
    }
    segments.push_back(part);
  }
}

std::string_view WithoutTrailingSlash(std::string_view folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  return folder;
}

// Whether path is folder or lies below it, compared segment by segment.
bool Holds(std::string_view folder, std::string_view path) {
  // The root needs its own test because the boundary check below would demand "//".
  if (folder == "/") return path.starts_with('/');
  return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

std::string NormalisePath(std::string_view path, std::string_view cwd) {
  if (path.empty()) return {};
  std::vector<std::string_view> segments;
  // cwd's segments come first so ".." can pop them: "../x" in "/t/real" gives "/t/x".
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

std::string ResolveNamedPart(const std::string& path, const std::vector<std::string>& namedFolders) {
  std::string_view named;
  for (const std::string& entry : namedFolders) {
    const std::string_view folder = WithoutTrailingSlash(entry);
    if (folder.empty() || folder.front() != '/' || !Holds(folder, path)) continue;
    // The longest holding folder wins, and Holds requires a '/' boundary, so "/t/re" never holds
    // "/t/real".
    if (folder.size() > named.size()) named = folder;
  }
  if (named.empty() || named == "/") return path;
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(std::string(named).c_str(), nullptr), &std::free);
  if (real == nullptr) return path;
  // Because of that boundary, below is empty or begins with '/'.
  const std::string_view below = std::string_view(path).substr(named.size());
  const std::string_view top = real.get();
  // When named resolves to the root, plain joining would double the slash: "/t" linking to "/"
  // turns "/t/x" into "/x".
  if (top == "/") return below.empty() ? std::string("/") : std::string(below);
  return std::string(top) + std::string(below);
}

}  // namespace tw
