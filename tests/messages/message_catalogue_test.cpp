/*
 * Checks the built-in message catalogue through the process-wide TTwCatalogue singleton. It covers
 * the numbering and names of string and message keys, the descriptor of each message (style, own
 * icon, box mode, log mode) and the exact bytes of quoted texts. It also checks which entries
 * start empty, that line breaks are CR LF pairs, that language texts replace only the text until
 * ResetToBuiltIn, and that out-of-range indexes read as empty and are ignored on write.
 */
#include "messages/message_catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tw {
namespace {

// The catalogue is a process-wide singleton: every test leaves it with its built-in texts.
class MessageCatalogueTest : public ::testing::Test {
 protected:
  // Resetting before each test keeps one test's language texts from leaking into the next, since
  // every test shares the singleton.
  void SetUp() override { Catalogue().ResetToBuiltIn(); }
  // Resetting again afterwards leaves built-in texts for any other suite that uses the catalogue
  // without this fixture.
  void TearDown() override { Catalogue().ResetToBuiltIn(); }
  static TTwCatalogue& Catalogue() { return TTwCatalogue::Instance(); }
};

// One expected descriptor row; key holds the enum value and number the index it must equal, so a
// renumbered enum fails at once.
struct MsgCase {
  int key;
  const char* name;
  int number;
  uint32_t style;
  uint16_t icon;
  uint8_t boxMode;
  uint8_t logMode;
};

// At least one key of every descriptor group, both ends of the table, and both ends of
// the larger groups.
const MsgCase kMsgCases[] = {
    {msgDirNotFound, "msgDirNotFound", 0, 0x10, 0, 2, 0},
    {msgParseError, "msgParseError", 102, 0x10, 0, 2, 0},
    {askDirNotFound, "askDirNotFound", 1, 0x31, 0, 2, 0},
    {msgFileNotScannedReason, "msgFileNotScannedReason", 25, 0x31, 0, 2, 0},
    {askRenameForgotExtension, "askRenameForgotExtension", 47, 0x23, 0, 2, 0},
    {askNoFolderSelected, "askNoFolderSelected", 20, 0x24, 0, 2, 0},
    {askRemoveProgramManually, "askRemoveProgramManually", 97, 0x24, 0, 2, 0},
    {askDeleteFiles, "askDeleteFiles", 55, 0x24, 204, 2, 0},
    {askMoveFiles, "askMoveFiles", 61, 0x24, 205, 2, 0},
    {askRecycleFiles, "askRecycleFiles", 71, 0x24, 206, 2, 0},
    {askLinkFiles, "askLinkFiles", 77, 0x24, 207, 2, 0},
    {askIncompatibleLanguageFile, "askIncompatibleLanguageFile", 98, 0x33, 0, 2, 0},
    {msgInvalidDate, "msgInvalidDate", 45, 0x10, 0, 0, 0},
    {msgScriptExecutionFailed, "msgScriptExecutionFailed", 103, 0x10, 0, 0, 0},
    {askCorrectMask, "askCorrectMask", 13, 0x23, 0, 0, 0},
    {askAddMask, "askAddMask", 12, 0x24, 0, 0, 0},
    {askCreateDir, "askCreateDir", 92, 0x24, 0, 0, 0},
    {askTidyUpResultList, "askTidyUpResultList", 82, 0x24, 202, 0, 0},
    {askNoCriterionSelected, "askNoCriterionSelected", 27, 0x24, 203, 0, 0},
    {msgNoFilesSelected, "msgNoFilesSelected", 44, 0x30, 0, 0, 0},
    {msgCatfileBadBasePathComplete, "msgCatfileBadBasePathComplete", 86, 0x30, 0, 0, 0},
    {msgSomeFilesNotDeleted, "msgSomeFilesNotDeleted", 58, 0x34, 0, 0, 0},
    {msgSomeFilesNotLinked, "msgSomeFilesNotLinked", 80, 0x34, 0, 0, 0},
    {askAllFilesOfPairChecked2Delete, "askAllFilesOfPairChecked2Delete", 53, 0x34, 201, 0, 0},
    {askAllFilesOfPairChecked2Link, "askAllFilesOfPairChecked2Link", 75, 0x34, 201, 0, 0},
    {msgNoFilesChecked2Delete, "msgNoFilesChecked2Delete", 54, 0x40, 0, 0, 0},
    {msgNoFilesChecked2Link, "msgNoFilesChecked2Link", 76, 0x40, 0, 0, 0},
    {msgNumberOutOfRange, "msgNumberOutOfRange", 17, 0x41, 0, 0, 0},
    {askUseExactSizeComp, "askUseExactSizeComp", 28, 0x41, 0, 0, 0},
    {msgOnlyOneFileFound, "msgOnlyOneFileFound", 33, 0x30, 0, 0, 2},
    {msgNoFilesFound, "msgNoFilesFound", 34, 0x30, 0, 0, 2},
    {logUnhandledException, "logUnhandledException", 39, 0x10, 0, 1, 2},
    {logIOErrorOnLink, "logIOErrorOnLink", 79, 0x10, 0, 1, 2},
    {logIOErrorOnBrowse, "logIOErrorOnBrowse", 36, 0x30, 0, 1, 2},
    {logPleaseMailLog, "logPleaseMailLog", 40, 0x30, 0, 1, 2},
    {logStartScan, "logStartScan", 29, 0x40, 0, 1, 2},
    {logOperationCompleted, "logOperationCompleted", 81, 0x40, 0, 1, 2},
    {msgUninstallWithPackageManager, "msgUninstallWithPackageManager", 111, 0x40, 0, 0, 0},
};

// Reads each sampled message by its number and compares the whole descriptor plus the key name the
// catalogue reports for that index.
TEST_F(MessageCatalogueTest, MessageDescriptorsMatchTheirGroups) {
  const TTwCatalogue& cat = Catalogue();
  for (const MsgCase& c : kMsgCases) {
    SCOPED_TRACE(c.name);
    // The enum constant must equal the table index that other code and language files use.
    EXPECT_EQ(c.key, c.number);
    const TMsg& msg = cat.Msg(c.number);
    EXPECT_EQ(msg.Style, c.style);
    EXPECT_EQ(msg.Icon, c.icon);
    EXPECT_EQ(msg.BoxMode, c.boxMode);
    EXPECT_EQ(msg.LogMode, c.logMode);
    EXPECT_EQ(cat.MessageKeyName(c.number), c.name);
  }
}

// Walks every message index from 0 to MessageCount - 1, not just the samples, so a descriptor
// added outside the known groups is caught.
TEST_F(MessageCatalogueTest, EveryDescriptorUsesAKnownStyleAndModes) {
  // The nine style values the sampled groups use; any other style in the table fails here.
  const std::set<uint32_t> styles = {0x10, 0x23, 0x24, 0x30, 0x31, 0x33, 0x34, 0x40, 0x41};
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    const TMsg& msg = Catalogue().Msg(i);
    SCOPED_TRACE(Catalogue().MessageKeyName(i));
    EXPECT_TRUE(styles.count(msg.Style));
    // Own icons are either 0 (none) or one of 201 through 207, the values the sampled asks use.
    EXPECT_TRUE(msg.Icon == 0 || (msg.Icon >= 201 && msg.Icon <= 207));
    EXPECT_LE(msg.BoxMode, 2);
    EXPECT_LE(msg.LogMode, 2);
  }
}

// Same idea as MsgCase for the string table, which has names and numbers but no descriptor.
struct StrCase {
  int key;
  const char* name;
  int number;
};

// Samples the string table from its first named entry up to the last key checked here, 225.
TEST_F(MessageCatalogueTest, StringKeysHaveTheirNumbers) {
  const StrCase cases[] = {
      {strError, "strError", 1},
      {lblOK, "lblOK", 5},
      {strCountdownDialog, "strCountdownDialog", 14},
      {strWindowsMessage, "strWindowsMessage", 154},
      {itmByteUnitsShort, "itmByteUnitsShort", 200},
      {askDeleteEmptyDir, "askDeleteEmptyDir", 217},
      {strImportFailedOtherError, "strImportFailedOtherError", 225},
  };
  for (const StrCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.key, c.number);
    EXPECT_EQ(Catalogue().StringKeyName(c.number), c.name);
  }
  // The program's own keys follow the original tables without renumbering them.
  EXPECT_GE(TTwCatalogue::StringCount, 226);
  EXPECT_GE(TTwCatalogue::MessageCount, 104);
}

// Entry 0 is a reserved slot: it has no name, reads empty, and SetStringText on it is dropped.
TEST_F(MessageCatalogueTest, EntryZeroHasNoKeyAndNoText) {
  EXPECT_EQ(Catalogue().StringKeyName(0), "");
  EXPECT_EQ(Catalogue().Str(0), "");
  Catalogue().SetStringText(0, "x");
  EXPECT_EQ(Catalogue().Str(0), "");
}

// String names start at 1 because entry 0 has an empty name, and other entries with no name could
// collide with it; message names start at 0 since message 0 is a real key.
TEST_F(MessageCatalogueTest, EveryKeyNameIsUnique) {
  std::set<std::string_view> names;
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) {
    std::string_view name = Catalogue().StringKeyName(i);
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  std::set<std::string_view> messageNames;
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    std::string_view name = Catalogue().MessageKeyName(i);
    EXPECT_TRUE(messageNames.insert(name).second) << name;
  }
}

// Compares whole strings so that a changed space, punctuation mark or line break in a built-in
// text fails.
TEST_F(MessageCatalogueTest, QuotedTextsAreByteExact) {
  const TTwCatalogue& cat = Catalogue();
  EXPECT_EQ(cat.Str(strError), "错误");
  EXPECT_EQ(cat.Str(lblPause), "暂停");
  EXPECT_EQ(cat.Str(strCountdownDialog), "%d 秒后自动选择默认的选项.");
  EXPECT_EQ(cat.Str(hntDirSimple), "单一\r\n(无子目录)");
  EXPECT_EQ(cat.Str(lblTitleScanOptions), "你   今   天   扫   描   了   么   ?");
  EXPECT_EQ(cat.Msg(logFilesFound).Text, "已找到 %.0n 文件进行比较 (%.0n '新鲜', %.0n '库存').");
  EXPECT_EQ(cat.Msg(askDeleteFiles).Text,
            "将要删除 %.0n 文件,总大小 %.0n KB.\r\n"
            "警告: 文件将被直接删除, 不移动到回收站.\r\n"
            "确认要继续吗?");
  EXPECT_EQ(cat.Msg(logIOErrorOnRecycle).Text, "不能回收文件 \"%s\" (发生 I/O-错误 %d)");
  EXPECT_EQ(cat.Msg(msgOnlyDropResultLists).Text,
            "只有 Twinsift 结果列表文件 (.twr) 才可以拖放到这里.");
  // Backslashes that are not escapes stay as they are.
  EXPECT_EQ(cat.Msg(msgRenameFailedInvalid).Text,
            "重命名文件失败 - 文件名包含\r\n非法字符, 比如 \\ / : * ? \" < > |");
  // The path text must keep single backslashes as plain characters rather than being read as
  // escapes.
  EXPECT_NE(cat.Msg(askDestinationFreeSpace).Text.find("d:\\foo\\bar 到 d:\\backup"),
            std::string::npos);
  // This one has LF before CR on purpose.
  EXPECT_NE(cat.Msg(msgInvalidDate).Text.find(" \n\r(比如 \"%s\")"), std::string::npos);
}

TEST_F(MessageCatalogueTest, CorrectMaskQuestionOffersTheStarredMaskForTheBareOne) {
  EXPECT_EQ(Catalogue().Msg(askCorrectMask).Text,
            "输入了一个掩码 \"%0:s\". 这个掩码只匹配文件完全符合这个名字, \r\n"
            "但 \"*%0:s\" 也匹配 \"foo%0:s\", \"bar%0:s\" 等等.\r\n"
            "是否需要添加 \"*%0:s\" 替换掉 \"%0:s\" ?");
}

// Indexes of the string table whose built-in text is empty: 0, 64, 199, 200 and the listed ranges
// from 99 to 216; every other index must have text.
bool MustBeEmpty(int n) {
  return n == 0 || n == 64 || (n >= 99 && n <= 128) || (n >= 130 && n <= 132) ||
         (n >= 136 && n <= 142) || (n >= 146 && n <= 153) || (n >= 156 && n <= 159) ||
         (n >= 161 && n <= 186) || n == 199 || n == 200 || (n >= 209 && n <= 216);
}

// Fails both ways: an entry that should be empty but has text, and one that should have text but
// is empty. Every message must have text.
TEST_F(MessageCatalogueTest, OnlyTheLanguageFileEntriesAreEmpty) {
  for (int i = 0; i < TTwCatalogue::StringCount; ++i) {
    SCOPED_TRACE(Catalogue().StringKeyName(i));
    EXPECT_EQ(Catalogue().Str(i).empty(), MustBeEmpty(i)) << "entry " << i;
  }
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    EXPECT_FALSE(Catalogue().Msg(i).Text.empty()) << Catalogue().MessageKeyName(i);
  }
}

// A text copied with its escapes left as characters, or with a line break that lost its
// carriage return, would show up broken in boxes and log lines.
TEST_F(MessageCatalogueTest, LineBreaksAreRealCrLfPairs) {
  // Flags escape sequences left as two literal characters, and any CR or LF that is not part of a
  // CR LF pair.
  auto check = [](std::string_view name, const std::string& text) {
    EXPECT_EQ(text.find("\\r"), std::string::npos) << name;
    EXPECT_EQ(text.find("\\n"), std::string::npos) << name;
    EXPECT_EQ(text.find("\\t"), std::string::npos) << name;
    // msgInvalidDate is skipped for the pair check only, because its text holds LF before CR; the
    // literal-escape checks still apply to it.
    if (name == "msgInvalidDate") return;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\n') {
        EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << name;
      }
      if (text[i] == '\r') {
        EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << name;
      }
    }
  };
  // Starts at 1 because entry 0 has no key name.
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) {
    check(Catalogue().StringKeyName(i), Catalogue().Str(i));
  }
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    check(Catalogue().MessageKeyName(i), Catalogue().Msg(i).Text);
  }
}

// Replaces one string and one message text, checks that both lookups see them, then checks
// ResetToBuiltIn restores both.
TEST_F(MessageCatalogueTest, LanguageTextsReplaceAndResetRestores) {
  TTwCatalogue& cat = Catalogue();
  cat.SetStringText(strError, "Error");
  cat.SetMessageText(askDeleteFiles, "Delete %.0n files (%.0n KB)?");
  EXPECT_EQ(cat.Str(strError), "Error");
  // The free function Str reads the same singleton as the member call.
  EXPECT_EQ(Str(strError), "Error");
  const TMsg& msg = cat.Msg(askDeleteFiles);
  EXPECT_EQ(msg.Text, "Delete %.0n files (%.0n KB)?");
  // Only the text is the language's; the behaviour stays.
  EXPECT_EQ(msg.Style, 0x24u);
  EXPECT_EQ(msg.Icon, 204);
  EXPECT_EQ(msg.BoxMode, 2);
  EXPECT_EQ(msg.LogMode, 0);

  // lblAdvFilenameCpt is empty in the built-in table but can still receive a language text.
  cat.SetStringText(lblAdvFilenameCpt, "Advanced file name comparison");
  EXPECT_EQ(cat.Str(lblAdvFilenameCpt), "Advanced file name comparison");

  cat.ResetToBuiltIn();
  EXPECT_EQ(cat.Str(strError), "错误");
  // Twelve bytes are the four CJK characters at three UTF-8 bytes each, so only the start of the
  // long built-in text is compared.
  EXPECT_EQ(cat.Msg(askDeleteFiles).Text.substr(0, 12), "将要删除");
  // Reset also clears a text given to an entry that is empty when built in.
  EXPECT_EQ(cat.Str(lblAdvFilenameCpt), "");
}

// -1, one past the end and a far value must all read empty and be ignored on write, without
// touching valid entries.
TEST_F(MessageCatalogueTest, IndexesOutsideTheTablesAreHarmless) {
  TTwCatalogue& cat = Catalogue();
  for (int bad : {-1, TTwCatalogue::StringCount, 100000}) {
    EXPECT_EQ(cat.Str(bad), "");
    EXPECT_EQ(cat.StringKeyName(bad), "");
    cat.SetStringText(bad, "x");
  }
  for (int bad : {-1, TTwCatalogue::MessageCount}) {
    // An out-of-range Msg gives an entry whose Style is 0 and whose text is empty. Writing to that
    // index leaves it empty.
    const TMsg& none = cat.Msg(bad);
    EXPECT_EQ(none.Style, 0u);
    EXPECT_EQ(none.Text, "");
    EXPECT_EQ(cat.MessageKeyName(bad), "");
    cat.SetMessageText(bad, "x");
    EXPECT_EQ(cat.Msg(bad).Text, "");
  }
  // Entry 0 stays empty after all the out-of-range writes.
  EXPECT_EQ(cat.Str(0), "");
}

}  // namespace
}  // namespace tw
