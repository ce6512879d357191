#pragma once
// Worker base class whose pause and cancel take effect only where the worker asks for
// them (CheckStop between units of work), so a worker is never frozen while it holds a
// lock, a half-built record or an open file.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace tw {

class TMainLoop;

class TSuspdSafeThread {
 public:
  // The thread is always created suspended: the body is a virtual of the derived class,
  // which does not exist yet while this constructor runs. The first SafeResume starts it.
  explicit TSuspdSafeThread(std::string name);
  // Cancels, resumes and waits for a body that is still running.
  virtual ~TSuspdSafeThread();

  TSuspdSafeThread(const TSuspdSafeThread&) = delete;
  TSuspdSafeThread& operator=(const TSuspdSafeThread&) = delete;

  void SafeSuspend();
  // The first call starts the thread; later calls undo one SafeSuspend each.
  void SafeResume();
  void RequestCancel();

  // Called by the worker between units of work: blocks while paused, then tells whether
  // the worker should stop. A cancel request also ends a pause.
  bool CheckStop();

  bool CancelRequested() const { return cancel_.load(std::memory_order_acquire); }
  // Stopped by RequestCancel; for blocking waits (TJobQueue::Pop) that must end on cancel.
  std::stop_token StopToken() const { return stop_.get_token(); }
  bool IsPaused() const;
  bool Started() const;
  // True once the body has returned (or never will run because it was not started).
  bool Ended() const;

  // Blocks until the body has returned. On the main thread of pump, the main loop keeps
  // running meanwhile, so a worker waiting in a sent call can still finish.
  void WaitFor(TMainLoop* pump = nullptr);

  const std::string& Name() const { return name_; }

  // Run on the main thread once the body has returned (see TTwThreadManager).
  void SetOnTerminate(std::function<void()> notice);
  std::function<void()> TakeOnTerminate();
  // Whether the managing TTwThreadManager frees the thread once its notice has run.
  void SetFreeOnTerminate(bool free) { freeOnTerminate_.store(free); }
  bool FreeOnTerminate() const { return freeOnTerminate_.load(); }

 protected:
  // The worker's body, run once.
  virtual void Execute() = 0;
  // Last resort for an exception that escaped Execute: logged as an unhandled exception,
  // so that no worker can take the process down. Must not throw.
  virtual void HandleEscapedException(std::exception_ptr error) noexcept;

 private:
  friend class TTwThreadManager;
  // Called on the worker thread right after the body returned; must not block.
  void SetEndHook(std::function<void()> hook);

  void Run();
  void Join();

  const std::string name_;
  mutable std::mutex mutex_;
  std::condition_variable runEvent_;    // signalled when the suspend count drops to 0
  std::condition_variable endedEvent_;  // signalled when the body has returned
  std::atomic<int32_t> suspendCount_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> freeOnTerminate_{false};
  std::stop_source stop_;
  bool notStarted_ = true;
  bool ended_ = false;
  std::function<void()> onTerminate_;
  std::function<void()> endHook_;
  std::thread thread_;
  std::mutex joinMutex_;
};

}  // namespace tw
