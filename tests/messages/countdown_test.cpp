/*
 * Tests how AskMsgCountdown turns a catalogue message into one call on the fixture's fake user
 * interface. The call gets the message text with the countdown line appended, the message's button
 * labels followed by the pause label, and the icon class, caption and seconds. The default answer
 * is mapped to a button index and the pressed index back to an answer. No plain box and no log
 * line is made along the way, and with no user interface the call answers 0xFFFF.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/case_names.h"
#include "messages_fixture.h"
#include "platform/delphi_format.h"
#include "platform/user_interface.h"

namespace tw {
namespace {

using ::testing::IsEmpty;
using ::testing::SizeIs;

// One message of each button set in use.
struct TSetCase {
  // Names the case; the labels are the expected buttons in order, the pause label always last.
  const char* Name;
  int Key;
  std::vector<int> LabelKeys;
};

// One message for each button set; the index of a label in LabelKeys is the button index used by
// the default and answer tables below.
const TSetCase kSets[] = {
    {"ok", msgDirNotFound, {lblOK, lblPause}},                         // 0x10
    {"ok_cancel", askDirNotFound, {lblOK, lblCancel, lblPause}},       // 0x31
    {"yes_no_cancel", askRenameForgotExtension, {lblYes, lblNo, lblCancel, lblPause}},  // 0x23
    {"yes_no", askNoFolderSelected, {lblYes, lblNo, lblPause}},        // 0x24
};

class CountdownSetTest : public MessagesTest, public ::testing::WithParamInterface<TSetCase> {};

// The text is set to "Delete %s?" and given "a.txt", so the shown text must read "Delete a.txt?"
// followed by a blank line and the countdown string.
TEST_P(CountdownSetTest, ShowsTheSetsLabelsThenPause) {
  const TSetCase& c = GetParam();
  const TMsg& msg = TTwCatalogue::Instance().Msg(c.Key);
  TTwCatalogue::Instance().SetMessageText(c.Key, "Delete %s?");
  // The mode is set only to show it has no effect here: the countdown goes to the fake interface
  // whatever the mode.
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModePassive);  // not consulted

  // The default idOK is not checked here; the cases below check it.
  AskMsgCountdown(c.Key, {"a.txt"}, idOK, 30);

  std::vector<TCountdownCall> calls = ui_.Countdowns();
  ASSERT_THAT(calls, SizeIs(1));
  std::vector<std::string> labels;
  for (int key : c.LabelKeys) labels.push_back(Str(key));
  EXPECT_EQ(calls[0].Labels, labels);
  // The countdown string is joined with "\r\n\r\n" so it stands as its own paragraph.
  EXPECT_EQ(calls[0].Text, "Delete a.txt?\r\n\r\n" + Str(strCountdownDialog));
  EXPECT_EQ(calls[0].IconClass, IconClassOfStyle(msg.Style));
  EXPECT_EQ(calls[0].Caption, IconClassCaption(IconClassOfStyle(msg.Style)));
  EXPECT_EQ(calls[0].Seconds, 30);
  // A countdown replaces the plain box, and it writes no log line.
  EXPECT_THAT(ui_.Boxes(), IsEmpty());
  EXPECT_THAT(NewLogLines(), IsEmpty());
}

// The case name becomes the test's name.
INSTANTIATE_TEST_SUITE_P(Sets, CountdownSetTest, ::testing::ValuesIn(kSets),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(MessagesTest, CountdownTextCarriesTheSecondsPlaceholder) {
  TTwCatalogue::Instance().SetMessageText(askNoFolderSelected, "Sure?");
  AskMsgCountdown(askNoFolderSelected, {}, idYes, 5);
  ASSERT_THAT(ui_.Countdowns(), SizeIs(1));
  // The appended string keeps its %d unfilled, so the dialog can put in the seconds that remain
  // each time it counts down.
  EXPECT_EQ(ui_.Countdowns()[0].Text, "Sure?\r\n\r\n%d 秒后自动选择默认的选项.");
}

TEST_F(MessagesTest, CountdownTextKeepsPercentSignsOfNames) {
  TTwCatalogue::Instance().SetMessageText(askNoFolderSelected, "Delete %s?");
  // A file name holding "%d" is the risky case: the text later goes through Format once more for
  // the seconds.
  AskMsgCountdown(askNoFolderSelected, {"50%d off.jpg"}, idYes, 5);
  ASSERT_THAT(ui_.Countdowns(), SizeIs(1));
  // Format with 5 fills only the countdown's %d, and the "50%d" in the name comes out unchanged.
  const std::string shown = Format(ui_.Countdowns()[0].Text, {5});
  EXPECT_EQ(shown, "Delete 50%d off.jpg?\r\n\r\n5 秒后自动选择默认的选项.");
}

// Keys and answers by name, for the names of the cases.
std::string KeyName(int key) {
  // Unknown keys fall back to "key" plus the number, so every case still gets a distinct name.
  switch (key) {
    case msgDirNotFound: return "msgDirNotFound";
    case askDirNotFound: return "askDirNotFound";
    case askNoFolderSelected: return "askNoFolderSelected";
    case askRenameForgotExtension: return "askRenameForgotExtension";
    default: return "key" + std::to_string(key);
  }
}

// Same fallback as KeyName, for answers outside the four named ones.
std::string AnswerName(int answer) {
  switch (answer) {
    case idOK: return "OK";
    case idCancel: return "Cancel";
    case idYes: return "Yes";
    case idNo: return "No";
    default: return "answer" + std::to_string(answer);
  }
}

struct TDefaultIndexCase {
  int Key;
  int Default;
  int ExpectedIndex;
};

class CountdownDefaultTest : public MessagesTest,
                             public ::testing::WithParamInterface<TDefaultIndexCase> {};

// The fake records the DefaultIndex it was given; -1 means no button is the default.
TEST_P(CountdownDefaultTest, MapsTheDefaultAnswerToAButton) {
  TTwCatalogue::Instance().SetMessageText(GetParam().Key, "q");
  AskMsgCountdown(GetParam().Key, {}, GetParam().Default, 30);
  ASSERT_THAT(ui_.Countdowns(), SizeIs(1));
  EXPECT_EQ(ui_.Countdowns()[0].DefaultIndex, GetParam().ExpectedIndex);
}

// The default maps to the index of its label in the set. For example, Cancel is button 2 of
// yes/no/cancel and button 1 of ok/cancel. An answer that has no button in the set, such as 0 or
// 5, gives -1.
INSTANTIATE_TEST_SUITE_P(
    Defaults, CountdownDefaultTest,
    ::testing::Values(TDefaultIndexCase{askDirNotFound, idOK, 0},
                      TDefaultIndexCase{askNoFolderSelected, idYes, 0},
                      TDefaultIndexCase{askNoFolderSelected, idNo, 1},
                      TDefaultIndexCase{askDirNotFound, idCancel, 1},
                      TDefaultIndexCase{askRenameForgotExtension, idCancel, 2},
                      TDefaultIndexCase{askRenameForgotExtension, idNo, 1},
                      TDefaultIndexCase{askRenameForgotExtension, 0, -1},
                      TDefaultIndexCase{askNoFolderSelected, 5, -1}),
    testing::NamedAs<TDefaultIndexCase>([](const TDefaultIndexCase& c) {
      return KeyName(c.Key) + " default " + AnswerName(c.Default) + " button " +
             (c.ExpectedIndex < 0 ? std::string("none") : std::to_string(c.ExpectedIndex));
    }));

struct TIndexCase {
  int Key;
  int Index;
  int ExpectedAnswer;
};

class CountdownAnswerTest : public MessagesTest,
                            public ::testing::WithParamInterface<TIndexCase> {};

// The fake is first told which index it will return, and the returned answer is the one mapped
// back from that index.
TEST_P(CountdownAnswerTest, MapsThePressedButtonToAnAnswer) {
  ui_.QueueCountdownIndex(GetParam().Index);
  TTwCatalogue::Instance().SetMessageText(GetParam().Key, "q");
  EXPECT_EQ(AskMsgCountdown(GetParam().Key, {}, idYes, 30), GetParam().ExpectedAnswer);
}

// Index 3 of askRenameForgotExtension is the pause button, and -1 is no button at all; both give
// 0xFFFF instead of an answer.
INSTANTIATE_TEST_SUITE_P(
    Answers, CountdownAnswerTest,
    ::testing::Values(TIndexCase{msgDirNotFound, 0, idOK},
                      TIndexCase{askDirNotFound, 0, idOK},
                      TIndexCase{askRenameForgotExtension, 0, idYes},
                      TIndexCase{askNoFolderSelected, 0, idYes},
                      TIndexCase{askDirNotFound, 1, idCancel},
                      TIndexCase{askRenameForgotExtension, 1, idNo},
                      TIndexCase{askNoFolderSelected, 1, idNo},
                      TIndexCase{askRenameForgotExtension, 2, idCancel},
                      TIndexCase{askRenameForgotExtension, 3, 0xFFFF},
                      TIndexCase{askNoFolderSelected, -1, 0xFFFF}),
    testing::NamedAs<TIndexCase>([](const TIndexCase& c) {
      return KeyName(c.Key) + " button " + (c.Index < 0 ? std::string("none") : std::to_string(c.Index)) + " " +
             AnswerName(c.ExpectedAnswer);
    }));

TEST_F(MessagesTest, CountdownWithoutUserInterfaceAnswersNothing) {
  // With no interface set, the call returns 0xFFFF without asking anything, the same value as a
  // pause or no button.
  TTwMessages::Instance().SetUserInterface(nullptr);
  EXPECT_EQ(AskMsgCountdown(askNoFolderSelected, {}, idYes, 30), 0xFFFF);
}

}  // namespace
}  // namespace tw
