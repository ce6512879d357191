#pragma once
// The window's main loop: workers' calls are queued for the GUI thread, which runs them
// from Qt's event loop. The queue is ours rather than Qt's blocking-queued connection,
// because the GUI thread also waits for workers (pause, cancel, shutdown) while running
// RunPending: a sender must then be served by that wait instead of by the event loop.
#include <QObject>
#include <QTimer>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/main_loop.h"

namespace tw {

class TQtMainLoop : public QObject, public TMainLoop {
  Q_OBJECT
 public:
  // The creating thread is the GUI thread.
  explicit TQtMainLoop(QObject* parent = nullptr);
  // Queued calls are dropped and waiting senders released.
  ~TQtMainLoop() override;

  void Post(std::function<void()> call) override;
  void Send(std::function<void()> call) override;
  void RunPending(std::chrono::milliseconds timeout) override;
  bool IsMainThread() const override;

  // From now on nothing runs: pending calls are dropped, senders return.
  void Shutdown();

  // The 200 ms progress poll: tick runs on the GUI thread while the poll is started.
  void SetPollHandler(std::function<void()> tick) { pollHandler_ = std::move(tick); }
  void StartPoll() { poll_.start(); }
  void StopPoll() { poll_.stop(); }
  bool PollActive() const { return poll_.isActive(); }

 private:
  struct TItem;
  struct TSendState;

  bool Enqueue(std::unique_ptr<TItem> item);
  // Asks Qt's event loop to run the queue once; at most one such request is outstanding.
  void Wake();

  const std::thread::id mainThread_;
  std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::unique_ptr<TItem>> queue_;
  bool shutDown_ = false;
  bool wakePending_ = false;
  QTimer poll_;
  std::function<void()> pollHandler_;
};

}  // namespace tw
