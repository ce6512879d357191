#pragma once
// The main loops for tests.
#include <chrono>
#include <deque>
#include <functional>
#include <utility>

#include "platform/main_loop.h"
#include "platform/call_queue_loop.h"

namespace tw::testing {

// The queue loop the console runs, pumped by the test's own thread.
class TTestMainLoop : public TCallQueueLoop {
 public:
  // Runs queued calls until done() holds or the limit has passed; true when done() holds.
  // The limit only guards against a hang: it is never part of what a test checks.
  bool PumpUntil(const std::function<bool()>& done,
                 std::chrono::milliseconds limit = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      RunPending(std::chrono::milliseconds(5));
    }
    return true;
  }

  // Runs whatever is queued now, without waiting.
  void Drain() { RunPending(std::chrono::milliseconds(0)); }
};

// A loop for tests with no other thread: posted calls wait until RunPending, sent calls run
// at once, and the caller is always the main thread.
class TQueueMainLoop : public TMainLoop {
 public:
  void Post(std::function<void()> call) override { queue_.push_back(std::move(call)); }
  void Send(std::function<void()> call) override { call(); }
  void RunPending(std::chrono::milliseconds) override {
    while (!queue_.empty()) {
      auto call = std::move(queue_.front());
      queue_.pop_front();
      call();
    }
  }
  bool IsMainThread() const override { return true; }

 private:
  std::deque<std::function<void()>> queue_;
};

}  // namespace tw::testing
