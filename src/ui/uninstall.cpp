#include "ui/uninstall.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "messages/message_catalogue.h"
#include "messages/messages.h"
#include "platform/data_folder.h"
#include "platform/file_ops.h"
#include "platform/win_error.h"
#include "shell/installed_files.h"
#include "ui/form1.h"
#include "ui/reg_filetypes.h"
#include "ui/settings.h"

namespace tw {

namespace {

constexpr int kYes = 6;
constexpr int kNo = 7;
constexpr const char* kPackageCommand = "sudo apt remove twinsift-pro";

std::string RunningProgram() {
  std::string path(PATH_MAX, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A hive file and, when that leaves it empty, its folder; a hive we may not change (the
// machine's, for an ordinary user) stays.
void RemoveHive(const std::string& path) {
  if (path.empty()) return;
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return;
  static_cast<void>(RemoveEmptyFolder(FolderOf(path)));  // a folder holding other files stays
}

void RemoveSettings(TForm1& form, const THiveFiles& hives) {
  RemoveHive(hives.CurrentUser);
  RemoveHive(hives.LocalMachine);
  // Closing the window must not write them again.
  if (form.Settings() != nullptr) form.Settings()->UncheckSaveReg();
  form.Common.SetChecked(TCommonBox::CheckBoxSaveReg, false);
  form.Common.SetSettingsExist(false);
}

}  // namespace

TUninstallContext DefaultUninstallContext() {
  TUninstallContext context;
  context.ProgramPath = RunningProgram();
  context.DataFolder = DataFolder();
  context.Shell = DefaultShellContext(WindowProgramPath(context.ProgramPath));
  return context;
}

TUninstallResult Uninstall(TForm1& form, const TUninstallContext& context) {
  if (AskMsg(askReallyUninstall, kNo) != kYes) return TUninstallResult::Declined;
  // A registration that cannot be taken away is left as it was, as when saving the settings.
  static_cast<void>(TFileTypeRegistration(context.Shell).Unregister(kRegOn | kRegResultList | kRegCatFile | kRegDirectory));
  RemoveSettings(form, context.Hives);

  if (InstalledByPackage(context.ProgramPath, context.PackageInfoFolder)) {
    ShowMsgFmt(msgUninstallWithPackageManager, {std::string(kPackageCommand)});
    return TUninstallResult::LeftToPackage;
  }
  TInstalledFiles installed;
  // Run from the build tree: there is nothing installed to remove.
  if (!ReadInstalledFiles(context.DataFolder, installed)) return TUninstallResult::Done;
  const std::vector<std::string> left = RemoveInstalledFiles(installed);
  if (left.empty()) return TUninstallResult::Done;
  if (AskMsg(askRemoveProgramManually, kNo) != kYes) return TUninstallResult::FilesLeft;
  const std::string folder = FolderOf(left.front());
  if (const uint32_t error = OpenWithDefaultApp(folder, installed.Prefix); error != ERROR_SUCCESS) {
    form.Reporter().Show(TNotice(msgCouldNotOpen, {folder, SysErrorMessage(error)}));
  }
  return TUninstallResult::FilesLeft;
}

}  // namespace tw
