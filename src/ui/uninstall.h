#pragma once
// Taking the program off this computer, as far as it put itself there: its settings in both
// hives, its file-type registrations and, for an installation made with `cmake --install`,
// the files that installation listed. A package's files are left to the package manager.
#include <string>
#include <vector>

#include "platform/registry.h"
#include "shell/file_type_registration.h"

namespace tw {

class TForm1;

struct TUninstallContext {
  THiveFiles Hives = DefaultHiveFiles();
  TShellContext Shell;
  std::string ProgramPath;  // the running program
  std::string DataFolder;   // <prefix>/share/twinsift-pro/ or the build tree's data folder
  std::string PackageInfoFolder = "/var/lib/dpkg/info/";
};

// For the running program: its own path, data folder and the user's data home.
TUninstallContext DefaultUninstallContext();

enum class TUninstallResult {
  Declined,        // the user said no
  Done,            // everything of ours is gone (or there were no program files to remove)
  LeftToPackage,   // settings and registrations gone; the package manager removes the rest
  FilesLeft,       // some listed files could not be removed
};

// Asks askReallyUninstall first (No when nobody can answer).
TUninstallResult Uninstall(TForm1& form, const TUninstallContext& context);

}  // namespace tw
