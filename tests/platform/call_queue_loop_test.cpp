/*
 * Tests TCallQueueLoop through TTestMainLoop: Post queues a call, Send queues one and waits until
 * the main thread has run it, and RunPending, Drain and PumpUntil run queued calls on the main
 * thread. Calls keep the order they were queued in across Post and Send. Shutdown refuses later
 * calls and releases any sender still waiting without running its call, and the Queued hook fires
 * once a call is in the queue.
 */
#include "platform/call_queue_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "common/test_main_loop.h"

namespace tw {
namespace {

using testing::TTestMainLoop;

TEST(CallQueueLoop, PostedAndSentCallsRunOnTheMainThreadInTheOrderTheyCame) {
  TTestMainLoop loop;
  std::vector<std::string> order;  // touched on the main thread only
  std::vector<bool> onMainThread;
  std::atomic<bool> workerDone{false};
  std::thread worker([&] {
    for (int round = 0; round < 50; ++round) {
      // Post returns at once and Send waits, so each round's post is queued before its send and
      // runs first: the order is post0, send0, post1 and so on.
      loop.Post([&, round] {
        order.push_back("post" + std::to_string(round));
        onMainThread.push_back(loop.IsMainThread());
      });
      bool ran = false;
      loop.Send([&, round] {
        order.push_back("send" + std::to_string(round));
        onMainThread.push_back(loop.IsMainThread());
        ran = true;
      });
      // Send returns only after the main thread has run the call.
      EXPECT_TRUE(ran);
    }
    workerDone = true;
  });
  // The main thread pumps until the worker is through; a true result means the condition was met.
  ASSERT_TRUE(loop.PumpUntil([&] { return workerDone.load(); }));
  worker.join();
  loop.Drain();
  // 50 rounds of two calls give 100 entries, posts at even and sends at odd positions.
  ASSERT_EQ(order.size(), 100u);
  for (int round = 0; round < 50; ++round) {
    EXPECT_EQ(order[2 * round], "post" + std::to_string(round));
    EXPECT_EQ(order[2 * round + 1], "send" + std::to_string(round));
  }
  for (bool main : onMainThread) EXPECT_TRUE(main);
}

TEST(CallQueueLoop, SendOnTheMainThreadRunsAtOnce) {
  TTestMainLoop loop;
  loop.Post([] {});
  bool ran = false;
  loop.Send([&] { ran = true; });
  EXPECT_TRUE(ran);
  // On the main thread Send runs its call directly instead of queuing, so the earlier posted call
  // is still waiting.
  EXPECT_EQ(loop.PendingCount(), 1u) << "the posted call is not run by a direct send";
}

TEST(CallQueueLoop, ShutdownReleasesAWaitingSenderWithoutRunningItsCall) {
  TTestMainLoop loop;
  std::atomic<bool> ran{false};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    loop.Send([&] { ran = true; });
    returned = true;
  });
  while (loop.PendingCount() == 0) std::this_thread::yield();
  loop.Shutdown();
  worker.join();
  EXPECT_TRUE(returned.load());
  // The sender came back though its call never ran.
  EXPECT_FALSE(ran.load());
}

TEST(CallQueueLoop, AfterShutdownNothingRunsAndNobodyWaits) {
  TTestMainLoop loop;
  loop.Shutdown();
  bool ran = false;
  // Once shut down, Post and Send from any thread return without running anything; the worker's
  // join returning shows its Send did not wait.
  loop.Post([&] { ran = true; });
  loop.Send([&] { ran = true; });
  std::thread worker([&] { loop.Send([&] { ran = true; }); });
  worker.join();
  loop.Drain();
  EXPECT_FALSE(ran);
  EXPECT_EQ(loop.PendingCount(), 0u);
}

TEST(CallQueueLoop, ACallThatThrowsLeavesTheRestQueuedInOrderAndReleasesItsSender) {
  TTestMainLoop loop;
  std::vector<int> order;
  std::atomic<bool> senderBack{false};
  std::thread worker([&] {
    loop.Send([] { throw std::runtime_error("handler failed"); });
    senderBack = true;
  });
  while (loop.PendingCount() == 0) std::this_thread::yield();
  loop.Post([&] { order.push_back(1); });
  loop.Post([&] { order.push_back(2); });
  // The exception leaves RunPending on the main thread, its sender is released, and the two posts
  // stay queued in order for a later round.
  EXPECT_THROW(loop.RunPending(std::chrono::milliseconds(0)), std::runtime_error);
  worker.join();
  EXPECT_TRUE(senderBack.load());
  EXPECT_EQ(loop.PendingCount(), 2u);
  loop.Drain();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(CallQueueLoop, CallsQueuedWhileARoundRunsWaitForTheNextRound) {
  // A call that posts again must not keep RunPending busy for ever.
  TTestMainLoop loop;
  int runs = 0;
  // The call posts itself again each time it runs.
  std::function<void()> again = [&] {
    ++runs;
    loop.Post(again);
  };
  loop.Post(again);
  loop.Drain();
  // Each Drain runs only what was queued before it began, so the re-posted copy waits for the next
  // Drain: one run, then two.
  EXPECT_EQ(runs, 1);
  loop.Drain();
  EXPECT_EQ(runs, 2);
  loop.Shutdown();
}

TEST(CallQueueLoop, AModalLoopInsideACallKeepsServingSenders) {
  // A dialog shown from a queued call pumps the loop itself; a worker's send must get
  // through meanwhile.
  TTestMainLoop loop;
  std::atomic<bool> workerSent{false};
  bool dialogClosed = false;
  // The posted call acts as a modal dialog: it starts a worker that sends and pumps the loop
  // itself until that send has run; Drain returns only after the call has finished.
  loop.Post([&] {
    std::thread worker([&] {
      loop.Send([] {});
      workerSent = true;
    });
    loop.PumpUntil([&] { return workerSent.load(); });
    worker.join();
    dialogClosed = true;
  });
  loop.Drain();
  EXPECT_TRUE(dialogClosed);
}

// The window's loop is woken by the hook: when it is called the call must already be there
// for a run to take, whichever thread queued it.
TEST(CallQueueLoop, TheQueuedHookComesAfterTheCallCanBeRun) {
  class TWakingLoop : public TCallQueueLoop {
   public:
    std::atomic<int> Wakes{0};
    std::atomic<size_t> PendingAtWake{0};

   protected:
    // Records how many calls were pending when the hook fired, and how often it fired.
    void Queued() override {
      PendingAtWake = PendingCount();
      ++Wakes;
    }
  };
  TWakingLoop loop;
  std::thread worker([&] { loop.Post([] {}); });
  worker.join();
  // One post from another thread fires the hook once, with the call already counted as pending.
  EXPECT_EQ(loop.Wakes.load(), 1);
  EXPECT_EQ(loop.PendingAtWake.load(), 1u);
  loop.Shutdown();
  loop.Post([] {});
  EXPECT_EQ(loop.Wakes.load(), 1) << "a refused call wakes nobody";
}

}  // namespace
}  // namespace tw
