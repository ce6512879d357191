/*
 * Checks the message routines on the TTwMessages, TTwCatalogue and TTwLog singletons, with a fake
 * user interface that records boxes and countdowns. Parameterized suites cross each box mode and
 * log mode with six run states built from exec mode 0, 1 or 2 and a script flag. They assert
 * whether ShowMsg shows and logs and whether AskMsg asks or takes its default and logs "[label]".
 * Further tests cover log line signs, how LogMsgFmt picks its error code, exception reports,
 * templates that throw EFormatError before any side effect, and the answers given when nobody can
 * be asked or no user interface is set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "messages/exception_report.h"
#include "messages_fixture.h"
#include "platform/delphi_format.h"
#include "platform/user_interface.h"

namespace tw {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The six states the unattended rule can meet.
struct TRunState {
  // Used as the gtest parameter name, so it must be a valid identifier and unique within the
  // table.
  const char* Name;
  int ExecMode;
  bool ScriptActive;
  // Expected result of IsUnattended for this state.
  bool Unattended;
};

// Unattended only with exec mode 2, or with mode 0 while a script runs; mode 1 is attended even
// with a script.
const TRunState kRunStates[] = {
    {"d_idle", 0, false, false}, {"d_script", 0, true, true},  {"i_idle", 1, false, false},
    {"i_script", 1, true, false}, {"p_idle", 2, false, true}, {"p_script", 2, true, true},
};

class RunStateTest : public MessagesTest {
 protected:
  // Sets both halves of the run state. The fixture's TearDown puts them back to mode 'd' without a
  // script.
  void Enter(const TRunState& state) {
    TTwMessages::Instance().SetExecMode(state.ExecMode);
    TTwMessages::Instance().SetScriptActive(state.ScriptActive);
  }
};

class UnattendedRuleTest : public RunStateTest,
                           public ::testing::WithParamInterface<TRunState> {};

TEST_P(UnattendedRuleTest, FollowsExecModeAndScript) {
  Enter(GetParam());
  EXPECT_EQ(IsUnattended(), GetParam().Unattended);
}

// Names each instance after its state, e.g.
// "States/UnattendedRuleTest.FollowsExecModeAndScript/p_idle".
INSTANTIATE_TEST_SUITE_P(States, UnattendedRuleTest, ::testing::ValuesIn(kRunStates),
                         [](const auto& info) { return std::string(info.param.Name); });

// Modes 3 and -1 are refused with false and leave mode 2, set just before, in place.
TEST_F(MessagesTest, ExecModeRefusesUnknownModes) {
  ASSERT_TRUE(TTwMessages::Instance().SetExecMode(2));
  EXPECT_FALSE(TTwMessages::Instance().SetExecMode(3));
  EXPECT_FALSE(TTwMessages::Instance().SetExecMode(-1));
  EXPECT_EQ(TTwMessages::Instance().ExecMode(), 2);
}

// ShowMsg: one message per (BoxMode, LogMode) pair in use.
struct TShowCase {
  const char* Name;
  int Key;
  bool ShownAttended, LoggedAttended, ShownUnattended, LoggedUnattended;
};

// Read off the rows, box mode 1 never shows, 0 shows only when attended and 2 always shows. Log
// mode 2 always logs and 0 logs only when unattended.
const TShowCase kShowCases[] = {
    {"box1_log2", logStartScan, false, true, false, true},
    {"box0_log2", msgNoFilesFound, true, true, false, true},
    {"box2_log0", msgDirNotFound, true, false, true, true},
    {"box0_log0", msgInvalidDate, true, false, false, true},
};

// Every show case runs in every run state, 4 × 6 = 24 instances.
class ShowMsgTest : public RunStateTest,
                    public ::testing::WithParamInterface<std::tuple<TShowCase, TRunState>> {};

TEST_P(ShowMsgTest, ShowsAndLogsByModes) {
  const auto& [msgCase, state] = GetParam();
  Enter(state);
  const TMsg& msg = TTwCatalogue::Instance().Msg(msgCase.Key);
  // The text with a bare %s shows that ShowMsg passes its template through unformatted. The msg
  // reference still yields the unchanged style and icon.
  TTwCatalogue::Instance().SetMessageText(msgCase.Key, "untouched %s text");
  bool shown = state.Unattended ? msgCase.ShownUnattended : msgCase.ShownAttended;
  bool logged = state.Unattended ? msgCase.LoggedUnattended : msgCase.LoggedAttended;

  ShowMsg(msgCase.Key);

  std::vector<TBoxCall> boxes = ui_.Boxes();
  ASSERT_THAT(boxes, SizeIs(shown ? 1 : 0));
  if (shown) {
    EXPECT_EQ(boxes[0].Text, "untouched %s text");
    EXPECT_EQ(boxes[0].Style, msg.Style);
    EXPECT_EQ(boxes[0].OwnIcon, msg.Icon);
    // The box caption comes from the icon class of the message style, not from the message itself.
    EXPECT_EQ(boxes[0].Caption, IconClassCaption(IconClassOfStyle(msg.Style)));
  }
  std::vector<std::string> lines = NewLogLines();
  ASSERT_THAT(lines, SizeIs(logged ? 1 : 0));
  if (logged) {
    EXPECT_TRUE(IsLogLine(lines[0], IconClassSign(IconClassOfStyle(msg.Style)),
                          "untouched %s text"));
    // A plain ShowMsg log entry carries no error code or report.
    EXPECT_NE(dynamic_cast<const TTwLogNoDetails*>(NewDetails(0)), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ShowMsgTest, ::testing::Combine(::testing::ValuesIn(kShowCases),
                                           ::testing::ValuesIn(kRunStates)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    });

// ShowMsg must write its log line before the box appears, so a reader of the log sees the message
// even while the box is open.
TEST_F(MessagesTest, ShowMsgLogsBeforeItShows) {
  TTwMessages::Instance().SetScriptActive(true);  // 'd' with a script: unattended
  std::size_t linesWhenShown = 0;
  ui_.SetBoxHandler([&linesWhenShown](const TBoxCall&) {
    linesWhenShown = TTwLog::Instance().Count();
    return idOK;
  });

  ShowMsg(msgDirNotFound);  // BoxMode 2: shown although unattended, and logged

  ASSERT_THAT(ui_.Boxes(), SizeIs(1));
  // At the moment the box handler ran, exactly one line had already been added since the test
  // began.
  EXPECT_EQ(linesWhenShown, logStart_ + 1);
}

// Unlike ShowMsg, ShowMsgFmt fills the template with its arguments before showing it.
TEST_F(MessagesTest, ShowMsgFmtFormatsTheTemplate) {
  TTwCatalogue::Instance().SetMessageText(msgDirNotFound, "folder \"%s\" has %d files");
  ShowMsgFmt(msgDirNotFound, {"/data/", 12});
  ASSERT_THAT(ui_.Boxes(), SizeIs(1));
  EXPECT_EQ(ui_.Boxes()[0].Text, "folder \"/data/\" has 12 files");
}

// AskMsg: which states take the default (without a box) for each kind of question.
struct TAskCase {
  const char* Name;
  int Key;
  int Default;
  std::vector<std::string> DefaultTakenIn;  // names of run states
};

// A default of 0 means no default, so the question is always asked. Box mode 0 takes its default
// in every unattended state, box mode 2 only in exec mode 2, and logStartScan (box mode 1) never.
const TAskCase kAskCases[] = {
    {"box0_yes", askReallyAbort, idYes, {"d_script", "p_idle", "p_script"}},
    {"box2_yes", askDeleteFiles, idYes, {"p_idle", "p_script"}},
    {"box2_cancel", askIncompatibleLanguageFile, idCancel, {"p_idle", "p_script"}},
    {"box1_yes", logStartScan, idYes, {}},
    {"box0_nodefault", askReallyAbort, 0, {}},
    {"box2_nodefault", askDeleteFiles, 0, {}},
};

class AskMsgTest : public RunStateTest,
                   public ::testing::WithParamInterface<std::tuple<TAskCase, TRunState>> {};

TEST_P(AskMsgTest, AsksOrTakesTheDefault) {
  const auto& [askCase, state] = GetParam();
  Enter(state);
  const TMsg& msg = TTwCatalogue::Instance().Msg(askCase.Key);
  TTwCatalogue::Instance().SetMessageText(askCase.Key, "Go on?");
  // The fake answers idNo, so an answer of idNo proves a box was really asked and the default was
  // not used.
  ui_.SetBoxAnswer(idNo);
  bool taken = std::find(askCase.DefaultTakenIn.begin(), askCase.DefaultTakenIn.end(),
                         std::string(state.Name)) != askCase.DefaultTakenIn.end();

  int answer = AskMsg(askCase.Key, askCase.Default);

  if (taken) {
    EXPECT_EQ(answer, askCase.Default);
    EXPECT_THAT(ui_.Boxes(), IsEmpty());
    std::vector<std::string> lines = NewLogLines();
    ASSERT_THAT(lines, SizeIs(1));
    // A taken default is logged as the question with the label of the answer in brackets, under
    // the '?' sign.
    EXPECT_TRUE(IsLogLine(lines[0], '?', "Go on? [" + AnswerLabel(askCase.Default) + "]"));
    return;
  }
  EXPECT_EQ(answer, idNo);
  ASSERT_THAT(ui_.Boxes(), SizeIs(1));
  EXPECT_EQ(ui_.Boxes()[0].Text, "Go on?");
  EXPECT_EQ(ui_.Boxes()[0].Style, msg.Style);
  EXPECT_EQ(ui_.Boxes()[0].OwnIcon, msg.Icon);
  // An asked question leaves no log line.
  EXPECT_THAT(NewLogLines(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Modes, AskMsgTest, ::testing::Combine(::testing::ValuesIn(kAskCases),
                                          ::testing::ValuesIn(kRunStates)),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + "_" + std::get<1>(info.param).Name;
    });

// The logged sign follows the question being answered, '?', and the entry's icon class is 2, even
// though the style of the message differs from the plain question style.
TEST_F(MessagesTest, DefaultAnswerOfAWarningIsLoggedWithTheQuestionSign) {
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  // askAllFilesOfPairChecked2Delete is a warning (0x34) with its own icon.
  EXPECT_EQ(AskMsg(askAllFilesOfPairChecked2Delete, idNo), idNo);
  ASSERT_THAT(NewLogLines(), SizeIs(1));
  EXPECT_EQ(NewLogLines()[0][0], '?');
  EXPECT_EQ(dynamic_cast<const TTwLogNoDetails&>(*NewDetails(0)).GetIconClass(), 2);
}

TEST_F(MessagesTest, DeleteQuestionInModePIsLoggedWithTheYesLabel) {
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  // In exec mode 2 the delete question takes idYes without a box, and the formatted text is what
  // gets logged.
  EXPECT_EQ(AskMsgFmt(askDeleteFiles, {3.0, 1200.0}, idYes), idYes);
  std::string question = Format(MsgText(askDeleteFiles), {3.0, 1200.0});
  std::string oneLine;
  // Builds the expected one-line form: each CR LF pair becomes one space, and the loop skips the
  // LF by the extra ++i.
  for (std::size_t i = 0; i < question.size(); ++i) {
    if (question.compare(i, 2, "\r\n") == 0) {
      oneLine += ' ';
      ++i;
    } else {
      oneLine += question[i];
    }
  }
  ASSERT_THAT(NewLogLines(), SizeIs(1));
  EXPECT_TRUE(IsLogLine(NewLogLines()[0], '?', oneLine + " [是]"));
}

TEST_F(MessagesTest, DefaultWithoutLabelIsLoggedWithEmptyBrackets) {
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  TTwCatalogue::Instance().SetMessageText(askReallyAbort, "Abort?");
  // 3, 4 and 5 have no label in the catalogue, so the log shows empty brackets, but the value
  // itself is still returned.
  for (int answer : {3, 4, 5}) {
    EXPECT_EQ(AskMsg(askReallyAbort, answer), answer);
  }
  EXPECT_THAT(NewLogLines(), SizeIs(3));
  for (const std::string& line : NewLogLines()) EXPECT_TRUE(IsLogLine(line, '?', "Abort? []"));
}

TEST_F(MessagesTest, LogLineJoinsEveryLineBreakWithOneSpace) {
  // Every CR LF, lone LF and lone CR becomes one space, so the doubled CR LF gives two spaces
  // between "second" and "third".
  LogLine(0x40, "first\r\nsecond\r\n\r\nthird\nfourth\rfifth", 0);
  ASSERT_THAT(NewLogLines(), SizeIs(1));
  EXPECT_TRUE(IsLogLine(NewLogLines()[0], 'i', "first second  third fourth fifth"));
}

TEST_F(MessagesTest, LogLineSignFollowsTheIconClass) {
  // Style to sign: 0x10 gives 'X', 0x24 '?', 0x31 '!', 0x41 'i'; 0x00 and 0x50 fall outside these
  // classes and get a blank sign.
  const std::pair<uint32_t, char> cases[] = {
      {0x10, 'X'}, {0x24, '?'}, {0x31, '!'}, {0x41, 'i'}, {0x00, ' '}, {0x50, ' '}};
  for (const auto& [style, sign] : cases) {
    LogLine(style, "t", 0);
  }
  std::vector<std::string> lines = NewLogLines();
  ASSERT_THAT(lines, SizeIs(std::size(cases)));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(IsLogLine(lines[i], cases[i].second, "t")) << "style " << cases[i].first;
  }
}

TEST_F(MessagesTest, LogMsgWritesTheUntouchedTextWithErrorDetails) {
  TTwCatalogue::Instance().SetMessageText(logIOErrorOnOpen, "cannot open %s");
  // LogMsg logs whatever the exec mode or script state, and never shows a box.
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);  // modes are ignored
  LogMsg(logIOErrorOnOpen, 32);
  ASSERT_THAT(NewLogLines(), SizeIs(1));
  EXPECT_TRUE(IsLogLine(NewLogLines()[0], '!', "cannot open %s"));
  const auto* details = dynamic_cast<const TTwLogErrorDetails*>(NewDetails(0));
  ASSERT_NE(details, nullptr);
  // A positive code passed to LogMsg gives an entry with error details holding that code.
  EXPECT_EQ(details->ErrorCode(), 32u);
  EXPECT_EQ(details->GetIconClass(), 3);
  EXPECT_THAT(ui_.Boxes(), IsEmpty());
}

struct TCodeCase {
  const char* Name;
  const char* Template;
  std::vector<TFormatArg> Args;
  int64_t Code;
  // The unsigned value expected in the error details; 0 means the entry must have no details at
  // all.
  uint32_t ExpectedCode;  // 0: no-details entry
};

class LogMsgFmtCodeTest : public MessagesTest, public ::testing::WithParamInterface<TCodeCase> {};

TEST_P(LogMsgFmtCodeTest, TakesTheCodeFromItsArgument) {
  const TCodeCase& c = GetParam();
  TTwCatalogue::Instance().SetMessageText(logIOErrorOnRecycle, c.Template);
  LogMsgFmt(logIOErrorOnRecycle, c.Args, c.Code);
  ASSERT_THAT(NewLogLines(), SizeIs(1));
  const TTwLogDetails* details = NewDetails(0);
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->GetIconClass(), 1);
  if (c.ExpectedCode == 0) {
    EXPECT_NE(dynamic_cast<const TTwLogNoDetails*>(details), nullptr);
    return;
  }
  const auto* error = dynamic_cast<const TTwLogErrorDetails*>(details);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->ErrorCode(), c.ExpectedCode);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, LogMsgFmtCodeTest,
    ::testing::Values(
        TCodeCase{"second", "%s %d", {"f", 5}, -2, 5},
        TCodeCase{"first", "%d %s", {112, "f"}, -1, 112},
        TCodeCase{"unsigned", "%s %u", {"f", 19u}, -2, 19},
        TCodeCase{"too_few_arguments_keep_minus_two", "%s", {"f"}, -2, 0xFFFFFFFEu},
        TCodeCase{"text_argument_keeps_minus_two", "%s %s", {"f", "g"}, -2, 0xFFFFFFFEu},
        TCodeCase{"positive_code_stays", "%s %d", {"f", 5}, 32, 32},
        TCodeCase{"zero_means_no_details", "%s %d", {"f", 5}, 0, 0},
        TCodeCase{"argument_zero_means_no_details", "%s %d", {"f", 0}, -2, 0}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MessagesTest, LogMsgExceptAttachesTheReport) {
  TTwCatalogue::Instance().SetMessageText(logUnhandledException, "unhandled: %s");
  // The report is moved into LogMsgExcept, so its text is read first to compare with what the
  // entry keeps.
  auto report = MakeExceptionReport(std::make_exception_ptr(std::runtime_error("boom")), "browse");
  std::string reportText = report->Text();

  LogMsgExcept(logUnhandledException, {"boom"}, std::move(report));

  ASSERT_THAT(NewLogLines(), SizeIs(1));
  EXPECT_TRUE(IsLogLine(NewLogLines()[0], 'X', "unhandled: boom"));
  const auto* details = dynamic_cast<const TTwLogExceptDetails*>(NewDetails(0));
  ASSERT_NE(details, nullptr);
  EXPECT_EQ(details->GetReportText(), reportText);
  // ShowDetails hands the stored report text to the user interface it is given.
  details->ShowDetails(ui_, "row");
  EXPECT_THAT(ui_.ExceptionReports(), ElementsAre(reportText));
}

// A language file may bring a template that does not fit the program's arguments.
class BadTemplateTest : public MessagesTest {
 protected:
  // Each "%d" template meets a text argument below, so formatting fails for all three keys.
  void SetUp() override {
    MessagesTest::SetUp();
    // Attended and script-free: each of these would show and log if the text were good.
    TTwCatalogue::Instance().SetMessageText(msgNoFilesFound, "%d");
    TTwCatalogue::Instance().SetMessageText(askDeleteFiles, "%d");
    TTwCatalogue::Instance().SetMessageText(logIOErrorOnRead, "%d");
  }

  void ExpectNothingHappened() {
    EXPECT_THAT(ui_.Boxes(), IsEmpty());
    EXPECT_THAT(ui_.Countdowns(), IsEmpty());
    EXPECT_THAT(NewLogLines(), IsEmpty());
  }
};

// EFormatError must come before any box, countdown or log line, including from LogMsgExcept with
// no report.
TEST_F(BadTemplateTest, EveryFormattingOperationThrowsAndDoesNothing) {
  EXPECT_THROW(ShowMsgFmt(msgNoFilesFound, {"text"}), EFormatError);
  EXPECT_THROW(AskMsgFmt(askDeleteFiles, {"text"}, 0), EFormatError);
  EXPECT_THROW(AskMsgCountdown(askDeleteFiles, {"text"}, idYes, 30), EFormatError);
  EXPECT_THROW(LogMsgFmt(logIOErrorOnRead, {"text"}, -1), EFormatError);
  EXPECT_THROW(LogMsgExcept(logIOErrorOnRead, {"text"}, nullptr), EFormatError);
  ExpectNothingHappened();
}

TEST_F(BadTemplateTest, ADefaultAnswerIsNotLoggedEither) {
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);
  // Even where the default would be taken without a box, nothing is logged when the template
  // fails.
  EXPECT_THROW(AskMsgFmt(askDeleteFiles, {"text"}, idYes), EFormatError);
  ExpectNothingHappened();
}

// With nobody to ask (the console without a terminal) every question takes its own
// default in every exec mode, with or without a script, and says so in the log.
TEST_F(MessagesTest, NobodyToAskTakesEachQuestionsOwnDefaultInEveryMode) {
  // With SetCanAsk(false) the fake stands for a console with no terminal.
  ui_.SetCanAsk(false);
  ui_.SetBoxAnswer(idCancel);  // what the console answers a box it cannot ask
  struct TCase {
    int Key;
    int Default;
    int Answer;
    bool Box;  // shown all the same (a question without default)
  };
  const TCase cases[] = {
      {askNoCriterionSelected, idYes, idYes, false},  // BoxMode 0
      {askDeleteFiles, idYes, idYes, false},           // BoxMode 2: even outside exec mode p
      {askReallyAbort, 0, idCancel, true},             // no default: the safe answer
  };
  for (const int mode : {TTwMessages::ExecModeDefault, TTwMessages::ExecModeInteractive, TTwMessages::ExecModePassive}) {
    for (const bool script : {false, true}) {
      TTwMessages::Instance().SetExecMode(mode);
      TTwMessages::Instance().SetScriptActive(script);
      for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mode " << mode << " script " << script << " key " << c.Key);
        const size_t boxes = ui_.Boxes().size();
        const size_t logged = NewLogLines().size();
        const std::string text = MsgText(c.Key);
        // askDeleteFiles needs the two numeric arguments its template formats, so it goes through
        // AskMsgFmt.
        const int answer = c.Key == askDeleteFiles ? AskMsgFmt(c.Key, {2.0, 3.0}, c.Default) : AskMsg(c.Key, c.Default);
        EXPECT_EQ(answer, c.Answer);
        // A box still appears only for the question without a default, and the fake's idCancel is
        // its answer.
        EXPECT_EQ(ui_.Boxes().size(), boxes + (c.Box ? 1 : 0));
        const auto lines = NewLogLines();
        ASSERT_EQ(lines.size(), logged + 1);
        // Every case, the default-taking ones and the cancel box alike, adds one log line ending
        // in the label of the answer given.
        EXPECT_NE(lines.back().find("[" + AnswerLabel(c.Answer) + "]"), std::string::npos) << lines.back();
      }
    }
  }
  // The cancel question is always a box for a person; with nobody there, its default.
  EXPECT_EQ(AskMsgBox(askReallyAbort, idYes), idYes);
  // With someone to ask again, AskMsgBox shows the box and returns the fake's idNo rather than the
  // default.
  ui_.SetCanAsk(true);
  ui_.SetBoxAnswer(idNo);
  EXPECT_EQ(AskMsgBox(askReallyAbort, idYes), idNo);
}

TEST_F(MessagesTest, NobodyToAskLogsTheAnswerOfACountdown) {
  ui_.SetCanAsk(false);
  // Index 0 of the countdown's buttons is the default, so the countdown returns idYes.
  ui_.SetCountdownIndex(0);  // the console takes the default button
  EXPECT_EQ(AskMsgCountdown(askDeleteFiles, {1.0, 1.0}, idYes, 30), idYes);
  const auto lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 2), "? ");
  // The question and its answer; the count line was never seen by anybody.
  const std::string& templ = MsgText(askDeleteFiles);
  // The last line of the delete template has no format specifier, so it appears verbatim in the
  // log, followed by the label of the answer.
  EXPECT_NE(lines[0].find(templ.substr(templ.rfind('\n') + 1) + " [" + AnswerLabel(idYes) + "]"), std::string::npos)
      << lines[0];
}

TEST_F(MessagesTest, MsgBoxWithoutUserInterfaceGivesTheUnansweredButton) {
  TTwMessages::Instance().SetUserInterface(nullptr);
  // With no user interface, MsgBox returns by style: idOK for 0x10, idCancel for 0x31 and 0x33,
  // idNo for 0x24 with its own icon.
  EXPECT_EQ(MsgBox("t", 0x10, 0), idOK);
  EXPECT_EQ(MsgBox("t", 0x31, 0), idCancel);
  EXPECT_EQ(MsgBox("t", 0x33, 0), idCancel);
  EXPECT_EQ(MsgBox("t", 0x24, 204), idNo);
}

TEST_F(MessagesTest, CaptionsAndLabelsComeFromTheCatalogue) {
  EXPECT_EQ(IconClassCaption(1), "错误");
  EXPECT_EQ(IconClassCaption(2), "确认");
  EXPECT_EQ(IconClassCaption(3), "警告");
  EXPECT_EQ(IconClassCaption(4), "信息");
  // Icon class 0 has no caption, just as AnswerLabel(3) below has no label.
  EXPECT_EQ(IconClassCaption(0), "");
  EXPECT_EQ(AnswerLabel(idOK), "确定");
  EXPECT_EQ(AnswerLabel(idCancel), "取消");
  EXPECT_EQ(AnswerLabel(idYes), "是");
  EXPECT_EQ(AnswerLabel(idNo), "否");
  EXPECT_EQ(AnswerLabel(3), "");
}

}  // namespace
}  // namespace tw
