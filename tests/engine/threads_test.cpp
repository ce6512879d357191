/*
 * Exercises the worker-thread layer against a test main loop that stands for the program's main
 * thread. TLambdaWorker turns a lambda into a TSuspdSafeThread body, and the tests drive it either
 * directly or through TTwThreadManager, whose SetState, Run, Pause, Cancel and AcknowledgeEnd move
 * it through the states StateName names. TTwStatusServer carries worker calls over to a recording
 * window on the main thread, gated by the grouping manager's state, and ReportWorkerCrash ties
 * server, window and log together. The last test runs a producer and a consumer over a TJobQueue
 * under random pause, resume and cancel, and checks that each record is accounted for once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/case_names.h"
#include "common/fake_status_window.h"
#include "common/recording_reporter.h"
#include "common/test_main_loop.h"
#include "engine/job_queue.h"
#include "engine/suspd_safe_thread.h"
#include "engine/tw_status_server.h"
#include "engine/tw_thread_manager.h"
#include "messages/message_catalogue.h"
#include "messages/tw_log.h"

namespace tw {
namespace {

using testing::TTestMainLoop;

// Runs any lambda as the worker's body. The worker passes itself in so the body can call
// CheckStop, StopToken and CancelRequested.
class TLambdaWorker : public TSuspdSafeThread {
 public:
  using TBody = std::function<void(TLambdaWorker&)>;
  explicit TLambdaWorker(TBody body) : TSuspdSafeThread("TestWorker"), body_(std::move(body)) {}

 protected:
  // Runs on the worker thread, and only after the first resume, as the first test shows.
  void Execute() override { body_(*this); }

 private:
  TBody body_;
};

// Runs until cancelled, checking between units as a worker does.
TLambdaWorker::TBody UntilCancelled() {
  // Polls CheckStop once a millisecond, so it ends only on a cancel. A paused worker waits inside
  // CheckStop, so pause holds it too.
  return [](TLambdaWorker& self) {
    while (!self.CheckStop()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  };
}

// The main window's side, recording what arrives and whether it arrived on the main thread.
struct TRecordingWindow : testing::TFakeStatusWindow {
  // Fills a fixed crash state: position 5 and range 10 appear as "5/10" in the crash line, and
  // this CriteriaLetter gives "set f" in the worker-crash test.
  explicit TRecordingWindow(const TMainLoop& loop) : TFakeStatusWindow(loop) {
    FillCrash = [](TCrashState& state) {
      state.Position = 5;
      state.Range = 10;
      state.Version = kProgramVersion;
      state.CriteriaLetter = CriteriaLetter(true, false, true, false);
    };
  }
};

// ---------------------------------------------------------------- TSuspdSafeThread

TEST(SuspdSafeThread, BodyStartsWithTheFirstResume) {
  std::atomic<bool> ran{false};
  TLambdaWorker worker([&](TLambdaWorker&) { ran = true; });
  // A new worker starts paused and unstarted.
  EXPECT_TRUE(worker.IsPaused());
  EXPECT_FALSE(worker.Started());
  // WaitFor must return at once for a thread whose body has not begun.
  worker.WaitFor();  // nothing to wait for yet: must not hang
  EXPECT_FALSE(ran.load());
  worker.SafeResume();
  worker.WaitFor();
  EXPECT_TRUE(ran.load());
  EXPECT_TRUE(worker.Ended());
  // Once the body has ended, the worker no longer counts as paused.
  EXPECT_FALSE(worker.IsPaused());
}

TEST(SuspdSafeThread, APausedWorkerWaitsAtCheckStopUntilResumed) {
  std::atomic<bool> entered{false};
  std::atomic<int> units{0};
  TLambdaWorker worker([&](TLambdaWorker& self) {
    entered = true;
    if (!self.CheckStop()) ++units;
  });
  // Creation counts as one suspension and this adds a second, so the resume that follows starts
  // the body but leaves it held at its first CheckStop.
  worker.SafeSuspend();  // paused before it starts: the first resume only starts it
  worker.SafeResume();
  while (!entered) std::this_thread::yield();
  // Gives the worker time to wrongly go past CheckStop. A wrong pass is only caught if it happens
  // within these 20 ms.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(units.load(), 0) << "a paused worker went past CheckStop";
  EXPECT_TRUE(worker.IsPaused());
  worker.SafeResume();
  worker.WaitFor();
  // The second resume releases CheckStop, which returns false, and the body counts its one unit.
  EXPECT_EQ(units.load(), 1);
}

TEST(SuspdSafeThread, SuspendsNestAndResumeBelowZeroIsIgnored) {
  TLambdaWorker worker(UntilCancelled());
  worker.SafeResume();
  worker.SafeResume();  // not paused: no effect, no negative count
  EXPECT_FALSE(worker.IsPaused());
  worker.SafeSuspend();
  worker.SafeSuspend();
  worker.SafeResume();
  EXPECT_TRUE(worker.IsPaused());
  worker.SafeResume();
  EXPECT_FALSE(worker.IsPaused());
  // UntilCancelled ends only on a cancel, so the test must ask for one before WaitFor.
  worker.RequestCancel();
  worker.WaitFor();
}

TEST(SuspdSafeThread, CancelReachesAPausedWorker) {
  std::atomic<bool> sawCancel{false};
  TLambdaWorker worker([&](TLambdaWorker& self) { sawCancel = self.CheckStop(); });
  worker.SafeSuspend();
  worker.SafeResume();
  // The worker is held at CheckStop here. The cancel must wake it and make CheckStop return true.
  worker.RequestCancel();
  worker.WaitFor();
  EXPECT_TRUE(sawCancel.load());
  EXPECT_TRUE(worker.StopToken().stop_requested());
}

TEST(SuspdSafeThread, AnExceptionLeavingTheBodyIsLoggedAndTheThreadEndsNormally) {
  TTwLog& log = TTwLog::Instance();
  const std::size_t before = log.Count();
  TLambdaWorker worker([](TLambdaWorker&) { throw std::runtime_error("escaped the body"); });
  worker.SafeResume();
  worker.WaitFor();
  EXPECT_TRUE(worker.Ended());
  // ASSERT rather than EXPECT, so Line(before) is read only when that line exists.
  ASSERT_EQ(log.Count(), before + 1);
  EXPECT_NE(log.Line(before).find("escaped the body"), std::string::npos) << log.Line(before);
  auto* details = dynamic_cast<const TTwLogExceptDetails*>(log.Details(before));
  ASSERT_NE(details, nullptr);
  // The logged details keep the class of the escaped exception as the report's class name.
  EXPECT_EQ(details->Report()->ClassName(), "std::runtime_error");
}

// ---------------------------------------------------------------- TTwThreadManager

std::string StateName(uint8_t state) {
  static const char* const kNames[] = {"None", "Paused", "Running", "CancelRequested", "Finished"};
  // Values 0 to 4 map to the names in this order, which is also the order the transition table's
  // numbers follow; any other value becomes e.g. "state7".
  return state < std::size(kNames) ? kNames[state] : "state" + std::to_string(state);
}

struct TTransition {
  uint8_t From;
  uint8_t Request;
  uint8_t Expected;
  // Expected worker state after the request, checked only when a worker is attached.
  bool Cancelled;  // the worker has been asked to stop
  bool Paused;     // the worker is held (or not started)
};

class ManagerTransition : public ::testing::TestWithParam<TTransition> {};

TEST_P(ManagerTransition, FollowsTheTable) {
  const TTransition& t = GetParam();
  TTestMainLoop loop;
  TTwThreadManager manager(loop);
  TLambdaWorker* worker = nullptr;
  // The starting state is reached by real steps: attach gives Paused, and every later state first
  // passes through Running, e.g. Finished is Attach, then Running, then Finished.
  if (t.From != tmsNone) {
    auto owned = std::make_unique<TLambdaWorker>(UntilCancelled());
    worker = owned.get();
    manager.Attach(std::move(owned));
    if (t.From >= tmsRunning) manager.SetState(tmsRunning);
    if (t.From == tmsCancelRequested) manager.SetState(tmsCancelRequested);
    if (t.From == tmsFinished) manager.SetState(tmsFinished);
  }
  // Guards the setup, so a failure below is about the requested step alone.
  ASSERT_EQ(manager.State(), t.From);

  manager.SetState(t.Request);

  EXPECT_EQ(manager.State(), t.Expected);
  // With no thread there is only the state to check.
  if (worker == nullptr) return;
  EXPECT_EQ(worker->CancelRequested(), t.Cancelled);
  EXPECT_EQ(worker->IsPaused(), t.Paused);
}

// Rows are From, Request, Expected state, then cancelled and paused flags, using StateName's
// numbering. With no thread, only Finished takes. A cancel request is kept against pause and run,
// and None always takes, even from a cancelled or finished state.
INSTANTIATE_TEST_SUITE_P(
    States, ManagerTransition,
    ::testing::Values(
        // no thread: only the plain settings take
        TTransition{0, 1, 0, false, false}, TTransition{0, 2, 0, false, false},
        TTransition{0, 3, 0, false, false}, TTransition{0, 4, 4, false, false},
        // attached, not started
        TTransition{1, 1, 1, false, true}, TTransition{1, 2, 2, false, false},
        TTransition{1, 3, 3, true, false}, TTransition{1, 0, 0, false, true},
        TTransition{1, 4, 4, false, true},
        // running
        TTransition{2, 1, 1, false, true}, TTransition{2, 2, 2, false, false},
        TTransition{2, 3, 3, true, false}, TTransition{2, 4, 4, false, false},
        // cancel requested: neither pause nor run undo it
        TTransition{3, 1, 3, true, false}, TTransition{3, 2, 3, true, false},
        TTransition{3, 0, 0, true, false},
        // finished: nothing more to pause, resume or cancel
        TTransition{4, 1, 4, false, false}, TTransition{4, 2, 4, false, false},
        TTransition{4, 3, 4, false, false}, TTransition{4, 0, 0, false, false}),
    testing::NamedAs<TTransition>([](const TTransition& t) {
      return StateName(t.From) + " asked " + StateName(t.Request) + " is " + StateName(t.Expected);
    }));

// Pause then Cancel: the manager must resume the held worker, or it would wait in CheckStop for
// ever and PumpUntil would return false.
TEST(ThreadManager, PausedThenCancelledWorkerIsResumedToSeeTheRequest) {
  TTestMainLoop loop;
  TTwThreadManager manager(loop);
  std::atomic<bool> done{false};
  auto worker = std::make_unique<TLambdaWorker>([&](TLambdaWorker& self) {
    while (!self.CheckStop()) std::this_thread::yield();
    done = true;
  });
  manager.Attach(std::move(worker));
  manager.Run();
  manager.Pause();
  manager.Cancel();
  ASSERT_TRUE(loop.PumpUntil([&] { return done.load(); }));
}

TEST(ThreadManager, EndNoticeRunsOnTheMainThreadAndThenTheThreadIsFreed) {
  TTestMainLoop loop;
  TTwThreadManager manager(loop);
  int notices = 0;
  bool noticeOnMain = false;
  uint8_t stateSeenByNotice = 0xFF;
  auto worker = std::make_unique<TLambdaWorker>(
      [&](TLambdaWorker&) { manager.SetState(tmsFinished); });
  worker->SetOnTerminate([&] {
    ++notices;
    noticeOnMain = loop.IsMainThread();
    stateSeenByNotice = manager.State();
    manager.AcknowledgeEnd();
  });
  // With free-on-terminate the manager lets go of the thread after the notice, which is what
  // HasThread waits for.
  worker->SetFreeOnTerminate(true);
  manager.Attach(std::move(worker));
  manager.Run();
  ASSERT_TRUE(loop.PumpUntil([&] { return !manager.HasThread(); }));
  // Runs anything still queued, so a second notice would be counted.
  loop.Drain();
  EXPECT_EQ(notices, 1);
  EXPECT_TRUE(noticeOnMain);
  EXPECT_EQ(stateSeenByNotice, tmsFinished);
  EXPECT_EQ(manager.State(), tmsNone);
}

TEST(ThreadManager, WithoutFreeOnTerminateTheThreadStaysUntilTheManagerGoes) {
  TTestMainLoop loop;
  TTwThreadManager manager(loop);
  bool noticed = false;
  auto worker = std::make_unique<TLambdaWorker>([](TLambdaWorker&) {});
  // Kept to check Ended after the notice; it stays valid because the manager still owns the thread
  // without free-on-terminate.
  TLambdaWorker* raw = worker.get();
  worker->SetOnTerminate([&] { noticed = true; });
  manager.Attach(std::move(worker));
  manager.Run();
  ASSERT_TRUE(loop.PumpUntil([&] { return noticed; }));
  EXPECT_TRUE(manager.HasThread());
  EXPECT_TRUE(raw->Ended());
}

TEST(ThreadManager, DestroyingItStopsAWorkerWaitingInASentCallWithoutRunningTheNotice) {
  // Program exit while a worker waits for the main thread: the manager keeps the loop
  // running while it waits, so neither side waits for ever.
  TTestMainLoop loop;
  auto manager = std::make_unique<TTwThreadManager>(loop);
  std::atomic<int> sends{0};
  bool noticed = false;
  auto worker = std::make_unique<TLambdaWorker>([&](TLambdaWorker& self) {
    while (!self.CheckStop()) {
      // Send waits until the main thread runs the call, so after the manager goes only its own
      // pumping lets this call return.
      loop.Send([] {});
      ++sends;
    }
  });
  worker->SetOnTerminate([&] { noticed = true; });
  manager->Attach(std::move(worker));
  manager->Run();
  // More than three sends shows the worker is well into its Send loop.
  ASSERT_TRUE(loop.PumpUntil([&] { return sends.load() > 3; }));
  manager.reset();  // the worker is (or soon will be) waiting in Send; nobody else pumps
  loop.Drain();
  EXPECT_FALSE(noticed);
}

// Destroying the manager runs the never-started body with the cancel already set, rather than
// dropping it.
TEST(ThreadManager, DestroyingItRunsANeverStartedWorkerWithTheCancelAlreadySet) {
  // The enumeration must still push its end marker so that a grouping waiting on the
  // queue ends too.
  TTestMainLoop loop;
  std::atomic<bool> ranCancelled{false};
  {
    TTwThreadManager manager(loop);
    manager.Attach(std::make_unique<TLambdaWorker>(
        [&](TLambdaWorker& self) { ranCancelled = self.CancelRequested(); }));
  }
  EXPECT_TRUE(ranCancelled.load());
}

TEST(ThreadManager, AttachingOverALiveThreadEndsTheOldOneAndIgnoresItsLateNotice) {
  TTestMainLoop loop;
  TTwThreadManager manager(loop);
  int oldNotices = 0;
  auto first = std::make_unique<TLambdaWorker>(UntilCancelled());
  first->SetOnTerminate([&] { ++oldNotices; });
  manager.Attach(std::move(first));
  manager.Run();
  // Attaching a second worker ends the running first one. Its late notice is dropped even after
  // Drain, and the state is Paused for the new worker.
  manager.Attach(std::make_unique<TLambdaWorker>(UntilCancelled()));
  loop.Drain();
  EXPECT_EQ(oldNotices, 0);
  EXPECT_EQ(manager.State(), tmsPaused);
}

// ---------------------------------------------------------------- TTwStatusServer

class StatusGate : public ::testing::TestWithParam<uint8_t> {};

// Posts come from another thread and reach the window through the loop, and only when the grouping
// manager is Running.
TEST_P(StatusGate, StatusAndTaskReachTheWindowOnlyWhileTheGroupingRuns) {
  const uint8_t state = GetParam();
  TTestMainLoop loop;
  TRecordingWindow window(loop);
  TTwThreadManager grouping(loop);
  if (state != tmsNone) {
    grouping.Attach(std::make_unique<TLambdaWorker>(UntilCancelled()));
    if (state >= tmsRunning) grouping.Run();
    if (state == tmsCancelRequested) grouping.Cancel();
    if (state == tmsFinished) grouping.SetState(tmsFinished);
  }
  TTwStatusServer server(loop, window);
  server.SetGroupingManager(&grouping);
  std::thread worker([&] {
    server.PostStatus(16, "/data/photos/");
    // 0x81 keeps its low seven bits, so the window sees "task 1".
    server.PostTask(0x81);  // only the low seven bits are the task
  });
  // Posted calls run only when the main loop is drained, after the worker has gone.
  worker.join();
  loop.Drain();
  if (state == tmsRunning) {
    EXPECT_EQ(window.Events, (std::vector<std::string>{"status 16 /data/photos/", "task 1"}));
  } else {
    EXPECT_TRUE(window.Events.empty());
  }
  // Holds trivially when nothing arrived.
  EXPECT_TRUE(window.AllOnMainThread);
}

// Each state's name becomes the case name.
INSTANTIATE_TEST_SUITE_P(ManagerStates, StatusGate,
                         ::testing::Values(tmsNone, tmsPaused, tmsRunning, tmsCancelRequested,
                                           tmsFinished),
                         [](const ::testing::TestParamInfo<uint8_t>& info) { return StateName(info.param); });

struct TReducedCase {
  uint8_t Task;
  bool Before;
  bool After;
  std::vector<std::string> Expected;
};

class ReducedStatus : public ::testing::TestWithParam<TReducedCase> {};

TEST_P(ReducedStatus, SwitchingItOnShowsTheTaskTextAtOnce) {
  const TReducedCase& c = GetParam();
  TTestMainLoop loop;
  TRecordingWindow window(loop);
  TTwStatusServer server(loop, window);
  // The task is set before reduced mode, so switching it on has a task to show.
  server.SetTask(c.Task);
  server.SetReduced(c.Before);
  loop.Drain();
  // Only events caused by the switch to After are counted.
  window.Events.clear();
  server.SetReduced(c.After);
  loop.Drain();
  EXPECT_EQ(server.Reduced(), c.After);
  EXPECT_EQ(window.Events, c.Expected);
}

// Turning reduced mode on shows the task's status at once, e.g. "status 16" while creating the
// file list. The idle task shows nothing, and staying on or turning off sends nothing.
INSTANTIATE_TEST_SUITE_P(
    Switches, ReducedStatus,
    ::testing::Values(TReducedCase{tkCreatingFileList, false, true, {"status 16"}},
                      TReducedCase{tkComparing, false, true, {"status 19"}},
                      TReducedCase{tkIdle, false, true, {}},
                      TReducedCase{tkComparing, true, true, {}},
                      TReducedCase{tkComparing, true, false, {}}),
    testing::NamedAs<TReducedCase>([](const TReducedCase& c) {
      const auto onOff = [](bool on) { return on ? std::string("on") : std::string("off"); };
      return "task " + std::to_string(c.Task) + " " + onOff(c.Before) + " to " + onOff(c.After);
    }));

TEST(StatusServer, SetRangeWaitsForTheWindowAndRestartsTheCount) {
  TTestMainLoop loop;
  TRecordingWindow window(loop);
  TTwStatusServer server(loop, window);
  std::atomic<bool> done{false};
  std::vector<std::string> seenAfterSend;
  std::thread worker([&] {
    // Counted before SetRange so the reset can be seen: without it the end position would be 257,
    // not 250.
    server.Advance(7);
    server.SetRange(300);
    // SetRange waits until the window has taken the range, so "range 300" is already recorded when
    // the worker reads the events.
    seenAfterSend = window.Events;  // the main thread is only pumping: Send has handed over
    for (int i = 0; i < 250; ++i) server.Advance(1);
    done = true;
  });
  // The main window polls while the worker counts.
  ASSERT_TRUE(loop.PumpUntil([&] {
    // Polled from the main thread while the worker counts. It must stay within 0 to 250, which
    // also catches a count that kept the 7 from before SetRange.
    const int32_t now = server.Position();
    EXPECT_GE(now, 0);
    EXPECT_LE(now, 250);
    return done.load();
  }));
  worker.join();
  EXPECT_EQ(seenAfterSend, (std::vector<std::string>{"range 300"}));
  EXPECT_EQ(server.Position(), 250);
  EXPECT_EQ(server.Range(), 300);
}

TEST(StatusServer, CallsStillQueuedWhenTheServerGoesDoNothing) {
  TTestMainLoop loop;
  TRecordingWindow window(loop);
  {
    // The server is gone before the loop runs its queued calls. Those calls must then do nothing
    // rather than reach the window.
    TTwStatusServer server(loop, window);
    server.PostStatus(21, "/tmp/a");
    server.PostTask(1);
  }
  loop.Drain();
  EXPECT_TRUE(window.Events.empty());
}

// The line reads "thr", thread, "prgr", stage:position/range, "ver", version, "set", criteria
// letter. For example, thread 1, stage 2, position 12, range 340 gives "thr 1, prgr 2:12/340".
TEST(CrashLine, FormatsStageProgressVersionAndCriteria) {
  TCrashState state{12, 340, kProgramVersion, CriteriaLetter(true, true, true, true)};
  EXPECT_EQ(FormatWorkerCrashLine(1, 2, state), "thr 1, prgr 2:12/340, ver 1a0, set p");
  state.CriteriaLetter = CriteriaLetter(false, false, false, false);
  EXPECT_EQ(FormatWorkerCrashLine(2, 5, state), "thr 2, prgr 5:12/340, ver 1a0, set a");
  EXPECT_EQ(CriteriaLetter(false, true, false, true), "k");
}

TEST(WorkerCrash, IsLoggedWithItsReportAndShownByTheMainThreadEvenFromAModalDialog) {
  TTestMainLoop loop;
  TRecordingWindow window(loop);
  TTwStatusServer server(loop, window);
  TTwThreadManager manager(loop);
  TTwLog& log = TTwLog::Instance();
  const std::size_t before = log.Count();
  bool ended = false;
  auto worker = std::make_unique<TLambdaWorker>([&](TLambdaWorker&) {
    // Changed to 3 before the throw, so the report carries the stage the worker was in, not the
    // starting 1.
    int stage = 1;
    try {
      stage = 3;
      throw std::runtime_error("disk on fire");
    } catch (...) {
      ReportWorkerCrash(server, 2, stage, std::current_exception());
    }
    // The worker still ends normally after the crash is reported.
    manager.SetState(tmsFinished);
  });
  worker->SetOnTerminate([&] {
    ended = true;
    manager.AcknowledgeEnd();
  });
  worker->SetFreeOnTerminate(true);
  manager.Attach(std::move(worker));
  // The crash happens while the main thread sits in a modal dialog that pumps the loop.
  bool dialogSawReport = false;
  // The posted call stands for a modal dialog: it starts the worker, then pumps the loop in a
  // nested PumpUntil until the crash state and report arrive.
  loop.Post([&] {
    manager.Run();
    dialogSawReport = loop.PumpUntil([&] { return window.Events.size() >= 2; });
  });
  // The outer pump ends once the notice has run and the freed thread is gone.
  ASSERT_TRUE(loop.PumpUntil([&] { return ended && !manager.HasThread(); }));
  EXPECT_TRUE(dialogSawReport);
  EXPECT_TRUE(window.AllOnMainThread);
  // The window first gives its crash state, here 5/10 and "set f" from FillCrash, and then
  // receives the report whose thread line adds stage 3.
  EXPECT_EQ(window.Events,
            (std::vector<std::string>{
                "crash state",
                "report std::runtime_error: disk on fire | thr 2, prgr 3:5/10, ver 1a0, set f"}));
  ASSERT_EQ(log.Count(), before + 2);
  EXPECT_NE(log.Line(before).find("disk on fire"), std::string::npos) << log.Line(before);
  auto* details = dynamic_cast<const TTwLogExceptDetails*>(log.Details(before));
  ASSERT_NE(details, nullptr);
  // The report's thread name is the crash line itself.
  EXPECT_EQ(details->Report()->ThreadName(), "thr 2, prgr 3:5/10, ver 1a0, set f");
  EXPECT_NE(log.Line(before + 1).find("请将日志文件发邮件到"), std::string::npos);
}

// The worker tells the person only through the reporter its window handed the server; what
// becomes of the message (a box, a log line) is the window's affair.
TEST(WorkerCrash, TellsThePersonThroughTheReporterOfTheWindow) {
  struct TWindow : testing::TFakeStatusWindow {
    // The window hands out its own recording reporter, so the test sees what the worker tells the
    // person.
    TReporter& Reporter() override { return recorder; }
    testing::TRecordingReporter recorder;
  };
  testing::TQueueMainLoop loop;
  TWindow window;
  TTwStatusServer server(loop, window);
  TTwLog& log = TTwLog::Instance();
  const std::size_t before = log.Count();
  try {
    throw std::runtime_error("disk on fire");
  } catch (...) {
    ReportWorkerCrash(server, 1, 2, std::current_exception());
  }
  // Only the one message key reaches the reporter.
  EXPECT_EQ(window.recorder.Keys(), std::vector<int>{logPleaseMailLog});
  // Here the message goes only to the recorder, so the log gains just the exception line.
  ASSERT_EQ(log.Count(), before + 1) << "only the exception itself is logged by the worker";
  EXPECT_NE(log.Line(before).find("disk on fire"), std::string::npos);
}

// ------------------------------------------------ the two workers and the queue together

TFileInfosPtr Record(uint64_t id, bool library) {
  // Carries the id in Size. Ids from kFresh on are marked library, so fresh records always come
  // first.
  TFileInfosPtr record = NewFileInfos();
  record->Size = id;
  record->Flags = library ? fiLibrary : 0;
  return record;
}

// A producer and a consumer shaped like the enumeration and the grouping, driven from the
// main thread by pause, resume and cancel at random moments.
void RunScanWithRandomControl(unsigned seed) {
  // Ids 0 to 2999 are fresh and 3000 to 3999 library.
  constexpr uint64_t kFresh = 3000;
  constexpr uint64_t kTotal = 4000;
  TTestMainLoop loop;
  TRecordingWindow window(loop);
  TTwStatusServer server(loop, window);
  TTwThreadManager browse(loop);
  TTwThreadManager group(loop);
  server.SetGroupingManager(&group);
  auto queue = std::make_shared<TJobQueue>();
  std::shared_ptr<TJobQueue> watch = queue;  // to count what is left once both are gone
  std::atomic<uint64_t> produced{0};
  // Written only by the consumer while it runs, and read by the test after both threads have gone.
  std::vector<uint64_t> consumed;  // the consumer's until it ends, then the test's
  // Takes each consumed record, so records are not freed while the test runs.
  TFileChain kept;
  uint64_t droppedByConsumer = 0;
  bool scanFinished = false;
  bool libraryBeforeFresh = false;

  // Sets the range, then pushes one record per id until a stop is seen. The end marker is pushed
  // even after a stop, so a consumer waiting in Pop always wakes.
  auto producer = std::make_unique<TLambdaWorker>([&, queue](TLambdaWorker& self) mutable {
    server.SetRange(static_cast<int32_t>(kTotal));
    for (uint64_t id = 0; id < kTotal; ++id) {
      if (self.CheckStop()) break;
      // A status line every 97th id, e.g. for ids 0, 97 and 194.
      if (id % 97 == 0) server.PostStatus(16, "/folder/" + std::to_string(id) + "/");
      queue->Push(Record(id, id >= kFresh));
      ++produced;
      // Reading a folder takes time: give the main thread's controls moments to land in.
      if (id % 64 == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
      server.Advance(1);
    }
    queue->PushEnd();
    queue.reset();
    browse.SetState(tmsFinished);
  });
  auto consumer = std::make_unique<TLambdaWorker>([&, queue](TLambdaWorker& self) mutable {
    bool inLibrary = false;
    // The loop ends when Pop yields an empty pointer, at the end marker or on stop.
    while (TFileInfosPtr record = queue->Pop(self.StopToken())) {
      if (self.CheckStop()) {
        // A record popped after a cancel is counted and freed, not consumed.
        ++droppedByConsumer;  // a record held when cancelling is freed
        break;
      }
      const bool library = (record->Flags & fiLibrary) != 0;
      // Set once a fresh record follows a library one, which would break the fresh-first order.
      libraryBeforeFresh = libraryBeforeFresh || (inLibrary && !library);
      inLibrary = library;
      consumed.push_back(record->Size);
      kept.Append(std::move(record));
    }
    queue.reset();
    group.SetState(tmsFinished);
  });
  producer->SetOnTerminate([&] { browse.AcknowledgeEnd(); });
  producer->SetFreeOnTerminate(true);
  // The consumer's end stands for the scan's end. It also cancels the producer, which may still be
  // held or running after a cancel.
  consumer->SetOnTerminate([&] {  // the scan-finished handler
    group.AcknowledgeEnd();
    browse.Cancel();
    scanFinished = true;
  });
  consumer->SetFreeOnTerminate(true);
  // From here only the workers and watch hold the queue.
  queue.reset();
  browse.Attach(std::move(producer));
  group.Attach(std::move(consumer));
  browse.Run();
  group.Run();

  std::mt19937 rng(seed);
  // Odd seeds may answer yes once, about one time in three per press of the cancel button; even
  // seeds never cancel, so all 4000 records must be consumed.
  const bool answerYesSometimes = seed % 2 == 1;  // even seeds always answer no
  bool cancelled = false;
  // Runs until the consumer's notice has run and the producer's thread is freed.
  while (!scanFinished || browse.HasThread()) {
    loop.RunPending(std::chrono::milliseconds(rng() % 2));
    // Each turn has a one-in-eight chance of the cancel button, of pausing the producer, or of
    // resuming it; the other five values do nothing.
    switch (rng() % 8) {
      case 0:  // the cancel button: pause both, then the answer
        browse.Pause();
        group.Pause();
        loop.RunPending(std::chrono::milliseconds(rng() % 3));
        if (answerYesSometimes && !cancelled && rng() % 3 == 0) {
          cancelled = true;
          browse.Cancel();
          group.Cancel();
        } else {
          browse.Run();
          group.Run();
        }
        break;
      case 1:
        browse.Pause();
        break;
      case 2:
        browse.Run();
        break;
      default:
        break;
    }
  }
  ASSERT_FALSE(browse.HasThread());
  ASSERT_FALSE(group.HasThread());

  SCOPED_TRACE("seed " + std::to_string(seed));
  EXPECT_FALSE(libraryBeforeFresh);
  // The consumed ids must be 0, 1, 2… in order, with no gap or repeat.
  for (uint64_t i = 0; i < consumed.size(); ++i) ASSERT_EQ(consumed[i], i) << "lost or duplicated";
  EXPECT_TRUE(watch->Finished()) << "the producer always ends with the end marker";
  // Every produced record is consumed, dropped by the consumer, or left in the queue, with none
  // counted twice.
  EXPECT_EQ(consumed.size() + droppedByConsumer + watch->Count(), produced.load());
  if (!cancelled) {
    EXPECT_EQ(consumed.size(), kTotal);
  }
  // Only watch is left holding the queue once both workers have gone.
  EXPECT_EQ(watch.use_count(), 1) << "both workers have let go of the queue";
  EXPECT_TRUE(window.AllOnMainThread);
}

TEST(ScanThreads, EveryRecordIsAccountedForOnceWhateverPauseResumeAndCancelDo) {
  for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 12u}) {
    RunScanWithRandomControl(seed);
    // An ASSERT in the helper only leaves the helper, so the loop stops here on a fatal failure.
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace tw
