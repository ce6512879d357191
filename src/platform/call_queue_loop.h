#pragma once
// A main loop made of one queue of calls, run in order by the thread that created the loop.
// Post and Send share the queue, so their calls keep their order. The console runs it as it
// is; the window wakes its event loop to run it (Queued).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/main_loop.h"

namespace tw {

class TCallQueueLoop : public TMainLoop {
 public:
  // The creating thread is the main thread.
  TCallQueueLoop();
  // Shuts down: calls still queued are dropped and waiting senders released.
  ~TCallQueueLoop() override;

  TCallQueueLoop(const TCallQueueLoop&) = delete;
  TCallQueueLoop& operator=(const TCallQueueLoop&) = delete;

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

 protected:
  // After a call was queued, on the queueing thread, outside the lock: a loop that is not
  // pumped by RunPending alone (the window's event loop) asks for a run here.
  virtual void Queued() {}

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
