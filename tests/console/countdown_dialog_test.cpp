// The console's countdown dialog: the count on the terminal, the default at zero, Pause
// that stops the count and waits, and the same through a real pseudo-terminal.
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "console/console_user_interface.h"
#include "console/terminal_input.h"

namespace tw {
namespace {

using std::chrono::milliseconds;

// Plays the person at the terminal: each read takes the next event; a timeout stands for
// one whole second of the count gone by. Notes whether each read had a time limit.
class TScriptedInput : public TTerminalInput {
 public:
  struct TEvent {
    TInputEvent Kind;
    std::string Line;
  };
  TScriptedInput(std::deque<TEvent> events, std::vector<bool>& limited) : events_(std::move(events)), limited_(limited) {}
  TInputEvent ReadLine(std::string& line, std::optional<milliseconds> timeout) override {
    limited_.push_back(timeout.has_value());
    if (events_.empty()) return TInputEvent::End;
    const TEvent event = events_.front();
    events_.pop_front();
    line = event.Line;
    return event.Kind;
  }

 private:
  std::deque<TEvent> events_;
  std::vector<bool>& limited_;
};

const TScriptedInput::TEvent kTick{TInputEvent::Timeout, ""};
TScriptedInput::TEvent Typed(const char* text) { return {TInputEvent::Line, text}; }

const std::vector<std::string> kLabels{"yes", "no", "pause"};
const std::string kText = "Delete?\r\n\r\n%d s left.";

struct TCountdownCase {
  const char* Name;
  int Seconds;
  int DefaultIndex;
  std::deque<TScriptedInput::TEvent> Events;
  int Answer;
  std::vector<bool> Limited;  // per read: with a time limit (counting) or not
};

TEST(ConsoleCountdownTest, CountsDownTakesTheDefaultAndPauseWaitsForAnAnswer) {
  const TCountdownCase cases[] = {
      {"runs out", 3, 0, {kTick, kTick, kTick}, 0, {true, true, true}},
      {"runs out on the No default", 2, 1, {kTick, kTick}, 1, {true, true}},
      {"answered while counting", 30, 0, {kTick, Typed("2")}, 1, {true, true}},
      {"bad answers keep counting", 2, 0, {Typed("9"), Typed("x"), kTick, kTick}, 0, {true, true, true, true}},
      {"Enter is the default button", 30, 1, {Typed("")}, 1, {true}},
      {"pause stops the count", 3, 0, {Typed("3"), Typed("x"), Typed("2")}, 1, {true, false, false}},
      {"paused, Enter is the default button", 3, 1, {kTick, Typed(" 3 "), Typed("")}, 1, {true, true, false}},
      {"no count: pause is disabled", 0, 0, {Typed("3"), Typed("1")}, 0, {false, false}},
      {"no countdown: the last label answers", -1, 0, {Typed("3")}, 2, {false}},
  };
  for (const TCountdownCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<bool> limited;
    std::ostringstream out, err;
    TConsoleUserInterface ui(std::make_unique<TScriptedInput>(c.Events, limited), out, err, {true, true, false});
    EXPECT_EQ(ui.CountdownDialog(kText, "Confirm", 2, c.DefaultIndex, kLabels, c.Seconds), c.Answer);
    EXPECT_EQ(limited, c.Limited);
    EXPECT_NE(out.str().find("Confirm: Delete?\n"), std::string::npos) << out.str();
  }
}

TEST(ConsoleCountdownTest, EndOfInputLetsTheCountRunOutAndClosesAStoppedOne) {
  struct TCase {
    const char* Name;
    std::deque<TScriptedInput::TEvent> Events;  // then the end of input
    int Answer;
    bool CountedDown;  // the count was redrawn down to its last second
  };
  const TCase cases[] = {
      // Nobody can answer any more: what happens is what would happen unanswered.
      {"while counting", {}, 0, true},
      {"after a second", {kTick}, 0, true},
      // The count was stopped to decide: the end of input is the close box, never the default.
      {"after pause", {Typed("3")}, 1, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<bool> limited;
    std::ostringstream out, err;
    TConsoleUserInterface ui(std::make_unique<TScriptedInput>(c.Events, limited), out, err, {true, true, false},
                             milliseconds(2));
    EXPECT_EQ(ui.CountdownDialog(kText, "Confirm", 2, 0, kLabels, 3), c.Answer);
    EXPECT_EQ(limited.size(), c.Events.size() + 1);  // not read again after its end
    const std::string lastSecond = "\x1b[1A\r1 s left.";
    EXPECT_EQ(out.str().find(lastSecond) != std::string::npos, c.CountedDown) << out.str();
  }
}

TEST(ConsoleCountdownTest, TickComesFromItsSettingWhenInRange) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 1000}, {"", 1000}, {"1", 1}, {"250", 250}, {"1000", 1000},
      {"0", 1000}, {"1001", 1000}, {"-5", 1000}, {"20ms", 1000}, {" 20", 1000},
  };
  for (const auto& [setting, expected] : cases) {
    EXPECT_EQ(CountdownTick(setting), milliseconds(expected)) << (setting != nullptr ? setting : "(unset)");
  }
}

TEST(ConsoleCountdownTest, TheCountIsRedrawnInPlaceOnlyOnATerminal) {
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal);
    std::vector<bool> limited;
    std::ostringstream out, err;
    TConsoleUserInterface ui(std::make_unique<TScriptedInput>(std::deque{kTick, kTick, kTick}, limited), out, err,
                             {true, terminal, false});
    ASSERT_EQ(ui.CountdownDialog(kText, "Confirm", 2, 0, kLabels, 3), 0);
    const std::string text = out.str();
    EXPECT_NE(text.find("3 s left.\n> "), std::string::npos) << text;
    // Up one line, rewrite the count, back to where the typing goes.
    const std::string redraw = "\x1b" "7\x1b[1A\r2 s left.\x1b[K\x1b" "8";
    EXPECT_EQ(text.find(redraw) != std::string::npos, terminal) << text;
    EXPECT_NE(text.find("-> 1) yes"), std::string::npos) << text;
  }
}

TEST(ConsoleCountdownTest, WithoutATerminalTheDefaultIsTakenWithoutReading) {
  std::vector<bool> limited;
  std::ostringstream out, err;
  TConsoleUserInterface ui(std::make_unique<TScriptedInput>(std::deque{Typed("2")}, limited), out, err,
                           {false, false, false});
  EXPECT_FALSE(ui.CanAsk());
  EXPECT_EQ(ui.CountdownDialog(kText, "Confirm", 2, 0, kLabels, 30), 0);
  EXPECT_TRUE(limited.empty());
  EXPECT_NE(out.str().find("30 s left."), std::string::npos);
}

TEST(ConsoleCountdownTest, PercentSignsOfNamesAreShownAsTheyAre) {
  std::vector<bool> limited;
  std::ostringstream out, err;
  TConsoleUserInterface ui(std::make_unique<TScriptedInput>(std::deque<TScriptedInput::TEvent>{}, limited), out,
                           err, {false, false, false});
  // The name comes escaped, as the messages put it into the template.
  EXPECT_EQ(ui.CountdownDialog("Delete \"50%%d off %%s.jpg\"?\r\n\r\n%d s left.", "Confirm", 2, 0, kLabels, 30),
            0);
  EXPECT_NE(out.str().find("Delete \"50%d off %s.jpg\"?"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("30 s left."), std::string::npos) << out.str();
}

TEST(ConsoleCountdownTest, SplitKeepsTheCountLineApart) {
  EXPECT_EQ(SplitCountdownText(kText).Body, "Delete?");
  EXPECT_EQ(SplitCountdownText(kText).Live, "%d s left.");
  const TCountdownText middle = SplitCountdownText("a %d\r\nb");
  EXPECT_EQ(middle.Body, "a %d\nb");  // never reordered: the count stays in the text too
  EXPECT_EQ(middle.Live, "a %d");
  EXPECT_EQ(SplitCountdownText("plain").Live, "");
}

// The real reader on a pseudo-terminal, with a short second.
class PseudoTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0);
  }
  void TearDown() override {
    ::close(master_);
    ::close(slave_);
  }
  void Type(const std::string& text) { ASSERT_EQ(::write(master_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  int Ask(int seconds, int defaultIndex, std::ostringstream& out) {
    std::ostringstream err;
    TConsoleUserInterface ui(std::make_unique<TFdInput>(slave_), out, err, {true, true, false}, milliseconds(5));
    return ui.CountdownDialog(kText, "Confirm", 2, defaultIndex, kLabels, seconds);
  }
  int master_ = -1;
  int slave_ = -1;
};

TEST_F(PseudoTerminal, CountRunsOutToTheDefaultAndDropsAHalfTypedLine) {
  Type("2");  // typed, never sent
  std::ostringstream out;
  EXPECT_EQ(Ask(3, 0, out), 0);
  EXPECT_NE(out.str().find("1 s left."), std::string::npos) << out.str();
  Type("\n");
  std::string line;
  TFdInput reader(slave_);
  ASSERT_EQ(reader.ReadLine(line, milliseconds(1000)), TInputEvent::Line);
  EXPECT_EQ(line, "");  // the "2" went with the question it was typed for
}

TEST_F(PseudoTerminal, HangUpWhileCountingRunsTheCountOutToTheDefault) {
  ::close(master_);
  master_ = ::open("/dev/null", O_RDONLY);  // TearDown closes something harmless
  std::ostringstream out;
  EXPECT_EQ(Ask(3, 1, out), 1);
  EXPECT_NE(out.str().find("1 s left."), std::string::npos) << out.str();
}

TEST_F(PseudoTerminal, PauseThenAnAnswerAfterAnyNumberOfSeconds) {
  Type("3\n2\n");
  std::ostringstream out;
  EXPECT_EQ(Ask(30, 0, out), 1);
  EXPECT_EQ(out.str().find("29 s left."), std::string::npos) << out.str();
}

TEST_F(PseudoTerminal, ReaderReportsTimeoutLinesAndTheEnd) {
  TFdInput reader(slave_);
  std::string line;
  EXPECT_EQ(reader.ReadLine(line, milliseconds(0)), TInputEvent::Timeout);
  Type("first\nsecond\n");
  ASSERT_EQ(reader.ReadLine(line, std::nullopt), TInputEvent::Line);
  EXPECT_EQ(line, "first");
  ASSERT_EQ(reader.ReadLine(line, milliseconds(0)), TInputEvent::Line);
  EXPECT_EQ(line, "second");
  ::close(master_);
  master_ = ::open("/dev/null", O_RDONLY);  // TearDown closes something harmless
  EXPECT_EQ(reader.ReadLine(line, std::nullopt), TInputEvent::End);
}

}  // namespace
}  // namespace tw
