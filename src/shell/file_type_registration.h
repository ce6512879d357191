#pragma once
// Making result lists, catalogues and folders open in the window, the freedesktop way: a
// shared-mime-info package per file type, a desktop entry per command line, and the
// desktop's caches refreshed. Everything goes below one data folder (the user's
// $XDG_DATA_HOME, or <prefix>/share for a system-wide install run by root), and only files
// that carry our mark are ever removed again.
#include <cstdint>
#include <string>
#include <vector>

namespace tw {

// Bits of the registration flags.
inline constexpr uint32_t kRegOn = 0x01;
inline constexpr uint32_t kRegResultList = 0x02;
inline constexpr uint32_t kRegCatFile = 0x04;
inline constexpr uint32_t kRegDirectory = 0x08;

inline constexpr const char* kResultListMimeType = "application/x-twinsift-resultlist";
inline constexpr const char* kCatFileMimeType = "application/x-twinsift-catalog";

struct TShellContext {
  std::string DataHome;               // where registrations are written, without final "/"
  std::vector<std::string> DataDirs;  // further data folders to consult, most important first
  std::string ProgramPath;            // the window program's absolute path
  bool RunTools = true;               // refresh the MIME and desktop databases afterwards
};

// $XDG_DATA_HOME (default ~/.local/share) and $XDG_DATA_DIRS (default /usr/local/share:/usr/share);
// root registers in the share folder of the prefix the program is installed in.
TShellContext DefaultShellContext(const std::string& programPath);

// One file type or the folder command as the desktop sees it.
struct TShellType {
  uint32_t Flag;
  const char* Extension;  // "" for folders
  const char* MimeType;   // ours, or "inode/directory"
  const char* DesktopId;  // file name of its desktop entry
  const char* Magic;      // first bytes of such files; "" for folders
  const char* Arguments;  // the program's switches; %f stands for the file or folder
  int Description;        // catalogue string of the type's description
};
const std::vector<TShellType>& ShellTypes();

// Text of the Exec line: the program path quoted as desktop entries want it, then arguments.
std::string ExecLine(const std::string& programPath, const std::string& arguments);
// The desktop entry written for a type; handled is the MIME type it offers to open.
std::string DesktopEntryText(const TShellType& type, const std::string& programPath, const std::string& handled);
// The shared-mime-info package that defines one of our types.
std::string MimePackageText(const TShellType& type);

// A file manager's own way to offer a command on folders.
struct TFolderAction {
  std::string Path;
  std::string Text;
  unsigned Mode;
};

class TFileTypeRegistration {
 public:
  explicit TFileTypeRegistration(TShellContext context) : context_(std::move(context)) {}

  // The MIME type that the databases give files with this extension ("" when none); our own
  // package counts even when the database has not been rebuilt.
  std::string MimeTypeOfExtension(const std::string& extension) const;

  // Our type is ours already: nothing. Another program's type: our command is offered for
  // it beside that program's own. No type: ours is defined and opens with our command.
  // Each answers success; a failure names nothing to the user (the registration is a
  // convenience) but leaves what was there.
  [[nodiscard]] bool RegisterType(const TShellType& type);
  [[nodiscard]] bool UnregisterType(const TShellType& type);

  // Steps by flags, each only when flags > 1.
  [[nodiscard]] bool Register(uint32_t flags);
  [[nodiscard]] bool Unregister(uint32_t flags);
  // Applies the change from the flags found at start to the desired ones.
  void Apply(uint32_t atStart, uint32_t desired);

  std::string DesktopEntryPath(const TShellType& type) const;
  // The folder command, for Dolphin, Nemo and Nautilus.
  std::vector<TFolderAction> FolderActions(const TShellType& type) const;
  std::string MimePackagePath(const TShellType& type) const;

 private:
  [[nodiscard]] bool WriteOurFile(const std::string& path, const std::string& text);
  [[nodiscard]] bool RemoveOurFile(const std::string& path);
  void RefreshDatabases() const;

  TShellContext context_;
};

// What the window model needs: apply when the settings are saved, undo when deleted.
void ApplyFileTypes(const std::string& programPath, uint32_t atStart, uint32_t desired);
void UndoFileTypes(const std::string& programPath, uint32_t atStart);

}  // namespace tw
