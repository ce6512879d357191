#pragma once
// Where the files installed with the program (language files, help pages) are found.
#include <string>

namespace tw {

// The folder of the running executable, ending in "/"; empty when /proc/self/exe cannot be read.
std::string ExecutableFolder();

// The data folder for an executable in exeFolder: the installed <prefix>/share/twinsift-pro/
// beside <prefix>/bin/, else the copy of data/ that the build puts beside the programs it
// builds. When neither exists, the installed location (so messages can name it). Ends in "/".
std::string DataFolderFor(const std::string& exeFolder);

// DataFolderFor(ExecutableFolder()).
std::string DataFolder();

}  // namespace tw
