/*
 * Cooperative pause and cancel around a std::thread that the first SafeResume creates. A suspend
 * count gates CheckStop: a worker that sees it non-zero waits on runEvent_ until it returns to
 * zero or a cancel arrives. Run wraps Execute, sets ended_, wakes WaitFor callers and runs the
 * one-shot end hook on the worker thread.
 */
#include "engine/suspd_safe_thread.h"

#include <chrono>
#include <utility>

#include "messages/messages.h"
#include "platform/main_loop.h"

namespace tw {

TSuspdSafeThread::TSuspdSafeThread(std::string name) : name_(std::move(name)) {}

TSuspdSafeThread::~TSuspdSafeThread() {
  // A derived worker is already gone here; its owner (TTwThreadManager) waits before
  // deleting. This is only the guard against a thread outliving its object entirely.
  RequestCancel();
  {
    std::lock_guard lock(mutex_);
    // Never started: there is no thread to wake or join.
    if (notStarted_) return;
    suspendCount_.store(0);
  }
  runEvent_.notify_all();
  Join();
}

void TSuspdSafeThread::SafeSuspend() {
  std::lock_guard lock(mutex_);
  // Suspends nest: after two calls, the first SafeResume leaves the count at 1 and the worker
  // still paused.
  suspendCount_.fetch_add(1);
}

void TSuspdSafeThread::SafeResume() {
  std::unique_lock lock(mutex_);
  // The starting call undoes no suspend, so a SafeSuspend made before it leaves the worker paused
  // at its first CheckStop.
  if (notStarted_) {
    notStarted_ = false;
    thread_ = std::thread([this] { Run(); });
    return;
  }
  // Surplus resumes are ignored; the count never goes negative.
  if (suspendCount_.load() <= 0) return;
  if (suspendCount_.fetch_sub(1) == 1) {
    lock.unlock();
    runEvent_.notify_all();
  }
}

void TSuspdSafeThread::RequestCancel() {
  {
    // Under the lock, so that a worker between its predicate check and its wait in
    // CheckStop cannot miss the wake-up.
    std::lock_guard lock(mutex_);
    cancel_.store(true, std::memory_order_release);
  }
  runEvent_.notify_all();
  // Also ends blocking waits that watch StopToken.
  stop_.request_stop();
}

bool TSuspdSafeThread::CheckStop() {
  // Lock-free fast path while not paused; the predicate re-reads under the lock.
  if (suspendCount_.load(std::memory_order_acquire) != 0) {
    std::unique_lock lock(mutex_);
    runEvent_.wait(lock, [this] {
      return suspendCount_.load() == 0 || cancel_.load(std::memory_order_relaxed);
    });
  }
  return cancel_.load(std::memory_order_acquire);
}

bool TSuspdSafeThread::IsPaused() const {
  std::lock_guard lock(mutex_);
  return notStarted_ || suspendCount_.load() != 0;
}

bool TSuspdSafeThread::Started() const {
  std::lock_guard lock(mutex_);
  return !notStarted_;
}

bool TSuspdSafeThread::Ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

void TSuspdSafeThread::SetOnTerminate(std::function<void()> notice) {
  std::lock_guard lock(mutex_);
  onTerminate_ = std::move(notice);
}

std::function<void()> TSuspdSafeThread::TakeOnTerminate() {
  std::lock_guard lock(mutex_);
  return std::exchange(onTerminate_, nullptr);
}

void TSuspdSafeThread::SetEndHook(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  endHook_ = std::move(hook);
}

void TSuspdSafeThread::Run() {
  try {
    Execute();
  } catch (...) {
    HandleEscapedException(std::current_exception());
  }
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    // Set under the lock so that WaitFor cannot check ended_ and then miss the notification.
    ended_ = true;
    hook = std::move(endHook_);
    endHook_ = nullptr;
  }
  endedEvent_.notify_all();
  if (hook) hook();
}

void TSuspdSafeThread::HandleEscapedException(std::exception_ptr error) noexcept {
  LogEscapedException(error, name_);
}

void TSuspdSafeThread::WaitFor(TMainLoop* pump) {
  {
    std::lock_guard lock(mutex_);
    if (notStarted_) return;
  }
  // Only the pump's main thread polls in 10 ms slices, because a notification cannot wake
  // RunPending.
  const bool pumping = pump != nullptr && pump->IsMainThread();
  std::unique_lock lock(mutex_);
  while (!ended_) {
    if (!pumping) {
      endedEvent_.wait(lock);
      continue;
    }
    lock.unlock();
    pump->RunPending(std::chrono::milliseconds(10));
    lock.lock();
  }
  lock.unlock();
  Join();
}

void TSuspdSafeThread::Join() {
  std::lock_guard lock(joinMutex_);
  if (!thread_.joinable()) return;
  // Freed from its own end notice: the body has returned, nothing is left to wait for.
  if (thread_.get_id() == std::this_thread::get_id()) {
    thread_.detach();
    return;
  }
  thread_.join();
}

}  // namespace tw
