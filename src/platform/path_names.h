#pragma once
// Paths as the folder lists, the walk and the command line compare them: one text for one
// place, so that "/t/./real", "//t/real/" and "real" typed in /t all read "/t/real".
#include <string>
#include <string_view>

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

}  // namespace tw
