#include "ui/qt/qt_main_loop.h"

#include <QMetaObject>

namespace tw {

// A sender waits on this until its call has run or has been dropped.
struct TQtMainLoop::TSendState {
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

// A sent call releases its sender when the item goes away, run or dropped, so no path
// (shutdown, a throwing call) leaves a worker waiting for ever.
struct TQtMainLoop::TItem {
  std::function<void()> Call;
  std::shared_ptr<TSendState> Sender;
  ~TItem() {
    if (Sender) Sender->Finish();
  }
};

TQtMainLoop::TQtMainLoop(QObject* parent) : QObject(parent), mainThread_(std::this_thread::get_id()) {
  poll_.setInterval(200);
  connect(&poll_, &QTimer::timeout, this, [this] {
    if (pollHandler_) pollHandler_();
  });
}

TQtMainLoop::~TQtMainLoop() { Shutdown(); }

void TQtMainLoop::Wake() {
  // Runs on whatever thread queued; the functor runs on the GUI thread, or never when
  // this object is gone first.
  QMetaObject::invokeMethod(
      this,
      [this] {
        {
          std::lock_guard lock(mutex_);
          wakePending_ = false;
        }
        RunPending(std::chrono::milliseconds(0));
      },
      Qt::QueuedConnection);
}

bool TQtMainLoop::Enqueue(std::unique_ptr<TItem> item) {
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return false;
    queue_.push_back(std::move(item));
    wake = !wakePending_;
    wakePending_ = true;
  }
  queued_.notify_one();
  if (wake) Wake();
  return true;
}

void TQtMainLoop::Post(std::function<void()> call) {
  auto item = std::make_unique<TItem>();
  item->Call = std::move(call);
  Enqueue(std::move(item));
}

void TQtMainLoop::Send(std::function<void()> call) {
  if (IsMainThread()) {
    call();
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

void TQtMainLoop::RunPending(std::chrono::milliseconds timeout) {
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
      // The rest of the round keeps its order for the next run.
      std::lock_guard lock(mutex_);
      if (!shutDown_) {
        for (auto it = round.rbegin(); it != round.rend(); ++it) queue_.push_front(std::move(*it));
      }
      throw;
    }
  }
}

bool TQtMainLoop::IsMainThread() const { return std::this_thread::get_id() == mainThread_; }

void TQtMainLoop::Shutdown() {
  poll_.stop();
  std::deque<std::unique_ptr<TItem>> dropped;
  {
    std::lock_guard lock(mutex_);
    shutDown_ = true;
    dropped.swap(queue_);
  }
  queued_.notify_all();
}

}  // namespace tw
