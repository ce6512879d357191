// Uninstalling a program installed under a scratch prefix, with its settings and
// registrations in a scratch home: what goes, and what is never touched.
#include "ui/uninstall.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "common/file_contents.h"
#include "ui/form_fixture.h"

namespace tw {
namespace {

namespace fs = std::filesystem;
using testing::ReadAll;

// The fixture lays out a scratch install under prefix, with installed-files listing the program's
// own files, itself, and two paths that lead out of the prefix through "..". ls.1 and mine.twl sit
// next to listed files but are not listed themselves.
class UninstallTest : public FormTest {
 protected:
  UninstallTest() {
    MakeFile("prefix/bin/twinsift-pro", "program");
    MakeFile("prefix/share/twinsift-pro/en.twl", "language");
    MakeFile("prefix/share/twinsift-pro/help/en/index.html", "help");
    MakeFile("prefix/share/man/man1/twinsift.1", "man");
    MakeFile("prefix/share/man/man1/ls.1", "another program's page");
    MakeFile("prefix/share/twinsift-pro/mine.twl", "the user's own language file");
    MakeFile("outside.txt", "not below the prefix");
    // Paths are relative to the prefix. Both ".." lines resolve to outside.txt, which the Yes test
    // expects to remain.
    MakeFile("prefix/share/twinsift-pro/installed-files",
             "share/twinsift-pro/installed-files\nbin/twinsift-pro\nshare/twinsift-pro/en.twl\n"
             "share/twinsift-pro/help/en/index.html\nshare/man/man1/twinsift.1\n../outside.txt\n"
             "share/twinsift-pro/../../../outside.txt\n");
    MakeFile("config/twinsift-pro/user.reg", "[HKEY_CURRENT_USER]\n");
    MakeFile("data/applications/someone-else.desktop", "[Desktop Entry]\n");

    // Only the user hive file exists; the machine hive path points at nothing.
    context_.Hives = {Path("config/twinsift-pro/user.reg"), Path("etc/twinsift-pro/machine.reg")};
    context_.ProgramPath = Path("prefix/bin/twinsift-pro");
    context_.DataFolder = Path("prefix/share/twinsift-pro/");
    context_.PackageInfoFolder = Path("dpkg-info/");
    context_.Shell.DataHome = Path("data");
    context_.Shell.ProgramPath = context_.ProgramPath;
    context_.Shell.RunTools = false;
    // Registering with 0x0F writes the desktop, script, service-menu and mime files under data
    // that the tests check before and after uninstalling.
    EXPECT_TRUE(TFileTypeRegistration(context_.Shell).Register(0x0F));
    // Saving settings is on and settings exist, so the tests can check whether uninstalling turns
    // both off.
    form().Common.SetChecked(TCommonBox::CheckBoxSaveReg, true);
    form().Common.SetSettingsExist(true);
  }

  bool Exists(const std::string& relative) const { return fs::exists(Path(relative)); }

  TUninstallContext context_;
};

// No returns Declined after the single question. Program, hive, registrations and the save flag
// all stay as they were.
TEST_F(UninstallTest, NoLeavesEverythingInPlace) {
  ui_.QueueBoxAnswer(idNo);
  EXPECT_EQ(Uninstall(form(), context_), TUninstallResult::Declined);
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{MsgText(askReallyUninstall)});
  for (const char* kept : {"prefix/bin/twinsift-pro", "config/twinsift-pro/user.reg",
                           "data/applications/twinsift-pro-resultlist.desktop"}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  EXPECT_TRUE(form().Common.Checked(TCommonBox::CheckBoxSaveReg));
}

// prefix/bin goes once its only file is gone. The data folder stays because mine.twl, which is not
// listed, is still in it.
TEST_F(UninstallTest, YesRemovesExactlyWhatTheProgramPutThere) {
  ui_.QueueBoxAnswer(idYes);
  EXPECT_EQ(Uninstall(form(), context_), TUninstallResult::Done);

  for (const char* gone : {"prefix/bin", "prefix/share/twinsift-pro/en.twl", "prefix/share/twinsift-pro/help",
                           "prefix/share/twinsift-pro/installed-files", "prefix/share/man/man1/twinsift.1",
                           "config/twinsift-pro", "data/applications/twinsift-pro-resultlist.desktop",
                           "data/nautilus/scripts/Twinsift Pro", "data/kio/servicemenus/twinsift-pro-folder.desktop",
                           "data/mime/packages/twinsift-pro-catalog.xml"}) {
    EXPECT_FALSE(Exists(gone)) << gone;
  }
  for (const char* kept : {"prefix/share/twinsift-pro/mine.twl", "prefix/share/man/man1/ls.1", "outside.txt",
                           "data/applications/someone-else.desktop"}) {
    EXPECT_TRUE(Exists(kept)) << kept;
  }
  // Closing the window must not bring the settings back.
  EXPECT_FALSE(form().Common.Checked(TCommonBox::CheckBoxSaveReg));
  EXPECT_FALSE(form().Common.SettingsExist());
}

TEST_F(UninstallTest, PackagedProgramIsLeftToThePackageManager) {
  // A package file list that names the program path marks the install as packaged. The prefix
  // files stay, the user hive goes, and the second box names the removal command.
  MakeFile("dpkg-info/twinsift-pro.list", "/.\n/usr\n" + context_.ProgramPath + "\n");
  ui_.QueueBoxAnswer(idYes);
  EXPECT_EQ(Uninstall(form(), context_), TUninstallResult::LeftToPackage);
  EXPECT_TRUE(Exists("prefix/bin/twinsift-pro"));
  EXPECT_TRUE(Exists("prefix/share/twinsift-pro/en.twl"));
  EXPECT_FALSE(Exists("config/twinsift-pro/user.reg"));
  ASSERT_EQ(BoxTexts().size(), 2u);
  EXPECT_EQ(BoxTexts()[1], Fmt(msgUninstallWithPackageManager, {std::string("sudo apt remove twinsift-pro")}));
}

TEST_F(UninstallTest, FilesThatCannotGoAreOfferedForRemovalByHand) {
  // A listed name that is now a folder is never removed with its contents.
  fs::remove(Path("prefix/share/man/man1/twinsift.1"));
  MakeFile("prefix/share/man/man1/twinsift.1/inside", "the user's");
  ui_.QueueBoxAnswer(idYes);
  ui_.QueueBoxAnswer(idNo);
  EXPECT_EQ(Uninstall(form(), context_), TUninstallResult::FilesLeft);
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{MsgText(askReallyUninstall), MsgText(askRemoveProgramManually)}));
  EXPECT_TRUE(Exists("prefix/share/man/man1/twinsift.1/inside"));
  EXPECT_FALSE(Exists("prefix/bin/twinsift-pro"));
}

}  // namespace
}  // namespace tw
