/*
 * Registers and unregisters the program with the freedesktop desktop. For a file type it writes a
 * shared-MIME package and a desktop entry; for folders it writes three file-manager action files.
 * Afterwards the MIME and desktop database tools are rerun. Every file written carries a mark, and
 * only files holding one are ever overwritten or deleted. Apply compares the flags at start with
 * the desired ones and registers or unregisters the difference.
 */
#include "shell/file_type_registration.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "messages/message_catalogue.h"
#include "platform/file_io.h"
#include "platform/file_ops.h"

extern char** environ;

namespace tw {

namespace {

// Every file we write carries this key, so that unregistering never takes away a file of
// the same name that someone else put there.
constexpr const char* kDesktopMark = "X-Twinsift-Registration=";
// Written as an XML comment right after the declaration of each MIME package, and searched for
// like the desktop mark.
constexpr const char* kMimeMark = "<!-- twinsift-pro registration -->";

// Only an absolute value counts: an unset, empty or relative variable yields fallback.
std::string EnvOr(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && value[0] == '/' ? std::string(value) : fallback;
}

// Keeps only absolute entries, so "/a::b:/c" gives "/a" and "/c".
std::vector<std::string> SplitColons(const std::string& text) {
  std::vector<std::string> parts;
  std::stringstream stream(text);
  std::string part;
  while (std::getline(stream, part, ':')) {
    if (!part.empty() && part.front() == '/') parts.push_back(part);
  }
  return parts;
}

std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Escapes the four characters that matter in element text and double-quoted attributes.
std::string XmlEscaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A value of a desktop entry's string key: line breaks and backslashes escaped.
std::string DesktopValue(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') continue;
    else out += c;
  }
  return out;
}

// Characters that let an Exec argument stand unquoted; anything else, spaces included, forces
// quoting.
bool IsPlainArgumentChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '_' || c == '-' || c == '+' || c == ',';
}

// Quoting of one Exec argument, then the escaping every string value gets.
std::string ExecArgument(const std::string& argument) {
  // An empty argument is never plain, so it becomes a pair of double quotes rather than vanishing.
  bool plain = !argument.empty();
  for (char c : argument) plain = plain && IsPlainArgumentChar(c);
  std::string quoted;
  if (plain) {
    quoted = argument;
  } else {
    quoted = "\"";
    for (char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += '"';
  }
  // Second layer: the escaping every string value gets, plus %% so a literal percent is not read
  // as a field code. Example: a$b becomes "a\$b", then "a\\$b".
  std::string out;
  for (char c : quoted) {
    if (c == '%') out += "%%";
    else if (c == '\\') out += "\\\\";
    else out += c;
  }
  return out;
}

bool IsOurs(const std::string& mimeType) {
  return mimeType == kResultListMimeType || mimeType == kCatFileMimeType;
}

// "weight:type:pattern[:flags]" lines; the first data folder that names the pattern decides.
std::string TypeFromGlobs(const std::string& globsPath, const std::string& pattern) {
  std::string text;
  if (ReadWholeFile(globsPath, text) != 0) return {};
  std::stringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    if (line.empty() || line.front() == '#') continue;
    const size_t first = line.find(':');
    const size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    // Lines with fewer than two colons are skipped.
    if (second == std::string::npos) continue;
    std::string glob = line.substr(second + 1);
    const size_t flags = glob.find(':');
    // Any "cs" after the third colon makes the glob case sensitive; otherwise both sides are
    // compared lowercased.
    const bool caseSensitive = flags != std::string::npos && glob.find("cs", flags) != std::string::npos;
    if (flags != std::string::npos) glob.resize(flags);
    // Example: "50:text/x-foo:*.foo:cs" compares "*.foo" exactly with pattern and returns
    // "text/x-foo".
    if (caseSensitive ? glob == pattern : Lower(glob) == Lower(pattern)) {
      return line.substr(first + 1, second - first - 1);
    }
  }
  return {};
}

bool Contains(const std::string& path, const std::string& mark) {
  std::string text;
  return ReadWholeFile(path, text) == 0 && text.find(mark) != std::string::npos;
}

bool FileExists(const std::string& path) {
  struct stat st {};
  // lstat, so a symbolic link counts as existing even when its target is missing.
  return ::lstat(path.c_str(), &st) == 0;
}

// Runs a tool with its output and errors discarded and waits for it; its exit status is ignored.
void RunQuietly(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int failed = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) return;  // the tool is not installed: the desktop rereads the folders itself
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

// Keeps the trailing slash: "/a/b/c" gives "/a/b/"; a path without a slash gives an empty string.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

// For any other user the data home is XDG_DATA_HOME or HOME/.local/share; the program path only
// matters when running as root.
TShellContext DefaultShellContext(const std::string& programPath) {
  TShellContext context;
  context.ProgramPath = programPath;
  const std::string home = EnvOr("HOME", "/");
  context.DataHome = EnvOr("XDG_DATA_HOME", home + "/.local/share");
  if (::geteuid() == 0) {
    // <prefix>/bin/twinsift-pro registers in <prefix>/share for everybody; /usr belongs to
    // the package manager, so a program there registers in the administrator's /usr/local.
    const std::string bin = FolderOf(programPath);
    // Example: /opt/x/bin/prog gives /opt/x/share and /usr/bin/prog gives /usr/local/share;
    // /bin/prog, whose prefix would be empty, keeps the per-user folder.
    if (bin.size() > 5 && bin.ends_with("/bin/")) {
      const std::string prefix = bin.substr(0, bin.size() - 5);
      context.DataHome = (prefix == "/usr" ? std::string("/usr/local") : prefix) + "/share";
    }
  }
  const char* dirs = std::getenv("XDG_DATA_DIRS");
  // An unset or empty XDG_DATA_DIRS falls back to the two usual system folders.
  context.DataDirs = SplitColons(dirs != nullptr && dirs[0] != '\0' ? dirs : "/usr/local/share:/usr/share");
  return context;
}

// Built once on the first call. The entry with an empty extension stands for folders and is served
// by FolderActions instead of MIME files; %f in the arguments is the field code for one file.
const std::vector<TShellType>& ShellTypes() {
  static const std::vector<TShellType> types{
      {kRegResultList, ".twr", kResultListMimeType, "twinsift-pro-resultlist.desktop", "TwReLi", "-importresults %f",
       strResultListDescr},
      {kRegCatFile, ".twc", kCatFileMimeType, "twinsift-pro-catalog.desktop", "TwCatF",
       "-nosavereg -clearfolders -clearmasks -setcompare -addfolder %f -run -showlog", strCatFileDescr},
      {kRegDirectory, "", "inode/directory", "twinsift-pro-folder.desktop", "",
       "-nosavereg -clearfolders -addfolder %f -run -showlog", strDirectoryScan},
  };
  return types;
}

// Only the program path is escaped; the arguments go in as written, so their field codes stay
// live.
std::string ExecLine(const std::string& programPath, const std::string& arguments) {
  return ExecArgument(programPath) + " " + arguments;
}

// handled is the MIME type the entry declares: ours, or another program's when that one already
// owns the extension.
std::string DesktopEntryText(const TShellType& type, const std::string& programPath, const std::string& handled) {
  std::string text = "[Desktop Entry]\nType=Application\nVersion=1.4\nName=Twinsift Pro\n";
  text += "Comment=" + DesktopValue(Str(type.Description)) + "\n";
  text += "Icon=twinsift-pro\n";
  text += "Exec=" + ExecLine(programPath, type.Arguments) + "\n";
  text += "MimeType=" + handled + ";\n";
  text += "NoDisplay=true\nTerminal=false\nStartupWMClass=twinsift-pro\n";
  // The mark line with the desktop id lets WriteOurFile and RemoveOurFile recognise this entry.
  text += std::string(kDesktopMark) + type.DesktopId + "\n";
  return text;
}

// The package begins with the mark and identifies the type both by its magic string at offset 0
// and by its extension glob.
std::string MimePackageText(const TShellType& type) {
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += kMimeMark;
  text += "\n<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  text += "  <mime-type type=\"" + std::string(type.MimeType) + "\">\n";
  text += "    <comment>" + XmlEscaped(Str(type.Description)) + "</comment>\n";
  text += "    <magic priority=\"60\">\n      <match type=\"string\" value=\"" + std::string(type.Magic) +
          "\" offset=\"0\"/>\n    </magic>\n";
  text += "    <glob pattern=\"*" + std::string(type.Extension) + "\"/>\n";
  text += "  </mime-type>\n</mime-info>\n";
  return text;
}

std::string TFileTypeRegistration::DesktopEntryPath(const TShellType& type) const {
  return context_.DataHome + "/applications/" + type.DesktopId;
}

std::string TFileTypeRegistration::MimePackagePath(const TShellType& type) const {
  std::string name = type.DesktopId;
  // Swaps the trailing ".desktop" for ".xml", so a.desktop becomes mime/packages/a.xml.
  name.replace(name.size() - 8, 8, ".xml");  // ".desktop"
  return context_.DataHome + "/mime/packages/" + name;
}

std::string TFileTypeRegistration::MimeTypeOfExtension(const std::string& extension) const {
  // Needs a dot and at least one more character; anything else yields empty.
  if (extension.size() < 2 || extension.front() != '.') return {};
  for (const TShellType& type : ShellTypes()) {
    // Our own package, recognised by its mark, answers first, without waiting for the tools to
    // rebuild globs2.
    if (extension == type.Extension && Contains(MimePackagePath(type), kMimeMark)) return type.MimeType;
  }
  // Then the globs2 files are searched, the data home first and then each data folder in order;
  // the first that names the pattern wins.
  std::vector<std::string> folders{context_.DataHome};
  folders.insert(folders.end(), context_.DataDirs.begin(), context_.DataDirs.end());
  for (const std::string& folder : folders) {
    std::string type = TypeFromGlobs(folder + "/mime/globs2", "*" + extension);
    if (!type.empty()) return type;
  }
  return {};
}

bool TFileTypeRegistration::WriteOurFile(const std::string& path, const std::string& text) {
  // Another program's file of that name is left alone.
  if (FileExists(path) && !Contains(path, kDesktopMark) && !Contains(path, kMimeMark)) return false;
  // Parent folders are created first; a nonzero status from either step is a failure.
  if (CreateFolders(FolderOf(path)) != 0) return false;
  return WriteFileAtomically(path, text) == 0;
}

bool TFileTypeRegistration::RemoveOurFile(const std::string& path) {
  // A file that is already gone counts as removed, as does one that vanishes before the unlink.
  if (!FileExists(path)) return true;
  // A file without either mark belongs to someone else and is left alone, reported as a failure.
  if (!Contains(path, kDesktopMark) && !Contains(path, kMimeMark)) return false;
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

// One file per file manager, each carrying the mark: a service menu and a shell script with mode
// 0755, and an action file with 0644.
std::vector<TFolderAction> TFileTypeRegistration::FolderActions(const TShellType& type) const {
  const std::string& program = context_.ProgramPath;
  const std::string caption = "Twinsift Pro";
  std::string arguments = type.Arguments;
  const std::string mark = std::string(kDesktopMark) + type.DesktopId;
  std::vector<TFolderAction> actions;
  // Dolphin (KDE): a service menu for folders.
  actions.push_back({context_.DataHome + "/kio/servicemenus/" + type.DesktopId,
                     "[Desktop Entry]\nType=Service\nMimeType=inode/directory;\nActions=scan;\n"
                     "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n" + mark + "\n\n[Desktop Action scan]\nName=" + caption +
                         "\nIcon=twinsift-pro\nExec=" + ExecLine(program, arguments) + "\n",
                     0755});
  // Nemo (Cinnamon): an action on one selected folder.
  std::string nemoArguments = arguments;
  nemoArguments.replace(nemoArguments.find("%f"), 2, "%F");
  actions.push_back({context_.DataHome + "/nemo/actions/twinsift-pro-folder.nemo_action",
                     "# " + mark + "\n[Nemo Action]\nName=" + caption + "\nComment=" + DesktopValue(Str(type.Description)) +
                         "\nIcon-Name=twinsift-pro\nExec=" + ExecLine(program, nemoArguments) +
                         "\nSelection=s\nExtensions=dir;\nQuote=double\n",
                     0644});
  // Nautilus (GNOME): a script in its Scripts menu; it is given the selected paths.
  std::string quoted = "'";
  // Single-quotes the program path for the shell, writing each quote as '\'', so /o'k becomes
  // '/o'\''k'.
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  std::string scriptArguments = arguments;
  // %f becomes the script's first argument in quotes; the script exits quietly unless that
  // argument is a folder.
  scriptArguments.replace(scriptArguments.find("%f"), 2, "\"$1\"");
  actions.push_back({context_.DataHome + "/nautilus/scripts/" + caption,
                     "#!/bin/sh\n# " + mark + "\n[ -d \"$1\" ] || exit 0\nexec " + quoted + " " + scriptArguments + "\n",
                     0755});
  return actions;
}

bool TFileTypeRegistration::RegisterType(const TShellType& type) {
  if (type.Extension[0] == '\0') {
    // Never an application for folders: the desktop could make it the default way to open one.
    bool ok = true;
    for (const TFolderAction& action : FolderActions(type)) {
      // ok comes last, so every action is still written after one fails; a file is chmodded only
      // once it has been written.
      ok = WriteOurFile(action.Path, action.Text) && ::chmod(action.Path.c_str(), action.Mode) == 0 && ok;
    }
    return ok;
  }
  const std::string current = MimeTypeOfExtension(type.Extension);
  if (current == type.MimeType) return true;
  // Another program's type owns the extension: only a desktop entry naming that type is written,
  // with no MIME package.
  if (!current.empty() && !IsOurs(current)) {
    // Offered beside the other program, which stays the default.
    return WriteOurFile(DesktopEntryPath(type), DesktopEntryText(type, context_.ProgramPath, current));
  }
  // The desktop entry is written only after the package succeeds.
  if (!WriteOurFile(MimePackagePath(type), MimePackageText(type))) return false;
  return WriteOurFile(DesktopEntryPath(type), DesktopEntryText(type, context_.ProgramPath, type.MimeType));
}

bool TFileTypeRegistration::UnregisterType(const TShellType& type) {
  if (type.Extension[0] == '\0') {
    bool ok = true;
    for (const TFolderAction& action : FolderActions(type)) ok = RemoveOurFile(action.Path) && ok;
    return ok;
  }
  // Both removals are attempted; the result is false if either fails.
  const bool entryRemoved = RemoveOurFile(DesktopEntryPath(type));
  return RemoveOurFile(MimePackagePath(type)) && entryRemoved;
}

bool TFileTypeRegistration::Register(uint32_t flags) {
  // A value of 0 or 1 returns success at once, writing nothing and running no tools.
  if (flags <= 1) return true;
  bool ok = true;
  for (const TShellType& type : ShellTypes()) {
    // Each selected type is tried, even after an earlier one fails.
    if ((flags & type.Flag) != 0) ok = RegisterType(type) && ok;
  }
  RefreshDatabases();
  return ok;
}

bool TFileTypeRegistration::Unregister(uint32_t flags) {
  if (flags <= 1) return true;
  bool ok = true;
  for (const TShellType& type : ShellTypes()) {
    if ((flags & type.Flag) != 0) ok = UnregisterType(type) && ok;
  }
  RefreshDatabases();
  return ok;
}

// The registration is a convenience: a step that fails leaves what was there, and the
// person is not troubled with it.
void TFileTypeRegistration::Apply(uint32_t atStart, uint32_t desired) {
  // Bits that were on at start but are no longer wanted.
  const uint32_t removed = atStart & ~desired;
  // Registration switched off: every type recorded at start is removed.
  if ((removed & kRegOn) != 0) {
    static_cast<void>(Unregister(atStart));
    return;
  }
  // Registration switched on: every desired type is registered.
  if ((desired & kRegOn) != 0 && (atStart & kRegOn) == 0) {
    static_cast<void>(Register(desired));
    return;
  }
  // Otherwise only the change is applied: with kRegOn|A|B at start and kRegOn|A|C desired, C is
  // registered and B unregistered.
  static_cast<void>(Register(desired & ~atStart));
  static_cast<void>(Unregister(removed));
}

void TFileTypeRegistration::RefreshDatabases() const {
  // Tools run only when the context allows it, and only for folders that exist.
  if (!context_.RunTools) return;
  if (FolderExists(context_.DataHome + "/mime/packages/")) {
    RunQuietly({"update-mime-database", context_.DataHome + "/mime"});
  }
  if (FolderExists(context_.DataHome + "/applications/")) {
    RunQuietly({"update-desktop-database", context_.DataHome + "/applications"});
  }
}

void ApplyFileTypes(const std::string& programPath, uint32_t atStart, uint32_t desired) {
  TFileTypeRegistration(DefaultShellContext(programPath)).Apply(atStart, desired);
}

// Removes every type recorded at start, whatever is desired.
void UndoFileTypes(const std::string& programPath, uint32_t atStart) {
  // As Apply: a step that fails leaves what was there.
  static_cast<void>(TFileTypeRegistration(DefaultShellContext(programPath)).Unregister(atStart));
}

}  // namespace tw
