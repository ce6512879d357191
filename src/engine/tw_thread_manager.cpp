/*
 * Keeps one worker thread behind a mutex and a state machine that ignores requests not fitting the
 * current state. The end hook set by Attach posts ThreadEnded to the main loop with the thread's
 * serial and a weak anchor, so a late call for a replaced thread or a destroyed manager does
 * nothing. ThreadEnded runs the notice without the lock, then joins and frees a FreeOnTerminate
 * thread.
 */
#include "engine/tw_thread_manager.h"

#include <functional>
#include <utility>

#include "platform/main_loop.h"

namespace tw {

TTwThreadManager::TTwThreadManager(TMainLoop& loop)
    : loop_(loop), anchor_(std::make_shared<TAnchor>(TAnchor{this})) {}

TTwThreadManager::~TTwThreadManager() {
  // Dropping the anchor first means end notices already queued, including any run while EndAndFree
  // keeps the loop going, find no manager.
  anchor_.reset();
  EndAndFree(DetachThread());
}

void TTwThreadManager::Attach(std::unique_ptr<TSuspdSafeThread> thread) {
  EndAndFree(DetachThread());
  if (!thread) return;
  std::weak_ptr<TAnchor> anchor = anchor_;
  TMainLoop* loop = &loop_;
  std::lock_guard lock(mutex_);
  // Each attached thread gets a new serial, and DetachThread raises it too, so a notice posted by
  // an earlier thread is ignored: serial 3 arriving after serial 4 was attached does nothing.
  const uint64_t serial = ++serial_;
  thread->SetEndHook([loop, anchor, serial] {
    loop->Post([anchor, serial] {
      if (auto alive = anchor.lock()) alive->Manager->ThreadEnded(serial);
    });
  });
  thread_ = std::move(thread);
  state_ = tmsPaused;
}

void TTwThreadManager::SetState(uint8_t state) {
  std::lock_guard lock(mutex_);
  if (state == state_) return;
  switch (state) {
    case tmsPaused:
      if (state_ != tmsRunning || !thread_) return;
      state_ = tmsPaused;
      thread_->SafeSuspend();
      return;
    case tmsRunning:
      if (state_ != tmsPaused || !thread_) return;
      state_ = tmsRunning;
      thread_->SafeResume();
      return;
    case tmsCancelRequested: {
      if (state_ == tmsNone || state_ == tmsFinished) return;
      const bool wasPaused = state_ == tmsPaused;
      state_ = tmsCancelRequested;
      if (!thread_) return;
      thread_->RequestCancel();
      // A paused thread would not see the cancel request until it is resumed.
      if (wasPaused) thread_->SafeResume();
      return;
    }
    case tmsNone:
    case tmsFinished:
      state_ = state;
      return;
    default:
      return;
  }
}

uint8_t TTwThreadManager::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

bool TTwThreadManager::HasThread() const {
  std::lock_guard lock(mutex_);
  return thread_ != nullptr;
}

void TTwThreadManager::ThreadEnded(uint64_t serial) {
  std::function<void()> notice;
  {
    std::lock_guard lock(mutex_);
    if (serial != serial_ || !thread_) return;
    notice = thread_->TakeOnTerminate();
  }
  // Without the lock: the notice acknowledges the end on this very manager.
  if (notice) notice();
  std::unique_ptr<TSuspdSafeThread> ended;
  {
    std::lock_guard lock(mutex_);
    // Checked again because the notice ran without the lock and may have detached or replaced the
    // thread.
    if (serial != serial_ || !thread_ || !thread_->FreeOnTerminate()) return;
    ended = std::move(thread_);
  }
  // The body has returned and posted this call as its last act: the join is immediate.
  ended->WaitFor();
}

std::unique_ptr<TSuspdSafeThread> TTwThreadManager::DetachThread() {
  std::lock_guard lock(mutex_);
  ++serial_;
  state_ = tmsNone;
  return std::move(thread_);
}

void TTwThreadManager::EndAndFree(std::unique_ptr<TSuspdSafeThread> thread) {
  if (!thread) return;
  // The end path is disarmed first, so ThreadEnded neither runs a notice nor frees the thread
  // while it is joined here.
  thread->SetFreeOnTerminate(false);
  thread->TakeOnTerminate();
  thread->SetEndHook(nullptr);
  thread->RequestCancel();
  while (thread->IsPaused()) thread->SafeResume();
  // The worker may be waiting in a sent call to the main thread: keep the loop running.
  thread->WaitFor(&loop_);
}

}  // namespace tw
