/*
 * Hands records from one producer to one consumer under a single mutex. The consumer marks itself
 * waiting before it sleeps; a push signals only when it clears that mark, and notifies after
 * unlocking.
 */
#include "engine/job_queue.h"

#include <utility>

namespace tw {

void TJobQueue::Push(TFileInfosPtr record) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (record) {
      chain_.Append(std::move(record));
    } else {
      finished_ = true;
    }
    // Also for the end marker, so a consumer blocked on an empty queue wakes to see finished_.
    wake = TakeWaiter();
  }
  if (wake) available_.notify_one();
}

void TJobQueue::PushChain(TFileChain&& chain) {
  if (chain.Empty()) return;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    chain_.Splice(chain);
    wake = TakeWaiter();
  }
  if (wake) available_.notify_one();
}

bool TJobQueue::TakeWaiter() {
  // One consumer: it needs a wake-up only when it is waiting, which saves a signal per
  // record while it keeps up.
  const bool waiting = consumerWaiting_;
  consumerWaiting_ = false;
  return waiting;
}

TFileInfosPtr TJobQueue::Pop() {
  std::unique_lock lock(mutex_);
  // Once finished_ is set Available stays true, so no Pop blocks after the end marker.
  while (!Available()) {
    consumerWaiting_ = true;
    available_.wait(lock);
  }
  return TakeHead();
}

TFileInfosPtr TJobQueue::Pop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!Available()) {
    if (stop.stop_requested()) return nullptr;
    consumerWaiting_ = true;
    // The wait ends on data, on a push clearing the flag, or on a stop request, which the loop's
    // check then turns into null.
    available_.wait(lock, stop, [this] { return Available() || !consumerWaiting_; });
  }
  return TakeHead();
}

bool TJobQueue::Available() const { return !chain_.Empty() || finished_; }

TFileInfosPtr TJobQueue::TakeHead() { return chain_.PopFront(); }

bool TJobQueue::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

bool TJobQueue::WouldWait() const {
  std::lock_guard lock(mutex_);
  return chain_.Empty() && !finished_;
}

size_t TJobQueue::Count() const {
  std::lock_guard lock(mutex_);
  return chain_.Count();
}

}  // namespace tw
