/*
 * Tests how the program's file types are registered with the desktop, entirely inside a temporary
 * folder. The fixture's context points both the user and the system data folders there, so desktop
 * entries, MIME packages and folder actions are written and then read back as plain files. Helpers
 * map a type flag to the file its registration writes, and Registered reports which type flags
 * have a file in place. The tests cover the contents of those files, types that another program or
 * a system install already holds, foreign files at our paths, moving from one choice to another,
 * and quoting of the Exec line. The last test runs the desktop's own validators and a MIME query
 * as processes.
 */
#include "shell/file_type_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <tuple>

#include "common/file_contents.h"
#include "common/temp_folder.h"

namespace tw {
namespace {

using testing::ReadAll;
using testing::TTempFolder;
using testing::WriteAll;
namespace fs = std::filesystem;

// Searches ShellTypes() for the flag and throws if none matches, so a wrong flag fails the test
// instead of returning a reference to nothing.
const TShellType& TypeOf(uint32_t flag) {
  for (const TShellType& type : ShellTypes()) {
    if (type.Flag == flag) return type;
  }
  throw std::logic_error("no such type");
}

class FileTypeRegistrationTest : public ::testing::Test {
 protected:
  // Points both data folders into home_. The program path holds a space, so the Exec lines have to
  // quote it. RunTools stays false everywhere except the last test, which runs the desktop tools.
  TShellContext Context() const {
    TShellContext context;
    context.DataHome = home_.File("data");
    context.DataDirs = {home_.File("system")};
    context.ProgramPath = "/opt/tw pro/bin/twinsift-pro";
    context.RunTools = false;
    return context;
  }
  // The desktop entry of a file type; the first file manager's action for folders.
  std::string EntryOf(uint32_t flag) const {
    // Folders get no application entry, so the path of the first folder action is used instead.
    // The other types have a desktop entry named by DesktopId under data/applications.
    if (flag == kRegDirectory) return TFileTypeRegistration(Context()).FolderActions(TypeOf(flag)).front().Path;
    return home_.File("data/applications/") + TypeOf(flag).DesktopId;
  }
  std::string PackageOf(uint32_t flag) const {
    // Asks the registration where the type's package goes, so the tests never hard-code that path.
    return TFileTypeRegistration(Context()).MimePackagePath(TypeOf(flag));
  }
  // What a system package of another program declares in the shared database.
  void SystemGlob(const std::string& line) const {
    // Writes the system folder's globs2 file: a comment line and then the given
    // weight:type:pattern line. Each call replaces the whole file.
    fs::create_directories(home_.File("system/mime"));
    WriteAll(home_.File("system/mime/globs2"), "# comment\n" + line + "\n");
  }
  uint32_t Registered() const {
    // ORs in each type flag whose file exists. kRegOn is never part of the result, so expected
    // values hold only type flags.
    uint32_t flags = 0;
    for (uint32_t flag : {kRegResultList, kRegCatFile, kRegDirectory}) {
      if (fs::exists(EntryOf(flag))) flags |= flag;
    }
    return flags;
  }

  // gtest builds a new fixture for every test, so each test gets its own temporary folder.
  TTempFolder home_{"tw-shell"};
};

TEST_F(FileTypeRegistrationTest, RegistersOwnTypesWithTheirCommandLines) {
  TFileTypeRegistration registration(Context());
  // All three types are registered in one call with kRegOn set.
  ASSERT_TRUE(registration.Register(kRegOn | kRegResultList | kRegCatFile | kRegDirectory));

  const std::string resultList = ReadAll(EntryOf(kRegResultList));
  EXPECT_NE(resultList.find("Exec=\"/opt/tw pro/bin/twinsift-pro\" -importresults %f\n"), std::string::npos);
  EXPECT_NE(resultList.find("MimeType=application/x-twinsift-resultlist;\n"), std::string::npos);
  EXPECT_NE(ReadAll(EntryOf(kRegCatFile))
                .find("-nosavereg -clearfolders -clearmasks -setcompare -addfolder %f -run -showlog\n"),
            std::string::npos);
  // Folders get the file managers' own menu entries, never an application that a desktop
  // could make the default for opening folders.
  const std::vector<TFolderAction> actions = registration.FolderActions(TypeOf(kRegDirectory));
  const std::string tail = " -nosavereg -clearfolders -addfolder %s -run -showlog\n";
  // Each file manager has its own file, its own placeholder for the folder, and its own file mode.
  // The service menu and the script must be executable; the action file must not be.
  for (const auto& [name, argument, mode] : {std::tuple{"kio/servicemenus/twinsift-pro-folder.desktop", "%f", 0755},
                                              std::tuple{"nemo/actions/twinsift-pro-folder.nemo_action", "%F", 0644},
                                              std::tuple{"nautilus/scripts/Twinsift Pro", "\"$1\"", 0755}}) {
    const std::string path = home_.File("data/") + name;
    std::string expected = tail;
    // The tail's %s becomes that manager's argument, e.g. "%F" for the action file.
    expected.replace(expected.find("%s"), 2, argument);
    EXPECT_NE(ReadAll(path).find(expected), std::string::npos) << name << ReadAll(path);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0) << name;
    // Only the permission bits are compared; the mask drops the file-type bits.
    EXPECT_EQ(st.st_mode & 0777, static_cast<unsigned>(mode)) << name;
  }
  // No application entry may name the folder type, so no desktop can offer our program as the
  // default folder opener.
  for (const auto& entry : fs::directory_iterator(home_.File("data/applications"))) {
    EXPECT_EQ(ReadAll(entry.path()).find("inode/directory"), std::string::npos) << entry.path();
  }

  const std::string package = ReadAll(PackageOf(kRegResultList));
  // The package has to recognise result lists by their leading bytes as well as by their
  // extension.
  EXPECT_NE(package.find("<match type=\"string\" value=\"TwReLi\" offset=\"0\"/>"), std::string::npos);
  EXPECT_NE(package.find("<glob pattern=\"*.twr\"/>"), std::string::npos);
  EXPECT_NE(ReadAll(PackageOf(kRegCatFile)).find("value=\"TwCatF\""), std::string::npos);
  // Once our package is in place, the registration's own lookup maps the extension to our type.
  EXPECT_EQ(registration.MimeTypeOfExtension(".twc"), kCatFileMimeType);
}

TEST_F(FileTypeRegistrationTest, NothingIsRegisteredForFlagsWithoutTypes) {
  // Neither value asks for a file type. Register still reports success, and no file appears.
  for (uint32_t flags : {0u, 1u}) {
    EXPECT_TRUE(TFileTypeRegistration(Context()).Register(flags));
    EXPECT_EQ(Registered(), 0u) << flags;
  }
}

TEST_F(FileTypeRegistrationTest, TypeOfAnotherProgramGetsOnlyOurCommandBesideIt) {
  // Another program's system glob claims the extension in upper case, yet the lookup at the end
  // still maps ".twc" to that program's type.
  SystemGlob("50:application/x-other-catalog:*.TWC");
  TFileTypeRegistration registration(Context());
  ASSERT_TRUE(registration.Register(kRegOn | kRegCatFile));

  // Our entry offers our command for the other program's type, and no package of our own is
  // written.
  EXPECT_NE(ReadAll(EntryOf(kRegCatFile)).find("MimeType=application/x-other-catalog;\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(PackageOf(kRegCatFile)));

  ASSERT_TRUE(registration.Unregister(kRegOn | kRegCatFile));
  EXPECT_FALSE(fs::exists(EntryOf(kRegCatFile)));
  // Unregister removes only our entry, and the other program's type still answers for the
  // extension.
  EXPECT_EQ(registration.MimeTypeOfExtension(".twc"), "application/x-other-catalog");
}

TEST_F(FileTypeRegistrationTest, TypeAlreadyOursInTheSharedDatabaseIsLeftAsItIs) {
  // A system-wide install already brought the type and its desktop entry.
  SystemGlob("60:application/x-twinsift-resultlist:*.twr");
  // With the type already ours in the shared database, Register succeeds without even creating the
  // data folder.
  ASSERT_TRUE(TFileTypeRegistration(Context()).Register(kRegOn | kRegResultList));
  EXPECT_FALSE(fs::exists(home_.File("data")));
}

TEST_F(FileTypeRegistrationTest, FilesOfOthersWithOurNamesAreNeverReplacedNorRemoved) {
  // Someone else's desktop entry sits at the path our entry would use.
  const std::string foreign = "[Desktop Entry]\nType=Application\nName=Someone else's\nExec=other %f\n";
  fs::create_directories(home_.File("data/applications"));
  WriteAll(EntryOf(kRegResultList), foreign);

  TFileTypeRegistration registration(Context());
  // Register refuses rather than overwrite the file, and Unregister refuses rather than delete it.
  // Its text stays unchanged byte for byte.
  EXPECT_FALSE(registration.Register(kRegOn | kRegResultList));
  EXPECT_EQ(ReadAll(EntryOf(kRegResultList)), foreign);
  EXPECT_FALSE(registration.Unregister(kRegOn | kRegResultList));
  EXPECT_EQ(ReadAll(EntryOf(kRegResultList)), foreign);
}

TEST_F(FileTypeRegistrationTest, AppliesTheChangeSinceStart) {
  struct TCase {
    uint32_t atStart, desired, registeredAfter;
  };
  // Each row starts from an empty data folder. The start state is registered first only when it
  // has kRegOn. Apply then moves from atStart to desired, and the type files left behind are
  // compared with registeredAfter.
  const TCase cases[] = {
      {0x00, 0x07, 0x06},  // first save with the default choice
      {0x07, 0x06, 0x00},  // switched off: all that was in force goes
      {0x07, 0x03, 0x02},  // only the catalogue unchecked
      {0x03, 0x0B, 0x0A},  // folder command added
      {0x06, 0x0F, 0x0E},  // switched on again: every chosen type
      {0x0F, 0x0F, 0x0E},  // nothing changed
  };
  for (const TCase& c : cases) {
    // Removing the data folder keeps each row independent of the row before it.
    fs::remove_all(home_.File("data"));
    TFileTypeRegistration registration(Context());
    if ((c.atStart & kRegOn) != 0) {
      EXPECT_TRUE(registration.Register(c.atStart));
    }
    registration.Apply(c.atStart, c.desired);
    EXPECT_EQ(Registered(), c.registeredAfter) << std::hex << c.atStart << " -> " << c.desired;
  }
}

// A plain path goes in unquoted, and a path with a space is quoted. Inside the quotes, $ and "
// each get a backslash that is itself doubled in the written value, and % is doubled, as the
// desktop entry format requires.
TEST(ExecLineTest, QuotesTheProgramPathOnlyWhereNeeded) {
  struct TCase {
    const char* path;
    const char* exec;
  };
  const TCase cases[] = {
      {"/usr/bin/twinsift-pro", "/usr/bin/twinsift-pro -importresults %f"},
      {"/home/li si/bin/twinsift-pro", "\"/home/li si/bin/twinsift-pro\" -importresults %f"},
      {"/opt/$x/100%/tw", "\"/opt/\\\\$x/100%%/tw\" -importresults %f"},
      {"/opt/a\"b/tw", "\"/opt/a\\\\\"b/tw\" -importresults %f"},
  };
  for (const TCase& c : cases) EXPECT_EQ(ExecLine(c.path, "-importresults %f"), c.exec) << c.path;
}

// The desktop's own tools: the files pass their validators, and with the registration in
// place the shared database tells our type by the file's content and name.
int RunTool(const std::string& command, std::string* output = nullptr) {
  // stderr is merged into the pipe so tool messages end up in the output. The unique_ptr closes
  // the pipe with pclose if the function is left early.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen((command + " 2>&1").c_str(), "r"), ::pclose);
  if (!pipe) return -1;
  std::array<char, 512> buffer{};
  std::string text;
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) text += buffer.data();
  // release hands the stream over, so pclose runs exactly once and its status can be read.
  const int status = ::pclose(pipe.release());
  if (output != nullptr) *output = text;
  // Returns -1 when popen failed or the tool did not exit normally, and otherwise the tool's exit
  // code.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// This test runs desktop-file-validate, xmllint and xdg-mime as processes, so it needs them
// installed.
TEST_F(FileTypeRegistrationTest, DesktopToolsAcceptTheFilesAndRecogniseOurTypes) {
  TShellContext context = Context();
  // Only here may the registration run its tools as well.
  context.RunTools = true;
  TFileTypeRegistration registration(context);
  ASSERT_TRUE(registration.Register(kRegOn | kRegResultList | kRegCatFile | kRegDirectory));

  for (uint32_t flag : {kRegResultList, kRegCatFile, kRegDirectory}) {
    if (flag == kRegDirectory) continue;  // a service menu, not an application
    std::string output;
    EXPECT_EQ(RunTool("desktop-file-validate '" + EntryOf(flag) + "'", &output), 0) << output;
    // The validator must print nothing at all, so even warnings fail the test.
    EXPECT_EQ(output, "") << EntryOf(flag);
  }
  for (uint32_t flag : {kRegResultList, kRegCatFile}) {
    std::string output;
    EXPECT_EQ(RunTool("xmllint --noout '" + PackageOf(flag) + "'", &output), 0) << output;
  }

  // The length 8 is given because the text holds NUL bytes, at which a plain literal would end.
  // "renamed.bin" has no extension of ours, so its type has to come from its content.
  home_.Write("sample.twr", std::string("TwReLi\x02\x00", 8));
  home_.Write("renamed.bin", std::string("TwCatF\x01\x00", 8));
  // GNOME's branch of xdg-mime asks gio, which reads the shared-mime-info database.
  const std::string query = "env XDG_CURRENT_DESKTOP=GNOME XDG_DATA_HOME='" + context.DataHome +
                            "' XDG_DATA_DIRS=/usr/share xdg-mime query filetype '";
  // The query points the user data folder at this test's folder, so the registration written there
  // is the one being read.
  std::string type;
  ASSERT_EQ(RunTool(query + home_.File("sample.twr") + "'", &type), 0) << type;
  EXPECT_EQ(type, std::string(kResultListMimeType) + "\n");
  ASSERT_EQ(RunTool(query + home_.File("renamed.bin") + "'", &type), 0) << type;
  EXPECT_EQ(type, std::string(kCatFileMimeType) + "\n");

  ASSERT_TRUE(registration.Unregister(kRegOn | kRegResultList | kRegCatFile | kRegDirectory));
  // After Unregister, the same file must no longer be reported as our type.
  ASSERT_EQ(RunTool(query + home_.File("sample.twr") + "'", &type), 0) << type;
  EXPECT_NE(type, std::string(kResultListMimeType) + "\n");
  EXPECT_EQ(Registered(), 0u);
}

}  // namespace
}  // namespace tw
