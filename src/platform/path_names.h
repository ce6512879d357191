#pragma once
// Paths as the folder lists, the walk and the command line compare them: one text for one
// place, so that "/t/./real", "//t/real/" and "real" typed in /t all read "/t/real".
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// Absolute (a relative path is taken from cwd), without "." or ".." segments and without
// doubled or trailing separators; the root stays "/". Purely lexical: a symbolic link in the
// path is kept as typed, and ".." takes away the segment written before it. An empty path
// stays empty. cwd must itself be absolute.
std::string NormalisePath(std::string_view path, std::string_view cwd);
// The same, ending in "/" as folders do.
std::string NormaliseFolderPath(std::string_view path, std::string_view cwd);
// The process's working folder; "/" when it cannot be found out (it was removed, say).
std::string WorkingFolder();
// NormalisePath against the working folder.
std::string AbsolutePath(std::string_view path);

// The path with the part the person named, the longest of namedFolders that holds it,
// replaced by the place it leads to now: symbolic links typed in that part (the named folder
// itself, or a folder above it) are followed, links below it are left for the caller, who
// never follows them. A path that no named folder holds, or whose named folder cannot be
// resolved (gone, a dangling link), comes back unchanged, so that what acts on it meets the
// missing folder itself. Named folders are absolute and normalised; a trailing "/" is allowed.
std::string ResolveNamedPart(const std::string& path, const std::vector<std::string>& namedFolders);

}  // namespace tw
