/*
 * Maps the settings' registration flags to and from the file-type dialog and its check box, and
 * builds settings hooks that register or unregister the types for one program path. kRegOn
 * switches registration as a whole while the other bits keep the chosen types.
 */
#include "ui/reg_filetypes.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include "shell/file_type_registration.h"
#include "ui/form1.h"

namespace tw {

namespace {

std::string RunningProgramPath() {
  std::string path(PATH_MAX, '\0');
  // readlink writes no terminating zero, so the string is cut to the byte count it returns. A
  // failure gives an empty path.
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

}  // namespace

TRegFiletypesChoice RegFiletypesChoice(const TForm1& form) {
  const uint32_t flags = form.WindowSettings.RegFiletypes;
  if ((flags & kRegOn) == 0) return {};
  return {(flags & kRegResultList) != 0, (flags & kRegCatFile) != 0, (flags & kRegDirectory) != 0};
}

void ApplyRegFiletypesChoice(TForm1& form, const TRegFiletypesChoice& choice) {
  uint32_t flags = (choice.ResultList ? kRegResultList : 0) | (choice.CatFile ? kRegCatFile : 0) |
                   (choice.Directory ? kRegDirectory : 0);
  // Registration is on exactly when some type is chosen; unchecking all three types clears the
  // flags to 0.
  if (flags != 0) flags |= kRegOn;
  form.WindowSettings.RegFiletypes = flags;
  form.Common.SetChecked(TCommonBox::CBRegFiletypes, (flags & kRegOn) != 0);
}

void CBRegFiletypesClick(TForm1& form) {
  uint32_t& flags = form.WindowSettings.RegFiletypes;
  // Only the on bit follows the box, so the type bits survive until the box is checked again.
  flags = form.Common.Checked(TCommonBox::CBRegFiletypes) ? (flags | kRegOn) : (flags & ~kRegOn);
  form.Notifier().Changed(fcCommon);
}

std::string WindowProgramPath(const std::string& runningProgram) {
  const size_t slash = runningProgram.rfind('/');
  if (slash == std::string::npos) return runningProgram;
  // For example, /usr/bin/tool becomes /usr/bin/twinsift-pro when that is a regular file;
  // otherwise the running path is kept.
  const std::string window = runningProgram.substr(0, slash + 1) + "twinsift-pro";
  struct stat st {};
  return ::stat(window.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? window : runningProgram;
}

TSettingsContext DesktopSettingsContext(TSettingsContext context) {
  // The path is fixed once here and captured by value in both hooks.
  const std::string program =
      WindowProgramPath(context.ProgramPath.empty() ? RunningProgramPath() : context.ProgramPath);
  context.ApplyFiletypes = [program](uint32_t atStart, uint32_t desired) {
    ApplyFileTypes(program, atStart, desired);
  };
  context.UndoFiletypes = [program](uint32_t atStart) { UndoFileTypes(program, atStart); };
  return context;
}

}  // namespace tw
