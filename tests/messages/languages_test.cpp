// Language files: reading them robustly, finding and choosing them at start-up, and
// loading one into the catalogue (or refusing it whole).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/temp_folder.h"
#include "messages/languages.h"
#include "messages_fixture.h"
#include "platform/code_page.h"

namespace tw {
namespace {

namespace fs = std::filesystem;

// Every catalogue key, with a recognisable text, plus the header.
std::string CompleteFile(const std::string& header, const std::string& prefix = "T:") {
  // Each key's value is the prefix followed by the key's own name, so a test can tell which key a
  // shown text came from; with the default prefix, strError gets T:strError. String keys start at
  // 1, so index 0 gets no line.
  std::string text = header;
  const TTwCatalogue& catalogue = TTwCatalogue::Instance();
  for (int i = 1; i < TTwCatalogue::StringCount; ++i) {
    text += std::string(catalogue.StringKeyName(i)) + "=" + prefix + std::string(catalogue.StringKeyName(i)) + "\n";
  }
  for (int i = 0; i < TTwCatalogue::MessageCount; ++i) {
    text += std::string(catalogue.MessageKeyName(i)) + "=" + prefix + std::string(catalogue.MessageKeyName(i)) + "\n";
  }
  return text;
}

// A header that passes every check. 104 is the build the tests treat as current; the other-build
// tests use 103 to trigger the question.
const std::string kHeader = "language=testish\nID=1031\nbuild=104\n";

class LanguagesTest : public MessagesTest {
 protected:
  // Unit names are reset before and after each test, because a loaded file changes them for the
  // whole process.
  void SetUp() override {
    MessagesTest::SetUp();
    ResetUnitNames();
    ASSERT_TRUE(temp_.Ok());
    dir_ = temp_.Path();
  }
  void TearDown() override {
    ResetUnitNames();
    MessagesTest::TearDown();
  }
  std::string Write(const std::string& name, const std::string& bytes) { return temp_.Write(name, bytes); }
  // Ends in a slash because the functions under test take a folder prefix and append file names to
  // it directly.
  std::string Folder() const { return dir_.string() + "/"; }

  testing::TTempFolder temp_{"tw_lang"};
  fs::path dir_;
};

TEST_F(LanguagesTest, LookupRulesOfTheFileFormat) {
  TLanguageFile file;
  // One line for each lookup rule: the same key twice in different letter case, a space before
  // "=", a line with no "=" at all, trailing spaces, an escaped \n, and a second "=" in the value.
  // CRLF line ends are accepted, and the line without "=" does not make the file fail.
  ASSERT_EQ(file.Parse("language=x\r\nID=1031\r\nbuild=104\r\n"
                       "Key=first\r\nKEY=second\r\nspaced =no\r\nplain line\r\n"
                       "trail= keep  \r\nbreaks=a\\nb\r\neq=a=b\r\n"),
            TLanguageFileStatus::Ok);
  EXPECT_EQ(file.Value("key"), "first");          // letter case ignored, first line wins
  EXPECT_FALSE(file.Has("spaced"));               // a space before "=" belongs to the key
  EXPECT_EQ(file.Value("trail"), " keep  ");      // values are not trimmed
  EXPECT_EQ(file.Text("breaks"), "a\r\nb");       // "\n" is a line break
  EXPECT_EQ(file.Value("eq"), "a=b");             // the first "=" splits
  EXPECT_EQ(file.Value("missing"), "");
  EXPECT_EQ(file.Id(), 1031);
  EXPECT_EQ(file.Build(), 104);
}

// Each word is converted into the legacy code page that its language ID names. The test first
// makes sure the bytes are not valid UTF-8, so the parser must take the code page from the file's
// ID line and give back the original UTF-8.
TEST_F(LanguagesTest, FileNotInUtf8IsReadInTheCodePageOfItsLanguage) {
  struct Case {
    const char* Id;
    std::string Utf8;
  };
  const Case cases[] = {{"2052", "重复文件"}, {"1031", "Größe"}, {"1049", "Размер"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Id);
    std::string legacy;
    ASSERT_TRUE(ConvertFromUtf8(c.Utf8, LegacyCodePageOfLanguage(std::stoi(c.Id)), legacy));
    ASSERT_FALSE(IsValidUtf8(legacy));
    TLanguageFile file;
    ASSERT_EQ(file.Parse("language=x\nID=" + std::string(c.Id) + "\nbuild=104\nword=" + legacy + "\n"),
              TLanguageFileStatus::Ok);
    EXPECT_EQ(file.Value("word"), c.Utf8);
  }
}

TEST_F(LanguagesTest, BadFilesAreRefusedWholeAndTheUserIsTold) {
  const std::string complete = CompleteFile(kHeader);
  struct Case {
    const char* Name;
    std::string Bytes;
  };
  // Every case must be refused as a whole. Truncated keeps only the first half of a complete file,
  // so later keys are missing. Binary garbage passes an explicit length, so the bytes after the
  // embedded zero are kept; a plain C string would stop there.
  const Case cases[] = {
      {"no equals sign", "just some words\nand more words\n"},
      {"empty", ""},
      {"truncated", complete.substr(0, complete.size() / 2)},
      {"huge line", kHeader + "strError=" + std::string(kMaxLangLineLength + 10, 'x') + "\n"},
      {"binary garbage", std::string("language=x\nID=1031\nbuild=104\n\x00\x01\xff\xfe\x02", 35)},
      {"no language", CompleteFile("ID=1031\nbuild=104\n")},
      {"empty language", CompleteFile("language=\nID=1031\nbuild=104\n")},
      {"no ID", CompleteFile("language=x\nbuild=104\n")},
      {"ID not a number", CompleteFile("language=x\nID=10x\nbuild=104\n")},
      {"no build", CompleteFile("language=x\nID=1031\n")},
      {"too large", std::string(kMaxLangFileSize + 1, 'a')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The same file name is rewritten each round, so every case is read fresh.
    const std::string path = Write("bad.twl", c.Bytes);
    // Boxes are counted before the load, so the check is for exactly one new box naming the file.
    const size_t boxesBefore = ui_.Boxes().size();
    EXPECT_EQ(LoadLanguageFile(path), TLangLoad::Refused);
    // The built-in Chinese text stays in use after a refusal.
    EXPECT_EQ(Str(strError), "错误");
    EXPECT_EQ(MsgText(askDeleteFiles), kBuiltInMessages[askDeleteFiles].Text);
    ASSERT_EQ(ui_.Boxes().size(), boxesBefore + 1);
    EXPECT_NE(ui_.Boxes().back().Text.find("bad.twl"), std::string::npos);
  }
  const size_t boxesBefore = ui_.Boxes().size();
  // A file that does not exist is refused in the same way and also gets a message box.
  EXPECT_EQ(LoadLanguageFile(Folder() + "absent.twl"), TLangLoad::Refused);
  EXPECT_EQ(ui_.Boxes().size(), boxesBefore + 1);
}

TEST_F(LanguagesTest, CompleteFileReplacesEveryTextAndUnitName) {
  std::string text = CompleteFile(kHeader);
  // Seven names without the final "\n": only the first six are taken; long names are cut to 6.
  text = "itmByteUnits=b\\nkilobytes\\nm\\ng\\nt\\np\\ne\n" + text;
  const std::string path = Write("de.twl", text);
  TLanguageFile loaded;
  // Passing a TLanguageFile lets the test read the header the loader saw.
  ASSERT_EQ(LoadLanguageFile(path, &loaded), TLangLoad::Loaded);
  EXPECT_EQ(Str(strError), "T:strError");
  EXPECT_EQ(MsgText(msgScriptExecutionFailed), "T:msgScriptExecutionFailed");
  // Index 0 is not a catalogue string, so it stays empty whatever the file holds.
  EXPECT_EQ(Str(0), "");
  EXPECT_EQ(LongUnitName(0), "b");
  EXPECT_EQ(LongUnitName(1), "kiloby");
  EXPECT_EQ(LongUnitName(5), "p");
  EXPECT_EQ(LongUnitName(6), "Ebytes");
  EXPECT_EQ(loaded.Language(), "testish");
  EXPECT_TRUE(ui_.Boxes().empty());
}

TEST_F(LanguagesTest, TextsWhoseDirectivesDoNotFitKeepTheBuiltInTextsAndAreLoggedOnce) {
  struct TCase {
    int Key;
    bool Message;  // else a string
    const char* Text;
    bool Fits;
  };
  // Fits tells whether the translated template takes the same arguments as the built-in one. Only
  // texts that fit replace the built-in ones; the rest keep the built-in text, and the file still
  // loads.
  const TCase cases[] = {
      {logDeleteFiles, true, "Deleting %s %d files...", false},           // directives the program never gives
      {msgDirNotFound, true, "Folder number %d is missing.", false},      // a number where a text comes
      {strLangFileIncomplete, false, "%d texts missing: %s (%s)", false}, // one argument more
      {msgCatNotFound, true, "Catalogue \"%s\" not found.", true},
      {logFilesFound, true, "Files found: %.0n", true},                   // two of three left out
      {strAFNFirst, false, "first %d characters (100%%)", true},          // a literal percent sign
  };
  std::string overrides;
  for (const TCase& c : cases) {
    const TTwCatalogue& catalogue = TTwCatalogue::Instance();
    overrides += std::string(c.Message ? catalogue.MessageKeyName(c.Key) : catalogue.StringKeyName(c.Key)) + "=" +
                 c.Text + "\n";
  }
  // The first line of a key wins, so these come before the complete file's.
  const std::string path = Write("xx.twl", kHeader + overrides + CompleteFile(""));
  ASSERT_EQ(LoadLanguageFile(path), TLangLoad::Loaded);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Text);
    // Key numbers are shared between strings and messages, so Message picks which table to look
    // in.
    const std::string& inUse = c.Message ? MsgText(c.Key) : Str(c.Key);
    const char* builtIn = c.Message ? kBuiltInMessages[c.Key].Text : kBuiltInStrings[c.Key].Text;
    EXPECT_EQ(inUse, c.Fits ? std::string(c.Text) : std::string(builtIn));
  }
  EXPECT_EQ(Str(strError), "T:strError");  // the rest of the file is in use
  // logDeleteFiles kept its built-in text, and Format must handle that with no arguments without
  // throwing.
  EXPECT_NO_THROW((void)Format(MsgText(logDeleteFiles), {}));
  EXPECT_TRUE(ui_.Boxes().empty());
  // A single log line covers all three misfits, giving the file name, their count and their key
  // names, in an order other than the one they were written in.
  const auto lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(IsLogLine(lines[0], '!',
                        Format(MsgText(logLanguageTextsNotFitting),
                               {"xx.twl", 3, "strLangFileIncomplete, msgDirNotFound, logDeleteFiles"})));
}

TEST_F(LanguagesTest, OtherBuildAsksYesNoCancel) {
  const std::string path = Write("old.twl", CompleteFile("language=old\nID=1031\nbuild=103\nstrWebsiteLang=de\n"));
  struct Case {
    int Index;
    TLangLoad Expected;
    bool Loaded;
    bool PageOpened;
  };
  // Index is the button the queued countdown answers with. 0 (Yes) opens the download page for the
  // file's website language, which is why /de/ is expected; 1 (No) loads the file anyway; 2
  // (Cancel) keeps the built-in texts.
  const Case cases[] = {{0, TLangLoad::DownloadPage, false, true},
                        {1, TLangLoad::Loaded, true, false},
                        {2, TLangLoad::Cancelled, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Index);
    // Reset every round, so a load in an earlier case cannot make a later one look loaded.
    TTwCatalogue::Instance().ResetToBuiltIn();
    ui_.QueueCountdownIndex(c.Index);
    std::string page;
    // The callback receives the address the loader wants opened. Only the Yes answer fills it.
    EXPECT_EQ(LoadLanguageFile(path, nullptr, [&](const std::string& address) { page = address; }), c.Expected);
    EXPECT_EQ(Str(strError) == "T:strError", c.Loaded);
    EXPECT_EQ(!page.empty(), c.PageOpened);
    if (c.PageOpened) {
      EXPECT_NE(page.find("/de/"), std::string::npos) << page;
    }
    // The last countdown is the question asked in this round.
    const TCountdownCall call = ui_.Countdowns().back();
    // The catalogue was reset to built-in, yet the labels and caption carry the T: prefix. So the
    // question is worded in the file being asked about.
    EXPECT_EQ(call.Labels, (std::vector<std::string>{"T:lblYes", "T:lblNo", "T:lblCancel"}));
    EXPECT_EQ(call.Caption, "T:strWarning");
    EXPECT_EQ(call.DefaultIndex, 0);
    EXPECT_LT(call.Seconds, 0);
  }
  // Passive mode loads without asking.
  TTwCatalogue::Instance().ResetToBuiltIn();
  // In passive mode no countdown is shown, so the number of questions must not grow.
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  const size_t asked = ui_.Countdowns().size();
  EXPECT_EQ(LoadLanguageFile(path), TLangLoad::Loaded);
  EXPECT_EQ(ui_.Countdowns().size(), asked);
}

// After a No to the build question, even a file with a single key loads. Its one text replaces the
// built-in one and every other text stays built-in, whereas a current-build file missing keys is
// refused.
TEST_F(LanguagesTest, OtherBuildLoadedAnywayKeepsTextsItLacks) {
  const std::string path = Write("old.twl", "language=old\nID=1031\nbuild=103\nstrError=Fehler\n");
  ui_.QueueCountdownIndex(1);
  ASSERT_EQ(LoadLanguageFile(path), TLangLoad::Loaded);
  EXPECT_EQ(Str(strError), "Fehler");
  EXPECT_EQ(MsgText(askDeleteFiles), kBuiltInMessages[askDeleteFiles].Text);
}

TEST_F(LanguagesTest, FindingTheFilesOfTheFolder) {
  // An empty folder still gives the built-in Chinese entry, with ID 0 and no file.
  EXPECT_EQ(FindLanguageFiles(Folder()), (std::vector<TLangFile>{{0, "", "chinese [zh]"}}));
  Write("de.twl", "language=deutsch\nID=1031\nbuild=104\n");
  Write("FR.TWL", "language=francais\nID=1036\nbuild=104\n");
  Write("zero.twl", "language=nothing\nID=0\nbuild=104\n");
  Write("noname.twl", "language=\nID=1040\nbuild=104\n");
  Write("notanumber.twl", "language=x\nID=abc\nbuild=104\n");
  Write("other.txt", "language=x\nID=1041\nbuild=104\n");
  // The .twl extension counts in any letter case. Files with ID 0, an empty language name, a
  // non-numeric ID or another extension are left out. The bracketed code is the file name without
  // extension, in lower case, so FR.TWL shows [fr].
  std::vector<TLangFile> entries = FindLanguageFiles(Folder());
  // The built-in entry is first, so only the entries after it are sorted by ID, since directory
  // order is not fixed.
  std::sort(entries.begin() + 1, entries.end(), [](const auto& a, const auto& b) { return a.Id < b.Id; });
  EXPECT_EQ(entries, (std::vector<TLangFile>{{0, "", "chinese [zh]"},
                                              {1031, "de.twl", "deutsch [de]"},
                                              {1036, "FR.TWL", "francais [fr]"}}));
  // A file named zh.twl comes first instead of the built-in entry, and its label shows the file's
  // code, not its language.
  Write("zh.twl", "language=english\nID=1033\nbuild=104\n");
  EXPECT_EQ(FindLanguageFiles(Folder()).front(), (TLangFile{1033, "zh.twl", "english [zh]"}));
}

TEST_F(LanguagesTest, LanguageFromTheCommandLine) {
  const std::vector<TLangFile> entries{{0, "", "chinese [zh]"}, {1031, "de.twl", "deutsch [de]"},
                                        {1033, "en.twl", "english [en]"}};
  const std::pair<const char*, int32_t> cases[] = {
      {"-lang \"de\"", 1031},
      {"-run -lang   \"en\" -x", 1033},
      {"-lang en", 1033},                // typed plainly in a shell
      {"/LANG \"de\"", 1031},            // the switch's letters in any case
      {"-lang \"zh\"", 0},
      {"-lang zh", 0},
      {"-lang \"DE\"", -1},              // the file name's letter case counts
      {"-lang \"xx\"", -1},
      {"-lang \"de", -1},                // quote not closed
      {"-lang", -1},
      {"-addfolder \"-lang de\" -run", -1},  // inside quotes it is a path
      {"-language de", -1},
      {"-lang \"en\" -lang \"de\"", 1033},   // only the first one counts
      {"", -1},
  };
  // The result is the ID of the entry whose code follows the -lang switch, or -1 when there is no
  // usable switch. zh gives 0, the ID of the built-in entry.
  for (const auto& [line, id] : cases) EXPECT_EQ(LangFromCommandLine(line, entries), id) << line;
}

TEST_F(LanguagesTest, PickingTheEntryForAnId) {
  const std::vector<TLangFile> entries{{0, "", "chinese [zh]"}, {1031, "de.twl", "deutsch [de]"},
                                        {2057, "gb.twl", "british [gb]"}, {1033, "en.twl", "english [en]"}};
  struct Case {
    int32_t Id;
    size_t Index;
    int32_t Result;
  };
  // PickLanguage returns the index of the chosen entry and rewrites id to that entry's ID. The
  // primary language is the low ten bits of a Windows language ID: 3079 and 1031 both give 7
  // (German), while 3081, 2057 and 1033 all give 9 (English), so 3081 takes the first English
  // entry, gb.twl.
  const Case cases[] = {{1031, 1, 1031}, {3079, 1, 1031},  // Austrian German: by primary language
                        {1033, 3, 1033},                   // the exact ID before the primary language
                        {3081, 2, 2057},                   // Australian English: first English entry
                        {1036, 0, 0},                      // nothing fits: the built-in texts
                        {0, 0, 0}};
  for (const Case& c : cases) {
    int32_t id = c.Id;
    EXPECT_EQ(PickLanguage(entries, id), c.Index) << c.Id;
    EXPECT_EQ(id, c.Result) << c.Id;
  }
}

TEST_F(LanguagesTest, StartUpDecisionAndFallBackWhenTheFileIsBad) {
  Write("de.twl", CompleteFile("language=deutsch\nID=1031\nbuild=104\n", "D:"));
  Write("en.twl", "language=english\nID=1033\nbuild=104\nonly=one\n");  // incomplete
  struct Case {
    const char* CommandLine;
    int32_t Stored;
    int32_t Id;
    const char* Error;
  };
  // Each row gives the command line, the ID stored by an earlier run, and the chosen ID with the
  // strError text that results. A -lang switch wins over the stored ID; without one, the stored ID
  // is matched as in PickLanguage, so 3079 gets de.twl. en.twl lacks keys and is refused, leaving
  // the built-in texts and an ID of 0.
  const Case cases[] = {
      {"-lang de", -1, 1031, "D:strError"},
      {"-lang \"zh\"", 1031, 0, "错误"},
      {"", 1031, 1031, "D:strError"},
      {"", 3079, 1031, "D:strError"},
      {"-lang en", 1031, 0, "错误"},  // refused: the built-in texts stay
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CommandLine);
    // Reset each round, so a file loaded in an earlier case does not leak into the next.
    TTwCatalogue::Instance().ResetToBuiltIn();
    TLanguageChoice choice = ChooseLanguage(Folder(), c.CommandLine, c.Stored);
    LoadChosenLanguage(Folder(), choice);
    EXPECT_EQ(choice.Id, c.Id);
    EXPECT_EQ(Str(strError), c.Error);
  }
}

}  // namespace
}  // namespace tw
