/*
 * Drives the console user interface through string streams in place of its input, output and error
 * streams, with flags for whether input and the error stream count as terminals. Checks typed
 * answers against the answers chosen without a terminal, countdown and path prompts, the progress
 * line on the error stream, the scan log and the pumping of posted calls.
 */
#include "console/console_user_interface.h"

#include <gtest/gtest.h>

#include <sstream>

#include "common/test_main_loop.h"
#include "messages/messages.h"
#include "messages/tw_log.h"

namespace tw {
namespace {

// The streams are declared before ui, so they are built before ui's constructor is handed them.
struct TConsole {
  explicit TConsole(const std::string& input, bool terminal, bool errTerminal = false)
      : in(input), ui(in, out, err, terminal, errTerminal) {}
  std::istringstream in;
  std::ostringstream out, err;
  TConsoleUserInterface ui;
};

struct TAnswerCase {
  uint32_t Style;
  std::string Input;
  bool Terminal;
  int Answer;
};

TEST(ConsoleUserInterfaceTest, AnswersFromTheTerminalOrTheSafeDefault) {
  // Each row gives a style, the typed input, whether input is a terminal and the expected answer;
  // the rows without a terminal show that the answer follows the style even when input is present.
  const TAnswerCase cases[] = {
      {0x24, "y\n", true, idYes},           {0x24, "n\n", true, idNo},
      {0x23, "c\n", true, idCancel},        {0x31, "o\n", true, idOK},
      {0x24, "maybe\nY\n", true, idYes},    // asked again after a bad answer
      {0x24, "", true, idNo},               // end of input: the safe answer
      {0x23, "y\n", false, idCancel},       // not a terminal: never reads
      {0x24, "y\n", false, idNo},           {0x31, "o\n", false, idCancel},
      {0x30, "", false, idOK},
  };
  for (const auto& c : cases) {
    TConsole console(c.Input, c.Terminal);
    // The text's "\r\n" must come out as a plain "\n" after "caption: ".
    EXPECT_EQ(console.ui.MessageBox("text\r\nsecond", "caption", c.Style, 0), c.Answer)
        << std::hex << c.Style << " " << c.Input;
    EXPECT_NE(console.out.str().find("caption: text\nsecond"), std::string::npos);
  }
}

TEST(ConsoleUserInterfaceTest, CountdownDialogsAndPaths) {
  TConsole asked("2\n", true);
  // A typed "2" gives index 1, the second label, and "%d" in the text is filled in with the 30
  // seconds.
  EXPECT_EQ(asked.ui.CountdownDialog("in %d s", "c", 2, 0, {"yes", "no", "pause"}, 30), 1);
  EXPECT_NE(asked.out.str().find("in 30 s"), std::string::npos);
  TConsole unattended("2\n", false);
  // Without a terminal the typed "2" is not read and the default index 0 comes back.
  EXPECT_EQ(unattended.ui.CountdownDialog("in %d s", "c", 2, 0, {"yes", "no", "pause"}, 30), 0);

  TConsole folder("/data\n", true);
  EXPECT_EQ(folder.ui.ChooseFolder("folder", ""), std::optional<std::string>("/data"));
  TConsole none("/data\n", false);
  EXPECT_EQ(none.ui.ChooseFolder("folder", ""), std::nullopt);
  // An empty line answers like a cancelled dialog.
  TConsole empty("\n", true);
  EXPECT_EQ(empty.ui.OpenFileDialog({}), std::nullopt);
}

TEST(ConsoleUserInterfaceTest, ProgressLineOnlyOnATerminalAndClearedBeforeABox) {
  TConsole quiet("", false, false);
  quiet.ui.ShowStatus("scanning");
  EXPECT_TRUE(quiet.err.str().empty());

  TConsole shown("", false, true);
  shown.ui.ShowStatus("scanning\t/data/");
  // The tab becomes a space, and the line starts with "\r" and ends with "\x1b[K" so it overwrites
  // the previous one.
  EXPECT_EQ(shown.err.str(), "\rscanning /data/\x1b[K");
  shown.ui.MessageBox("m", "c", 0x30, 0);
  // A box first clears the progress line with "\r\x1b[K".
  EXPECT_EQ(shown.err.str(), "\rscanning /data/\x1b[K\r\x1b[K");
}

TEST(ConsoleUserInterfaceTest, ProgressLineNeverCutsACharacter) {
  // The limit counts characters, not bytes: each of the first two characters is three bytes, yet
  // three characters come back.
  EXPECT_EQ(ProgressLine("状态: 空闲", 3), "状态:");
  EXPECT_EQ(ProgressLine("abc", 10), "abc");
  EXPECT_EQ(ProgressLine("\xE7\x8A", 5), "\xE7\x8A");  // a cut-off sequence goes through byte by byte
}

TEST(ConsoleUserInterfaceTest, ScanLogAndProcessMessages) {
  TConsole console("", false);
  // The line goes into the shared log before ShowScanLog prints it to the output stream.
  TTwLog::Instance().Add("a log line for the console", nullptr);
  console.ui.ShowScanLog();
  EXPECT_NE(console.out.str().find("a log line for the console\n"), std::string::npos);

  testing::TTestMainLoop loop;
  console.ui.SetMainLoop(&loop);
  bool ran = false;
  loop.Post([&] { ran = true; });
  // The call posted to the loop runs inside ProcessMessages.
  console.ui.ProcessMessages();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace tw
