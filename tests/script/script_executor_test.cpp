// The executor: order of the queue, waiting for a scan and resuming, failures with their
// message and on-error commands, nested command lines, and dropping a script.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "messages/messages_fixture.h"
#include "script/tw_scr_parent.h"

namespace tw {
namespace {

// A command that answers Execute from a list and notes each run in a shared trace.
class TFakeCommand : public TTwScrCommand {
 public:
  // Holds the trace by reference, so the trace string must outlive the command; the results are
  // handed out in order by Execute.
  TFakeCommand(std::string name, std::string& trace, std::deque<int> results)
      : TTwScrCommand(name, nullptr), trace_(trace), results_(std::move(results)) {}
  // Appends its name to the trace and returns the front result; the last result is never popped,
  // so it repeats on every later run, and an empty list gives srDone. For example, {srWaitAgain,
  // srWaitAgain, srDone} gives wait, wait, done, done.
  int Execute() override {
    trace_ += GetName();
    const int result = results_.empty() ? srDone : results_.front();
    if (results_.size() > 1) results_.pop_front();
    return result;
  }

 private:
  std::string& trace_;
  std::deque<int> results_;
};

class ScriptExecutorTest : public MessagesTest {
 protected:
  void SetUp() override {
    MessagesTest::SetUp();
    // Records each change of the active state and mirrors it into the messages singleton, so code
    // that reads ScriptActive sees the same state as the root.
    root_.SetOnActiveChange([this](bool active) {
      activeChanges_.push_back(active);
      TTwMessages::Instance().SetScriptActive(active);
    });
  }

  // Every command made here writes to the one shared trace_, so a test reads the run order of all
  // lists, on-error lists included, from a single string.
  std::unique_ptr<TFakeCommand> Cmd(const char* name, std::deque<int> results = {srDone}) {
    return std::make_unique<TFakeCommand>(name, trace_, std::move(results));
  }

  std::string trace_;
  std::vector<bool> activeChanges_;
  // Declared after trace_, so it is destroyed first; the commands it still holds keep a reference
  // to trace_ and never outlive it.
  TTwScrParent root_;
};

TEST_F(ScriptExecutorTest, RunsItemsInOrderAndEndsInactive) {
  root_.Append(Cmd("A"));
  root_.Append(Cmd("B"));
  root_.Append(Cmd("C"));
  EXPECT_EQ(root_.Execute(), srDone);
  EXPECT_EQ(trace_, "ABC");
  EXPECT_EQ(root_.QueuedCount(), 0u);
  EXPECT_EQ(root_.Tail(), nullptr);
  EXPECT_FALSE(root_.Active());
  // Active changes once to true when the run starts and once to false when the queue empties, not
  // once per item.
  EXPECT_EQ(activeChanges_, (std::vector<bool>{true, false}));
}

TEST_F(ScriptExecutorTest, DoneAndWaitStopsAfterTheItemAndResumesWithTheNext) {
  root_.Append(Cmd("A"));
  // srDoneWait counts R as finished, so Execute stops after it and the next call resumes with B,
  // leaving one queued item in between.
  root_.Append(Cmd("R", {srDoneWait}));
  root_.Append(Cmd("B"));
  EXPECT_EQ(root_.Execute(), srWaitAgain);
  EXPECT_EQ(trace_, "AR");
  EXPECT_TRUE(root_.Active());
  EXPECT_TRUE(TTwMessages::Instance().ScriptActive());
  EXPECT_EQ(root_.QueuedCount(), 1u);

  EXPECT_EQ(root_.Execute(), srDone);
  EXPECT_EQ(trace_, "ARB");
  EXPECT_FALSE(TTwMessages::Instance().ScriptActive());
}

TEST_F(ScriptExecutorTest, WaitAgainKeepsTheItemAtTheHeadBeforeTheOthers) {
  // Each srWaitAgain leaves W at the head, so the third call runs W again; its srDone then lets B
  // follow in the same call, giving the trace WWWB.
  root_.Append(Cmd("W", {srWaitAgain, srWaitAgain, srDone}));
  root_.Append(Cmd("B"));
  EXPECT_EQ(root_.Execute(), srWaitAgain);
  EXPECT_EQ(root_.Execute(), srWaitAgain);
  EXPECT_EQ(root_.Execute(), srDone);
  EXPECT_EQ(trace_, "WWWB");
}

TEST_F(ScriptExecutorTest, FailureLogsTheCommandsNameRunsOnErrorAndDropsTheRest) {
  // Exec mode d with the script active: the failure is a log line, not a box.
  auto line = std::make_unique<TTwCommandLine>();
  ASSERT_TRUE(line->ParseSwitch("onerror lang"));  // creates the on-error list
  line->OnError()->Append(Cmd("E"));
  line->Append(Cmd("A"));
  line->Append(Cmd("F", {srFailed}));
  line->Append(Cmd("B"));
  root_.Append(std::move(line));

  // A runs, F fails, B is dropped and the on-error E runs, so the trace is AFE.
  EXPECT_EQ(root_.Execute(), srFailed);
  EXPECT_EQ(trace_, "AFE");
  EXPECT_FALSE(root_.Active());
  EXPECT_EQ(root_.QueuedCount(), 0u);  // the failed command line went with its commands
  EXPECT_TRUE(ui_.Boxes().empty());
  const auto lines = NewLogLines();
  ASSERT_EQ(lines.size(), 1u);  // the command line itself adds no message
  EXPECT_NE(lines[0].find("\"F\""), std::string::npos) << lines[0];
}

TEST_F(ScriptExecutorTest, FailureIsShownInInteractiveMode) {
  // In interactive mode the same failure becomes a message box that names the command.
  TTwMessages::Instance().SetExecMode(TTwMessages::ExecModeInteractive);
  root_.Append(Cmd("Boom", {srFailed}));
  EXPECT_EQ(root_.Execute(), srFailed);
  const auto boxes = ui_.Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].Text, Format(MsgText(msgScriptExecutionFailed), {"Boom"}));
}

TEST_F(ScriptExecutorTest, NestedCommandLineWaitsAndResumesInsideTheRoot) {
  auto line = std::make_unique<TTwCommandLine>();
  line->Append(Cmd("R", {srDoneWait}));
  line->Append(Cmd("S"));
  root_.Append(std::move(line));
  root_.Append(Cmd("T"));
  // R waits inside the nested line; the root still holds that line, with S left in it, and T,
  // which makes two items.
  EXPECT_EQ(root_.Execute(), srWaitAgain);
  EXPECT_EQ(root_.QueuedCount(), 2u);
  EXPECT_EQ(root_.Execute(), srDone);
  EXPECT_EQ(trace_, "RST");
}

TEST_F(ScriptExecutorTest, ClearDropsAWaitingScriptWithoutOnErrorCommands) {
  auto line = std::make_unique<TTwCommandLine>();
  ASSERT_TRUE(line->ParseSwitch("onerror lang"));
  line->OnError()->Append(Cmd("E"));
  line->Append(Cmd("R", {srDoneWait}));
  line->Append(Cmd("B"));
  root_.Append(std::move(line));
  ASSERT_EQ(root_.Execute(), srWaitAgain);
  // Clear drops the queue without running the on-error list: the trace stays R, and a later
  // Execute on the empty root returns srDone.
  root_.Clear();
  EXPECT_FALSE(root_.Active());
  EXPECT_FALSE(TTwMessages::Instance().ScriptActive());
  EXPECT_EQ(root_.QueuedCount(), 0u);
  EXPECT_EQ(root_.Execute(), srDone);
  EXPECT_EQ(trace_, "R");
}

// A command that drops the whole script while it runs, as a cancel confirmed inside a
// file action does.
class TClearingCommand : public TTwScrCommand {
 public:
  // Holds the root by reference and clears it from inside its own Execute, so the executor must
  // cope with its queue being emptied while an item runs.
  TClearingCommand(std::string& trace, TTwScrParent& root) : TTwScrCommand("X", nullptr), trace_(trace), root_(root) {}
  int Execute() override {
    trace_ += "X";
    root_.Clear();
    return srDone;
  }

 private:
  std::string& trace_;
  TTwScrParent& root_;
};

TEST_F(ScriptExecutorTest, RunAmongTheOnErrorCommandsIsWaitedForAndTheRestRunsAfterIt) {
  auto line = std::make_unique<TTwCommandLine>();
  ASSERT_TRUE(line->ParseSwitch("onerror lang"));
  line->OnError()->Append(Cmd("E"));
  line->OnError()->Append(Cmd("R", {srDoneWait}));
  line->OnError()->Append(Cmd("S"));
  line->Append(Cmd("A"));
  line->Append(Cmd("F", {srFailed}));
  line->Append(Cmd("B"));
  root_.Append(std::move(line));
  root_.Append(Cmd("T"));

  // F fails, so the on-error list starts; E runs and R asks to wait, and the root stays active
  // across the wait.
  EXPECT_EQ(root_.Execute(), srWaitAgain);
  EXPECT_EQ(trace_, "AFER");
  EXPECT_TRUE(root_.Active());  // the unattended rule still applies to the scan
  EXPECT_TRUE(TTwMessages::Instance().ScriptActive());

  // Resuming runs S, then reports srFailed, because the on-error list ran for a failure; the
  // failed line's B and the root's T are dropped.
  EXPECT_EQ(root_.Execute(), srFailed);
  EXPECT_EQ(trace_, "AFERS");  // neither the failed line's B nor the root's T
  EXPECT_FALSE(root_.Active());
  EXPECT_EQ(root_.QueuedCount(), 0u);
}

TEST_F(ScriptExecutorTest, ClearWhileAnItemRunsStopsEveryListOnTheWay) {
  struct TCase {
    const char* Name;
    bool InOnError;  // the clearing command is an on-error command
    const char* Trace;
  };
  // In the script case X clears after A, so E, G, B and T never run; in the on-error case F fails
  // and X clears, so G is skipped. Execute reports srFailed in both cases.
  const TCase cases[] = {
      {"in the script", false, "AX"},
      {"in the on-error list", true, "AFX"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    trace_.clear();
    auto line = std::make_unique<TTwCommandLine>();
    ASSERT_TRUE(line->ParseSwitch("onerror lang"));
    line->Append(Cmd("A"));
    if (c.InOnError) {
      line->Append(Cmd("F", {srFailed}));
      line->OnError()->Append(std::make_unique<TClearingCommand>(trace_, root_));
    } else {
      line->Append(std::make_unique<TClearingCommand>(trace_, root_));
      line->OnError()->Append(Cmd("E"));
    }
    line->OnError()->Append(Cmd("G"));
    line->Append(Cmd("B"));
    root_.Append(std::move(line));
    root_.Append(Cmd("T"));

    EXPECT_EQ(root_.Execute(), srFailed);
    EXPECT_EQ(trace_, c.Trace);
    EXPECT_FALSE(root_.Active());
    EXPECT_FALSE(TTwMessages::Instance().ScriptActive());
    EXPECT_EQ(root_.QueuedCount(), 0u);
  }
}

// A command whose work throws, as a message template that does not fit its arguments does.
class TThrowingCommand : public TTwScrCommand {
 public:
  // Notes X and then calls the fault; the srDone after it is reached only when the fault returns,
  // which none of the cases below does.
  TThrowingCommand(std::string& trace, std::function<void()> fault)
      : TTwScrCommand("Thrower", nullptr), trace_(trace), fault_(std::move(fault)) {}
  int Execute() override {
    trace_ += "X";
    fault_();
    return srDone;
  }

 private:
  std::string& trace_;
  std::function<void()> fault_;
};

TEST_F(ScriptExecutorTest, AnExceptionFailsItsCommandAndLeavesTheListsSound) {
  struct TCase {
    const char* Name;
    std::function<void()> Fault;
    const char* Message;  // in the log line of the exception
  };
  // Format finds no argument for the template's %s and throws; throw 42 is no std::exception, so
  // its log line has nothing after the unhandled-exception text.
  const TCase cases[] = {
      {"format error", [] { (void)Format("Deleting %s %d files...", {}); }, "No argument for format '%s"},
      {"runtime error", [] { throw std::runtime_error("disk on fire"); }, "disk on fire"},
      {"not an std::exception", [] { throw 42; }, ""},
  };
  for (const TCase& c : cases) {
    for (const bool nested : {false, true}) {
      SCOPED_TRACE(std::string(c.Name) + (nested ? ", in a command line" : ", at the root"));
      trace_.clear();
      // Resets the log mark, so NewLogLines returns only the two lines this case writes.
      logStart_ = TTwLog::Instance().Count();
      // Points at the root or at the nested line; the raw pointer is taken before the line is
      // moved into root_, which then owns it.
      TTwScrParent* list = &root_;
      if (nested) {
        auto line = std::make_unique<TTwCommandLine>();
        ASSERT_TRUE(line->ParseSwitch("onerror lang"));
        line->OnError()->Append(Cmd("E"));
        list = line.get();
        root_.Append(std::move(line));
      }
      list->Append(Cmd("A"));
      list->Append(std::make_unique<TThrowingCommand>(trace_, c.Fault));
      list->Append(Cmd("B"));
      if (nested) root_.Append(Cmd("T"));

      EXPECT_EQ(root_.Execute(), srFailed);
      // Nested, the exception fails the line's item, so the line's on-error E runs; the root has
      // no on-error list, so at the root only A and X appear.
      EXPECT_EQ(trace_, nested ? "AXE" : "AX");
      EXPECT_FALSE(root_.Active());
      EXPECT_EQ(root_.QueuedCount(), 0u);
      const auto lines = NewLogLines();
      ASSERT_EQ(lines.size(), 2u);
      // An empty argument leaves only the message text, so the check finds that text followed
      // directly by the exception's own message.
      const std::string told = Format(MsgText(logUnhandledException), {std::string()});
      EXPECT_NE(lines[0].find(told + c.Message), std::string::npos) << lines[0];
      EXPECT_NE(lines[1].find("\"Thrower\""), std::string::npos) << lines[1];
      // The freed command is not looked at again, and the script can take new commands.
      root_.Clear();
      root_.Append(Cmd("C"));
      EXPECT_EQ(root_.Execute(), srDone);
      EXPECT_EQ(trace_, nested ? "AXEC" : "AXC");
    }
  }
}

TEST_F(ScriptExecutorTest, LongQueueIsDestroyedWithoutDeepRecursion) {
  auto line = std::make_unique<TTwCommandLine>();
  // Appends 200000 empty command lines to one line; the reset then destroys the whole queue, which
  // the test's name requires to happen without one level of recursion per item.
  for (int i = 0; i < 200000; ++i) line->Append(std::make_unique<TTwCommandLine>());
  EXPECT_EQ(line->QueuedCount(), 200000u);
  line.reset();
}

}  // namespace
}  // namespace tw
