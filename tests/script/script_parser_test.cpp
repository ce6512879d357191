// The grammar, the parser and the commands' parameters: command lines against what ends up
// queued, or against the one message that stops the parse.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/case_names.h"
#include "common/temp_folder.h"
#include "messages/messages_fixture.h"
#include "script/tw_scr_commands.h"
#include "script/tw_scr_parent.h"

namespace tw {
namespace {

// A compact picture of a queued command and its fields.
std::string Describe(const TTwScrObject& item) {
  // Each branch tries one concrete command type with dynamic_cast and prints its fields, so every
  // expected queue string below is written in this format. A command that no branch matches but
  // that casts to TTwScrCommand prints only its name. Anything else prints an empty string.
  std::ostringstream out;
  if (auto* c = dynamic_cast<const TTwScrCmd_SetExecMode*>(&item)) {
    out << "execmode " << c->Mode;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_SetLogfile*>(&item)) {
    // Overwrite prints as 1 or 0 because the stream has no boolalpha set, as in "logfile 1
    // /tmp/L.log".
    out << "logfile " << c->Overwrite << " " << c->Path;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_SetPage*>(&item)) {
    out << "page " << c->PageIndex;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_SetCompOptions*>(&item)) {
    // The int cast makes a byte-sized field print as a number rather than as a character; the
    // other int casts below do the same.
    out << "setcompare " << int(c->Criteria);
  } else if (auto* c = dynamic_cast<const TTwScrCmd_ClearFolderBox*>(&item)) {
    out << (c->ClearAll ? "clearfolders " : "ignorefolders ") << int(c->Lists);
  } else if (auto* c = dynamic_cast<const TTwScrCmd_AddFolder*>(&item)) {
    // The letter is l when Library is set and f otherwise, followed by State as a number. A path
    // alone after -addfolder gives "f1".
    out << "addfolder " << (c->Library ? "l" : "f") << int(c->State) << " " << c->Path;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_ScanArchives*>(&item)) {
    out << "scanarchives " << c->Value;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_ClearMaskBox*>(&item)) {
    out << (c->ClearAll ? "clearmasks " : "ignoremasks ") << int(c->Lists);
  } else if (auto* c = dynamic_cast<const TTwScrCmd_AddMask*>(&item)) {
    // The letter is x when Exclude is set and l otherwise, with Checked right after it and no
    // space, so "x1" means excluded and checked.
    out << "addmask " << (c->Exclude ? "x" : "l") << c->Checked << " " << c->Mask;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_SaveLog*>(&item)) {
    out << "savelog " << c->Overwrite << " " << c->Path;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_SortResults*>(&item)) {
    char key[8];
    // The key prints as two lowercase hex digits with a leading zero, so a key of 4 reads "04".
    // The eight-byte buffer has room for the digits and the terminator.
    std::snprintf(key, sizeof key, "%02x", c->Key);
    out << (c->Regroup ? "groupby " : "sortby ") << key;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_CheckFiles*>(&item)) {
    // Which is printed as it is, with no space after "check", so -checkselected shows as "checks
    // 1".
    out << "check" << c->Which << " " << c->Check;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_CheckByCriteria*>(&item)) {
    const TCheckCriteria& k = c->Criteria;
    // Check and SelectedOnly run together, so "01" is Check 0 with SelectedOnly 1, followed by the
    // criteria bits as a number. The size range is added only when its bit is set, as in "10 8
    // 1024-10240".
    out << "checkbycriteria " << c->Check << k.SelectedOnly << " " << int(k.Criteria);
    if (k.Criteria & ccSizeRange) out << " " << k.MinSize << "-" << k.MaxSize;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_CheckedFilesAction*>(&item)) {
    // The name comes from the command itself, so this one branch prints the move, delete, recycle
    // and shortcut commands. An empty Destination leaves a trailing space, as in
    // "DeleteCheckedFiles 2 ".
    out << c->GetName() << " " << c->Mode << " " << c->Destination;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_ImportResults*>(&item)) {
    // An import given no path holds no value and prints "-".
    out << "importresults " << c->Path.value_or("-");
  } else if (auto* c = dynamic_cast<const TTwScrCmd_ExportResults*>(&item)) {
    out << "exportresults " << c->Format << " " << c->Path;
  } else if (auto* c = dynamic_cast<const TTwScrCmd_CreateCatfile*>(&item)) {
    const TCatFileOptions& o = c->Options;
    // EntrySelection, DataFlags and PathMode run together as digits, followed by the base path and
    // the file name, each after one space. An empty base path therefore gives two spaces, as in
    // "createcatfile 000  /out.twc".
    out << "createcatfile " << int(o.EntrySelection) << int(o.DataFlags) << int(o.PathMode) << " " << o.BasePath << " "
        << o.FileName;
  } else if (auto* c = dynamic_cast<const TTwScrCommand*>(&item)) {
    out << c->GetName();
  }
  return out.str();
}

// Walks the queue from Head along each Next and joins the descriptions with " | ". An empty queue
// yields an empty string, which is what the case with no switches expects.
std::string DescribeQueue(const TTwScrParent& parent) {
  std::string out;
  for (const TTwScrObject* item = parent.Head(); item != nullptr; item = item->Next.get()) {
    if (!out.empty()) out += " | ";
    out += Describe(*item);
  }
  return out;
}

// One parse case. Switches go after the quoted program path. Queue is compared only when Ok is
// true, and Message and Argument only when it is false. With no Argument, the message text is
// compared unformatted.
struct TParseCase {
  const char* Switches;
  bool Ok;
  const char* Queue;                // when Ok
  int Message = -1;                 // when not Ok
  const char* Argument = nullptr;   // the message's one argument, if any
};

// MessagesTest supplies ui_, whose Boxes() returns the message boxes recorded so far. Each
// instantiation below runs this one test once per case.
class ScriptParserTest : public MessagesTest, public ::testing::WithParamInterface<TParseCase> {};

TEST_P(ScriptParserTest, ParsesIntoQueueOrStopsWithItsMessage) {
  const TParseCase& c = GetParam();
  TTwCommandLine line;
  // The parser reads a whole command line with the program first, so a quoted path goes in front.
  // The empty case shows that the program word alone queues nothing.
  const bool ok = line.ParseCommandLine(std::string("\"/usr/bin/twinsift\" ") + c.Switches);
  // A fatal check, because everything after it depends on which way the parse went.
  ASSERT_EQ(ok, c.Ok);
  const auto boxes = ui_.Boxes();
  if (c.Ok) {
    EXPECT_EQ(DescribeQueue(line), c.Queue);
    // Text streamed after an EXPECT is built only when the check fails, so front() is read only
    // when the list is not empty.
    EXPECT_TRUE(boxes.empty()) << boxes.front().Text;
    return;
  }
  // A failed parse shows exactly one box: the message for the switch that stopped it.
  ASSERT_EQ(boxes.size(), 1u);
  // With an Argument the stored message is formatted with it, e.g. msgParseUnknownCommandC with
  // "frobnicate". Without one, as for the unclosed quote, the raw text is expected.
  const std::string expected =
      c.Argument == nullptr ? MsgText(c.Message) : Format(MsgText(c.Message), {c.Argument});
  EXPECT_EQ(boxes[0].Text, expected);
}

// These cases show the following. Both "-" and "/" start a switch, and names fold case, so "-RUN
// /Run -run" queues Run three times. A name must match whole, so "-runx" is unknown. Quotes keep "
// -b" inside one parameter, and an empty quoted parameter counts as missing. "-lang" is accepted
// and queues nothing shown here. The number given to -page is stored one lower, so "-page 3"
// becomes page 2.
INSTANTIATE_TEST_SUITE_P(
    Grammar, ScriptParserTest,
    ::testing::Values(
        TParseCase{"", true, ""},
        TParseCase{"-RUN /Run -run", true, "Run | Run | Run"},
        TParseCase{"-addfolder \"/a -b/C\"", true, "addfolder f1 /a -b/C"},
        // Without quotes " /data" starts a switch of its own.
        TParseCase{"-addfolder /data", false, "", msgParseMissingParam, "addfolder "},
        TParseCase{"-addfolder \"\"", false, "", msgParseMissingParam, "addfolder \"\""},
        TParseCase{"-addfolder \"/a", false, "", msgParseMissingQuoteC},
        TParseCase{"-frobnicate now", false, "", msgParseUnknownCommandC, "frobnicate"},
        TParseCase{"-runx", false, "", msgParseUnknownCommandC, "runx"},
        TParseCase{"-onerror", false, "", msgParseUnknownCommandC, "onerror"},
        TParseCase{"-lang \"de\" -run", true, "Run"},
        TParseCase{"-execmode Passive", true, "execmode 2"},
        TParseCase{"-execmode", false, "", msgParseMissingParam, "execmode"},
        TParseCase{"-execmode y", false, "", msgParseMissingParam, "execmode y"},
        TParseCase{"-logfile o \"/tmp/L.log\"", true, "logfile 1 /tmp/L.log"},
        TParseCase{"-page 3", true, "page 2"}),
    testing::NamedBy(&TParseCase::Switches));

// These cases show the following. Option letters may come in any order: "sortby b s" and "s b"
// give the same key. Letters left out take defaults: -setcompare alone gives 0. A missing required
// parameter gives msgParseMissingParam, while a bad word after it gives msgParseError. Delete,
// recycle and shortcut keep no destination. A relative base path is normalised, so "//base/./x/.."
// becomes "/base/". The k suffix multiplies by 1024: "1k"-"10k" becomes 1024-10240.
INSTANTIATE_TEST_SUITE_P(
    Commands, ScriptParserTest,
    ::testing::Values(
        TParseCase{"-setcompare s c", true, "setcompare 10"},
        TParseCase{"-setcompare", true, "setcompare 0"},
        TParseCase{"-setcompare n d", true, "setcompare 5"},
        TParseCase{"-clearfolders -ignorefolders l", true, "clearfolders 3 | ignorefolders 2"},
        TParseCase{"-clearmasks x -ignoremasks l", true, "clearmasks 2 | ignoremasks 1"},
        TParseCase{"-addfolder l i \"/x\"", true, "addfolder l3 /x"},
        TParseCase{"-addfolder x s \"/x\"", true, "addfolder f0 /x"},
        TParseCase{"-addmask \"*.TXT\" u", true, "addmask l0 *.TXT"},
        TParseCase{"-addmask e \"*.o\"", true, "addmask x1 *.o"},
        TParseCase{"-scanarchives n -scanarchives", true, "scanarchives 0 | scanarchives 1"},
        TParseCase{"-nosavereg -dontsavereg -showlog -close", true, "UncheckSaveReg | UncheckSaveReg | ShowLog | Close"},
        TParseCase{"-savelog o \"/l.txt\"", true, "savelog 1 /l.txt"},
        TParseCase{"-savelog o", false, "", msgParseMissingParam, "savelog o"},
        TParseCase{"-sortby b s", true, "sortby 82"},
        TParseCase{"-sortby s b", true, "sortby 82"},
        TParseCase{"-sortby r c a", true, "sortby 04"},
        TParseCase{"-groupby P -groupby length", true, "groupby 01 | groupby 06"},
        TParseCase{"-sortby b", false, "", msgParseMissingParam, "sortby b"},
        TParseCase{"-sortby q", false, "", msgParseMissingParam, "sortby q"},
        TParseCase{"-checkall c -checkall u", true, "checka 1 | checka 0"},
        TParseCase{"-checkselected -checkfirst n -checklast", true, "checks 1 | checkf 0 | checkl 1"},
        TParseCase{"-checkall x", false, "", msgParseError, "checkall x"},
        // A word that fails after the required parameter was given is a parse error.
        TParseCase{"-execmode p y", false, "", msgParseError, "execmode p y"},
        TParseCase{"-exportresults \"/o\" q", false, "", msgParseError, "exportresults \"/o\" q"},
        TParseCase{"-movechecked p \"/dest\"", true, "MoveCheckedFiles 2 /dest"},
        TParseCase{"-movechecked p", false, "", msgParseMissingParam, "movechecked p"},
        TParseCase{"-deletechecked p \"ignored\" -recyclechecked c -shortcutchecked", true,
                   "DeleteCheckedFiles 2  | RecycleCheckedFiles 1  | ShortcutCheckedFiles 0 "},
        TParseCase{"-importresults -importresults \"/r.twr\"", true, "importresults - | importresults /r.twr"},
        TParseCase{"-exportresults t \"/o.txt\"", true, "exportresults 1 /o.txt"},
        TParseCase{"-exportresults b", false, "", msgParseMissingParam, "exportresults b"},
        TParseCase{"-createcatfile c d f relative=\"//base/./x/..\" \"/out.twc\"", true, "createcatfile 232 /base/ /out.twc"},
        TParseCase{"-createcatfile l \"/out.twc\"", true, "createcatfile 000  /out.twc"},
        TParseCase{"-createcatfile r \"/out.twc\"", false, "", msgParseMissingParam, "createcatfile r \"/out.twc\""},
        TParseCase{"-createcatfile r=\"\" \"/out.twc\"", false, "", msgParseMissingParam, "createcatfile r=\"\" \"/out.twc\""},
        TParseCase{"-checkbycriteria c", false, "", msgParseMissingParam, "checkbycriteria c"},
        TParseCase{"-checkbycriteria s n 文件名=\"*.BAK\" 路径=\"/mnt/*\"", true, "checkbycriteria 01 3"},
        TParseCase{"-checkbycriteria 大小=\"1k\"-\"10k\"", true, "checkbycriteria 10 8 1024-10240"},
        TParseCase{"-checkbycriteria 大小=\"1k\"\"10k\"", false, "", msgParseMissingParam, "checkbycriteria 大小=\"1k\"\"10k\""},
        // An unknown criterion word is refused, not read as "no" by its first letter.
        TParseCase{"-checkbycriteria filename=\"*.txt\"", false, "", msgParseMissingParam,
                   "checkbycriteria filename=\"*.txt\""},
        TParseCase{"-uninstall -shutdown", true, "Uninstall | Shutdown"}),
    testing::NamedBy(&TParseCase::Switches));

// A bad mask pattern shows its own box first, naming the pattern without its quotes, and then the
// parse message for the whole switch. That makes two boxes, where other failures show one. The
// program word here is unquoted.
TEST_F(MessagesTest, InvalidMaskOfCheckByCriteriaShowsItsMessageAndFailsTheParse) {
  TTwCommandLine line;
  EXPECT_FALSE(line.ParseCommandLine("twinsift -checkbycriteria 文件名=\"[a\""));
  const auto boxes = ui_.Boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].Text, Format(MsgText(msgInvalidMask), {"[a"}));
  EXPECT_EQ(boxes[1].Text, Format(MsgText(msgParseMissingParam), {"checkbycriteria 文件名=\"[a\""}));
}

// A lower bound above the upper one is not refused. The queue matches the ordered case, one
// information line goes to the log, and no box appears.
TEST_F(MessagesTest, SwappedRangeIsPutInOrderAndLoggedAsInformation) {
  TTwCommandLine line;
  ASSERT_TRUE(line.ParseCommandLine("twinsift -checkbycriteria 大小=\"10k\"-\"1k\""));
  EXPECT_EQ(DescribeQueue(line), "checkbycriteria 10 8 1024-10240");
  const auto lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(IsLogLine(lines[0], 'i', "区间下边界 \"10k\" 大于上边界 \"1k\". 两个值将被交换以纠正这个错误."));
  EXPECT_TRUE(ui_.Boxes().empty());
}

// Switch names, whether they start with "-" or "/", and option letters such as L fold case. Quoted
// folder and mask texts are kept exactly as typed.
TEST_F(MessagesTest, QuotedTextsKeepTheirCaseWhileNamesAndLettersFold) {
  TTwCommandLine line;
  ASSERT_TRUE(line.ParseCommandLine("TWINSIFT -AddFolder L \"/Data/Photos\" /AddMask \"*.JPG\" N"));
  EXPECT_EQ(DescribeQueue(line), "addfolder l1 /Data/Photos | addmask l0 *.JPG");
}

// "-bogus" stops the parse, so the faulty "-checkall x" after it is never read and only one box
// appears.
TEST_F(MessagesTest, ParseStopsAtTheFirstFaultySwitch) {
  TTwCommandLine line;
  EXPECT_FALSE(line.ParseCommandLine("twinsift -run -bogus -checkall x"));
  EXPECT_EQ(ui_.Boxes().size(), 1u);
}

// The program path and any word containing a space are quoted. In a key=value word only the value
// is quoted. A word already in quotes is left as it is, and an empty word becomes a pair of
// quotes. Short plain words such as "l" and "x7" stay bare.
TEST(CommandLineFromArgs, QuotesWhatTheGrammarWouldOtherwiseSplit) {
  const char* argv[] = {"/opt/my tools/twinsift", "-addfolder", "/data/my -dir", "l", "x7",
                        "文件名=*.txt", "r=/base", "\"already\"", "", "-run"};
  EXPECT_EQ(CommandLineFromArgs(10, argv),
            "\"/opt/my tools/twinsift\" -addfolder \"/data/my -dir\" l x7 文件名=\"*.txt\" r=\"/base\" "
            "\"already\" \"\" -run");
}

// The rebuilt line depends on which folders exist in the current directory. The test therefore
// moves into a temporary folder that holds only "s", and moves back at the end.
TEST(CommandLineFromArgs, AddFolderWithOnlyPlainWordsQuotesTheFolderMeant) {
  const std::filesystem::path saved = std::filesystem::current_path();
  const testing::TTempFolder temp("tw_args");
  std::filesystem::create_directories(temp / "s");
  std::filesystem::current_path(temp.Path());
  // For -addfolder followed only by plain words, a word that is not an option letter is quoted as
  // the folder ("photos", "Photos", "照片"). When every word is an option letter, the one naming an
  // existing folder is quoted ("s"), and otherwise none is ("r"). Words after other switches, such
  // as -addmask, stay bare.
  const struct {
    std::vector<const char*> Args;
    const char* Line;
  } table[] = {
      {{"tw", "-addfolder", "photos"}, "\"tw\" -addfolder \"photos\""},
      {{"tw", "-AddFolder", "l", "s", "Photos", "-run"}, "\"tw\" -AddFolder l s \"Photos\" -run"},
      {{"tw", "-addfolder", "photos", "l"}, "\"tw\" -addfolder \"photos\" l"},
      // Only option letters: a word naming a folder here is the folder.
      {{"tw", "-addfolder", "l", "s"}, "\"tw\" -addfolder l \"s\""},
      {{"tw", "-addfolder", "l", "r"}, "\"tw\" -addfolder l r"},
      // A quoted folder is there already: every word stays an option, as scripts wrote them.
      {{"tw", "-addfolder", "s", "/data", "-addfolder", "x", "/data/tmp"},
       "\"tw\" -addfolder s \"/data\" -addfolder x \"/data/tmp\""},
      {{"tw", "-addmask", "photos"}, "\"tw\" -addmask photos"},
      {{"tw", "-execmode", "p", "-addfolder", "照片"}, "\"tw\" -execmode p -addfolder \"照片\""},
  };
  for (const auto& row : table) {
    // The expected line labels each row, so a failure shows which row it came from.
    SCOPED_TRACE(row.Line);
    EXPECT_EQ(CommandLineFromArgs(static_cast<int>(row.Args.size()), row.Args.data()), row.Line);
  }
  // Restores the starting directory so that later tests do not run inside the temporary folder.
  std::filesystem::current_path(saved);
}

// The rebuilt line goes back through the parser. The folder containing a space and " -c" comes
// back as one path, and the export keeps its format and path.
TEST(CommandLineFromArgs, RebuiltLineParsesBackIntoTheArguments) {
  const char* argv[] = {"twinsift", "-addfolder", "/data/a b -c", "-exportresults", "t", "/tmp/o.txt"};
  TTwCommandLine line;
  ASSERT_TRUE(line.ParseCommandLine(CommandLineFromArgs(6, argv)));
  EXPECT_EQ(DescribeQueue(line), "addfolder f1 /data/a b -c | exportresults 1 /tmp/o.txt");
}

}  // namespace
}  // namespace tw
