/*
 * Checks TRegistry, which keeps each hive as a regedit-style text file at a path taken from
 * THiveFiles. The fixture puts both hive paths in a temporary folder. Most tests write through one
 * TRegistry, let it go out of scope, then read through a new one, so values must survive in the
 * file. Covered are typed values and their text form, case-insensitive names, relative key paths,
 * and reads that create nothing. Also covered are rereading before a write, hives that cannot be
 * read or written or are symbolic links, and damaged lines kept aside.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/case_names.h"
#include "common/file_contents.h"
#include "common/temp_folder.h"
#include "platform/registry.h"
#include "platform/win_error.h"

namespace tw {
namespace {

class RegistryTest : public ::testing::Test {
 protected:
  RegistryTest() {
    // Only paths are set here; no file or folder exists until a write creates it.
    files_.CurrentUser = temp_.File("config/twinsift-pro/user.reg");
    files_.LocalMachine = temp_.File("etc/machine.reg");
  }

  std::string UserText() const { return testing::ReadAll(files_.CurrentUser); }
  void WriteUserText(const std::string& text) const { testing::WriteAll(files_.CurrentUser, text); }

  testing::TTempFolder temp_;
  THiveFiles files_;
};

TEST_F(RegistryTest, ValuesOfEachTypeComeBackAsWritten) {
  const std::string text = "C:\\x \"q\"\r\n第二行\tend";
  const std::string bytes("\x00\x01\xFF\x7F", 4);
  {
    TRegistry reg(THive::CurrentUser, files_);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Maker\\App", true));
    EXPECT_TRUE(reg.WriteInteger("Int", -5));
    EXPECT_TRUE(reg.WriteBool("Flag", true));
    EXPECT_TRUE(reg.WriteString("Text", text));
    EXPECT_TRUE(reg.WriteString("Empty", ""));
    EXPECT_TRUE(reg.WriteBinary("Bytes", bytes));
    EXPECT_TRUE(reg.WriteBinary("NoBytes", ""));
    // CloseKey returns 0 when all is well. The new TRegistry below sees only what reached the
    // file.
    EXPECT_EQ(reg.CloseKey(), 0u);
  }
  TRegistry reg(THive::CurrentUser, files_);
  // Key names match without regard to case, and so do value names ("int" finds "Int").
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\software\\MAKER\\app"));
  int32_t number = 0;
  bool flag = false;
  std::string s;
  std::string b;
  EXPECT_TRUE(reg.ReadInteger("int", number));
  EXPECT_EQ(number, -5);
  EXPECT_TRUE(reg.ReadBool("Flag", flag));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(reg.ReadString("Text", s));
  EXPECT_EQ(s, text);
  EXPECT_TRUE(reg.ValueExists("Empty"));
  // ReadBinary takes the expected size, and a stored value of another length is refused.
  EXPECT_TRUE(reg.ReadBinary("Bytes", 4, b));
  EXPECT_EQ(b, bytes);
  EXPECT_TRUE(reg.ReadBinary("NoBytes", 0, b));
  EXPECT_EQ(reg.Faults(), 0u);
}

TEST_F(RegistryTest, TheFileIsRegeditStyleText) {
  {
    TRegistry reg(THive::CurrentUser, files_);
    ASSERT_TRUE(reg.OpenKey("\\Software\\A", true));
    reg.WriteDword("N", 10);
    reg.WriteString("S", "a\\b\"c\r\n");
    reg.WriteBinary("B", std::string("\x0a\x0b", 2));
  }
  // There is no CloseKey here; leaving the block is enough for the file to hold the values. Each
  // parent key gets its own empty section, and dwords are written as eight lowercase hex digits.
  // Backslash, quote, carriage return and newline are escaped inside strings.
  EXPECT_EQ(UserText(),
            "Windows Registry Editor Version 5.00\n"
            "\n[HKEY_CURRENT_USER\\Software]\n"
            "\n[HKEY_CURRENT_USER\\Software\\A]\n"
            "\"N\"=dword:0000000a\n"
            "\"S\"=\"a\\\\b\\\"c\\r\\n\"\n"
            "\"B\"=hex:0a,0b\n");
}

TEST_F(RegistryTest, AValueOfAnotherTypeOrSizeReadsAsMissing) {
  TRegistry reg(THive::CurrentUser, files_);
  ASSERT_TRUE(reg.OpenKey("\\K", true));
  reg.WriteString("S", "1");
  reg.WriteDword("D", 1);
  reg.WriteBinary("B", "abc");
  int32_t number = 7;
  std::string text = "kept";
  // A failed read leaves the output as it was, so 7 and "kept" survive. A 3-byte binary read with
  // size 4 fails the same way.
  EXPECT_FALSE(reg.ReadInteger("S", number));
  EXPECT_EQ(number, 7);
  EXPECT_FALSE(reg.ReadString("D", text));
  EXPECT_FALSE(reg.ReadBinary("B", 4, text));
  EXPECT_EQ(text, "kept");
  EXPECT_EQ(reg.ReadStringOrEmpty("Missing"), "");
}

TEST_F(RegistryTest, ReadingCreatesNothing) {
  TRegistry reg(THive::CurrentUser, files_);
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software"));
  EXPECT_FALSE(reg.KeyExists("\\Software"));
  // Deleting a key that does not exist counts as success. None of these calls creates the config
  // folder.
  EXPECT_TRUE(reg.DeleteKey("\\Software\\Nothing"));
  EXPECT_FALSE(std::filesystem::exists(temp_.File("config")));
}

TEST_F(RegistryTest, KeysOpenRelativelyAndTellTheirSubkeys) {
  {
    TRegistry reg(THive::CurrentUser, files_);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Maker\\One", true));
    ASSERT_TRUE(reg.OpenKey("\\Software\\Maker\\Two\\Deep", true));
  }
  TRegistry reg(THive::CurrentUser, files_);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software"));
  // A path without a leading backslash opens below the current key. CurrentPath is shown without
  // the leading backslash.
  ASSERT_TRUE(reg.OpenKeyReadOnly("Maker"));
  EXPECT_EQ(reg.CurrentPath(), "Software\\Maker");
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_FALSE(reg.OpenKeyReadOnly("Three"));
  // DeleteKey removes the key's whole subtree, here Two and Deep, and leaves its sibling One.
  ASSERT_TRUE(reg.DeleteKey("\\Software\\Maker\\Two"));
  EXPECT_FALSE(reg.KeyExists("\\Software\\Maker\\Two\\Deep"));
  EXPECT_TRUE(reg.KeyExists("\\Software\\Maker\\One"));
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Maker\\One"));
  EXPECT_FALSE(reg.HasSubKeys());
}

TEST_F(RegistryTest, AWriteSessionReadsTheFileAgainSoNoOtherWriteIsLost) {
  TRegistry first(THive::CurrentUser, files_);
  // first has already read the missing file before second writes K. Opening for writing makes
  // first read the file again, so FromSecond survives beside FromFirst.
  EXPECT_FALSE(first.OpenKeyReadOnly("\\K"));  // first has read the (missing) file
  {
    TRegistry second(THive::CurrentUser, files_);
    ASSERT_TRUE(second.OpenKey("\\K", true));
    second.WriteString("FromSecond", "x");
  }
  ASSERT_TRUE(first.OpenKey("\\K", true));
  first.WriteString("FromFirst", "y");
  EXPECT_EQ(first.CloseKey(), 0u);
  TRegistry check(THive::CurrentUser, files_);
  ASSERT_TRUE(check.OpenKeyReadOnly("\\K"));
  EXPECT_TRUE(check.ValueExists("FromSecond"));
  EXPECT_TRUE(check.ValueExists("FromFirst"));
}

TEST_F(RegistryTest, AHiveThatCannotBeWrittenRefusesToOpenForWriting) {
  // A file where the hive's folder should be: mkdir fails for root too.
  std::ofstream(temp_.File("etc")) << "x";
  TRegistry reg(THive::LocalMachine, files_);
  EXPECT_FALSE(reg.OpenKey("\\Software\\X", true));
  EXPECT_NE(reg.LastError(), 0u);
  EXPECT_FALSE(reg.WriteString("A", "b"));
}

TEST_F(RegistryTest, AnUnreadableHiveReadsEmptyAndIsNeverWrittenOver) {
  std::filesystem::create_directories(files_.CurrentUser);  // a folder in the hive's place
  TRegistry reg(THive::CurrentUser, files_);
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software"));
  // A folder in the hive's place reads as empty and reports ERROR_ACCESS_DENIED. A write does not
  // replace it.
  EXPECT_EQ(reg.ReadError(), ERROR_ACCESS_DENIED) << "the caller can tell the user why";
  EXPECT_FALSE(reg.OpenKey("\\Software", true));
  EXPECT_TRUE(std::filesystem::is_directory(files_.CurrentUser));
}

TEST_F(RegistryTest, AMissingHiveIsNoReadError) {
  TRegistry reg(THive::CurrentUser, files_);
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software"));
  EXPECT_EQ(reg.ReadError(), 0u);
}

// A hive kept in a dotfiles repository and linked in: read through the link, and written
// back into the repository's file, the link staying a link.
TEST_F(RegistryTest, AHiveThatIsASymbolicLinkIsReadAndWrittenThroughIt) {
  namespace fs = std::filesystem;
  const std::string stored = temp_.File("dotfiles/user.reg");
  testing::WriteAll(stored, "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Maker]\r\n\"Old\"=dword:00000007\r\n");
  fs::create_directories(fs::path(files_.CurrentUser).parent_path());
  // The link target counts from the hive's folder, so it reaches dotfiles/user.reg in the
  // temporary folder. The stored file uses CRLF line ends, and those are read too.
  fs::create_symlink("../../dotfiles/user.reg", files_.CurrentUser);
  {
    TRegistry reg(THive::CurrentUser, files_);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Maker"));
    int32_t old = 0;
    EXPECT_TRUE(reg.ReadInteger("Old", old));
    EXPECT_EQ(old, 7);
    ASSERT_TRUE(reg.OpenKey("\\Software\\Maker", false));
    EXPECT_TRUE(reg.WriteInteger("New", 8));
    EXPECT_EQ(reg.CloseKey(), 0u);
  }
  EXPECT_TRUE(fs::is_symlink(files_.CurrentUser));
  const std::string text = testing::ReadAll(stored);
  EXPECT_NE(text.find("\"Old\"=dword:00000007"), std::string::npos) << text;
  EXPECT_NE(text.find("\"New\"=dword:00000008"), std::string::npos) << text;
}

TEST_F(RegistryTest, AHiveLinkLoopIsReportedAndNeverWritten) {
  namespace fs = std::filesystem;
  fs::create_directories(fs::path(files_.CurrentUser).parent_path());
  fs::create_symlink("user.reg", files_.CurrentUser);
  TRegistry reg(THive::CurrentUser, files_);
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software"));
  // A link to itself makes both reading and opening for writing fail with the error mapped from
  // ELOOP. The link is left in place.
  EXPECT_EQ(reg.ReadError(), WinErrorFromErrno(ELOOP));
  EXPECT_FALSE(reg.OpenKey("\\Software", true));
  EXPECT_EQ(reg.LastError(), WinErrorFromErrno(ELOOP));
  EXPECT_TRUE(fs::is_symlink(files_.CurrentUser));
}

struct TDamageCase {
  const char* Label;
  std::string Text;
  bool HasA;      // "A"=dword:1 readable
  bool HasB;      // "B"="two" readable
  bool KeyFound;
  // Kept is the damaged line that must reappear unchanged after a write. It stays empty when no
  // named value needs keeping.
  std::string Kept = {};  // a named value that could not be read, kept as written
};

class RegistryDamageTest : public RegistryTest, public ::testing::WithParamInterface<TDamageCase> {};

TEST_P(RegistryDamageTest, DamagedLinesReadAsMissingAndTheFileStaysUntilWritten) {
  const TDamageCase& c = GetParam();
  WriteUserText(c.Text);
  {
    TRegistry reg(THive::CurrentUser, files_);
    EXPECT_EQ(reg.OpenKeyReadOnly("\\S\\K"), c.KeyFound);
    uint32_t a = 0;
    std::string b;
    EXPECT_EQ(reg.ReadDword("A", a), c.HasA);
    EXPECT_EQ(reg.ReadString("B", b), c.HasB);
    EXPECT_GT(reg.Faults(), 0u);
  }
  // Reading alone never rewrites the file, damaged or not.
  EXPECT_EQ(UserText(), c.Text);

  TRegistry reg(THive::CurrentUser, files_);
  ASSERT_TRUE(reg.OpenKey("\\S\\K", true));
  reg.WriteString("C", "new");
  EXPECT_EQ(reg.CloseKey(), 0u);
  // The first write saves the damaged text whole beside the hive, at the hive path plus .corrupt,
  // before writing the new file.
  EXPECT_EQ(testing::ReadAll(files_.CurrentUser + ".corrupt"), c.Text);
  TRegistry after(THive::CurrentUser, files_);
  ASSERT_TRUE(after.OpenKeyReadOnly("\\S\\K"));
  EXPECT_EQ(after.ValueExists("A"), c.HasA || c.Kept.starts_with("\"A\""));
  EXPECT_TRUE(after.ValueExists("C"));
  // Lines that name no value are kept aside only; a named value stays where it was.
  EXPECT_EQ(after.Faults(), c.Kept.empty() ? 0u : 1u);
  if (!c.Kept.empty()) {
    EXPECT_NE(UserText().find("\n" + c.Kept + "\n"), std::string::npos) << UserText();
  }
}

TEST_F(RegistryTest, AValueOverSeveralLinesIsReadAsOne) {
  // As regedit exports a long byte block: a backslash ends each line, the next is indented.
  WriteUserText("Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\S\\K]\r\n"
                "\"Long\"=hex:01,02,03,\\\r\n  04,05,\\\r\n  06\r\n\"After\"=dword:00000007\r\n"
                "\"Cut\"=hex:01,\\\r\n");
  TRegistry reg(THive::CurrentUser, files_);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\S\\K"));
  std::string bytes;
  ASSERT_TRUE(reg.ReadBinary("Long", 6, bytes));
  EXPECT_EQ(bytes, std::string("\x01\x02\x03\x04\x05\x06", 6));
  uint32_t after = 0;
  EXPECT_TRUE(reg.ReadDword("After", after));
  EXPECT_EQ(after, 7u);
  // A continuation the file ends inside of cannot be read; it is named and never written over.
  EXPECT_FALSE(reg.ReadBinary("Cut", 1, bytes));
  // Problems lists the names of values that could not be read. Cut's line ends in a backslash with
  // no line after it.
  EXPECT_THAT(reg.Problems(), ::testing::ElementsAre("Cut"));
  EXPECT_EQ(reg.CloseKey(), 0u);
  ASSERT_TRUE(reg.OpenKey("\\S\\K", false));
  // Writing over an unreadable value is refused while other writes go through. The Cut line is
  // written back as it stood, now with LF line ends.
  EXPECT_FALSE(reg.WriteBinary("Cut", "\x09"));
  EXPECT_TRUE(reg.WriteDword("After", 8));
  EXPECT_EQ(reg.CloseKey(), 0u);
  EXPECT_NE(UserText().find("\n\"Cut\"=hex:01,\\\n"), std::string::npos) << UserText();
}

const std::string kGood = "[HKEY_CURRENT_USER\\S\\K]\n\"A\"=dword:00000001\n\"B\"=\"two\"\n";

// A section of another hive is not read as this hive's key. A value before any section is a fault,
// but it is not kept after the rewrite.
INSTANTIATE_TEST_SUITE_P(
    Damage, RegistryDamageTest,
    ::testing::Values(
        TDamageCase{"cut inside a string", kGood.substr(0, kGood.size() - 3), true, false, true, "\"B\"=\"tw"},
        TDamageCase{"cut inside a dword", kGood.substr(0, 36), false, false, true, "\"A\"=dword:00"},
        TDamageCase{"cut inside the section", kGood.substr(0, 12), false, false, false},
        TDamageCase{"bad hex byte", kGood + "\"H\"=hex:0g\n", true, true, true, "\"H\"=hex:0g"},
        TDamageCase{"unknown escape", kGood + "\"E\"=\"a\\qb\"\n", true, true, true, "\"E\"=\"a\\qb\""},
        TDamageCase{"dword too long", kGood + "\"D\"=dword:123456789\n", true, true, true, "\"D\"=dword:123456789"},
        TDamageCase{"another hive's section", "[HKEY_LOCAL_MACHINE\\S\\K]\n\"A\"=dword:00000001\n", false, false,
                    false},
        TDamageCase{"binary garbage", std::string("\x00\xff[\x01\n\"A\"=\x02", 9), false, false, false},
        TDamageCase{"a value before any section", "\"A\"=dword:00000001\n" + kGood, true, true, true}),
    testing::NamedBy(&TDamageCase::Label));

}  // namespace
}  // namespace tw
