#pragma once
// The console front end's main loop: one queue of calls, run in order by the thread that
// created the loop. Post and Send share the queue, so their calls keep their order.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/main_loop.h"

namespace tw {

class TConsoleMainLoop : public TMainLoop {
 public:
  // The creating thread is the main thread.
  TConsoleMainLoop();
  // Shuts down: calls still queued are dropped and waiting senders released.
  ~TConsoleMainLoop() override;

  TConsoleMainLoop(const TConsoleMainLoop&) = delete;
  TConsoleMainLoop& operator=(const TConsoleMainLoop&) = delete;

  // Never blocks. After shutdown the call is dropped.
  void Post(std::function<void()> call) override;
  // On the main thread the call runs at once; elsewhere the caller waits until the main
  // thread has run it, or until the loop shuts down (the call is then dropped unrun).
  void Send(std::function<void()> call) override;
  // Runs the calls queued when the first one is taken; calls they queue wait for the
  // next round. A call that throws leaves the rest of its round queued in order.
  void RunPending(std::chrono::milliseconds timeout) override;
  bool IsMainThread() const override;

  // From now on nothing runs: pending calls are dropped, senders return.
  void Shutdown();
  bool IsShutDown() const;
  size_t PendingCount() const;

 private:
  struct TItem;
  struct TSendState;

  bool Enqueue(std::unique_ptr<TItem> item);

  const std::thread::id mainThread_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::unique_ptr<TItem>> queue_;
  bool shutDown_ = false;
};

}  // namespace tw
