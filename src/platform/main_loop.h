#pragma once
// How workers reach the main thread: post queues a call and never blocks;
// send queues a call and waits until the main thread has run it.
#include <chrono>
#include <functional>

namespace tw {

class TMainLoop {
 public:
  virtual ~TMainLoop() = default;
  virtual void Post(std::function<void()> call) = 0;
  virtual void Send(std::function<void()> call) = 0;
  // Called on the main thread: runs every queued call, waiting at most timeout for the first.
  virtual void RunPending(std::chrono::milliseconds timeout) = 0;
  virtual bool IsMainThread() const = 0;
};

}  // namespace tw
