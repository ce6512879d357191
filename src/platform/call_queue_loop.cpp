#include "platform/call_queue_loop.h"

#include <utility>

namespace tw {

// A sender waits on this until its call has run or has been dropped.
struct TCallQueueLoop::TSendState {
  std::mutex Mutex;
  std::condition_variable Done;
  bool Finished = false;

  void Finish() {
    {
      std::lock_guard lock(Mutex);
      Finished = true;
    }
    Done.notify_all();
  }
};

// One queued call. A sent call releases its sender when the item goes away, run or not,
// so that no path (shutdown, a throwing call) can leave a worker waiting for ever.
struct TCallQueueLoop::TItem {
  std::function<void()> Call;
  std::shared_ptr<TSendState> Sender;

  ~TItem() {
    if (Sender) Sender->Finish();
  }
};

TCallQueueLoop::TCallQueueLoop() : mainThread_(std::this_thread::get_id()) {}

TCallQueueLoop::~TCallQueueLoop() { Shutdown(); }

bool TCallQueueLoop::Enqueue(std::unique_ptr<TItem> item) {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    queue_.push_back(std::move(item));
  }
  queued_.notify_one();
  Queued();
  return true;
}

void TCallQueueLoop::Post(std::function<void()> call) {
  auto item = std::make_unique<TItem>();
  item->Call = std::move(call);
  // A refused item is destroyed here, outside the lock: its captures may be heavy.
  Enqueue(std::move(item));
}

void TCallQueueLoop::Send(std::function<void()> call) {
  if (IsMainThread()) {
    if (!IsShutDown()) call();
    return;
  }
  auto sender = std::make_shared<TSendState>();
  auto item = std::make_unique<TItem>();
  item->Call = std::move(call);
  item->Sender = sender;
  if (!Enqueue(std::move(item))) return;
  std::unique_lock lock(sender->Mutex);
  sender->Done.wait(lock, [&] { return sender->Finished; });
}

void TCallQueueLoop::RunPending(std::chrono::milliseconds timeout) {
  std::deque<std::unique_ptr<TItem>> round;
  {
    std::unique_lock lock(mutex_);
    queued_.wait_for(lock, timeout, [this] { return !queue_.empty() || shutDown_; });
    if (shutDown_) return;
    round.swap(queue_);
  }
  while (!round.empty()) {
    std::unique_ptr<TItem> item = std::move(round.front());
    round.pop_front();
    try {
      item->Call();
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!shutDown_) {
        for (auto it = round.rbegin(); it != round.rend(); ++it) queue_.push_front(std::move(*it));
      }
      throw;  // whatever is left in round is dropped while unwinding, outside the lock
    }
  }
}

bool TCallQueueLoop::IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

void TCallQueueLoop::Shutdown() {
  std::deque<std::unique_ptr<TItem>> dropped;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(queue_);
  }
  queued_.notify_all();
  // dropped goes out of scope here: every waiting sender is released.
}

bool TCallQueueLoop::IsShutDown() const {
  std::lock_guard lock(mutex_);
  return shutDown_;
}

size_t TCallQueueLoop::PendingCount() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

}  // namespace tw
