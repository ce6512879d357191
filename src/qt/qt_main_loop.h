#pragma once
// The window's main loop: workers' calls are queued for the GUI thread, which runs them
// from Qt's event loop. The queue is ours rather than Qt's blocking-queued connection,
// because the GUI thread also waits for workers (pause, cancel, shutdown) while running
// RunPending: a sender must then be served by that wait instead of by the event loop.
#include <QObject>
#include <QTimer>
#include <atomic>
#include <functional>

#include "platform/call_queue_loop.h"

namespace tw {

class TQtMainLoop : public QObject, public TCallQueueLoop {
  Q_OBJECT
 public:
  // The creating thread is the GUI thread.
  explicit TQtMainLoop(QObject* parent = nullptr);
  // Queued calls are dropped and waiting senders released.
  ~TQtMainLoop() override;

  // From now on nothing runs: the poll stops, pending calls are dropped, senders return.
  void Shutdown();

  // The 200 ms progress poll: tick runs on the GUI thread while the poll is started.
  void SetPollHandler(std::function<void()> tick) { pollHandler_ = std::move(tick); }
  void StartPoll() { poll_.start(); }
  void StopPoll() { poll_.stop(); }

 protected:
  // Asks Qt's event loop to run the queue once; at most one such request is outstanding.
  void Queued() override;

 private:
  std::atomic<bool> wakePending_{false};
  QTimer poll_;
  std::function<void()> pollHandler_;
};

}  // namespace tw
