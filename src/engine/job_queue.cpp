#include "engine/job_queue.h"

#include <utility>

namespace tw {

void TJobQueue::Push(TFileInfosPtr record) {
  {
    std::lock_guard lock(mutex_);
    if (record) {
      chain_.Append(std::move(record));
    } else {
      finished_ = true;
    }
  }
  // One consumer: it only needs a wake-up, and only when it is waiting.
  available_.notify_one();
}

TFileInfosPtr TJobQueue::Pop() {
  std::unique_lock lock(mutex_);
  available_.wait(lock, [this] { return !chain_.Empty() || finished_; });
  return TakeHead();
}

TFileInfosPtr TJobQueue::Pop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  if (!available_.wait(lock, stop, [this] { return !chain_.Empty() || finished_; })) {
    return nullptr;
  }
  return TakeHead();
}

TFileInfosPtr TJobQueue::TakeHead() { return chain_.PopFront(); }

bool TJobQueue::Finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

size_t TJobQueue::Count() const {
  std::lock_guard lock(mutex_);
  return chain_.Count();
}

}  // namespace tw
