#pragma once
// The main window's handle on one worker's life: start, pause, resume, cancel, and the
// acknowledgement of its end. One manager for the enumeration, one for the grouping.
//
// The manager owns its thread. When the body has returned, the thread's termination
// notice runs on the main thread (through the main loop), and afterwards, when the thread
// is marked FreeOnTerminate, the manager frees it. A manager must be used and destroyed on
// the main thread, and the main loop must outlive it.
#include <cstdint>
#include <memory>
#include <mutex>

#include "engine/suspd_safe_thread.h"

namespace tw {

class TMainLoop;

enum : uint8_t {
  tmsNone = 0,             // no thread, or its end has been acknowledged
  tmsPaused = 1,           // created suspended, or paused by the user
  tmsRunning = 2,
  tmsCancelRequested = 3,
  tmsFinished = 4,         // the body has done its work and is ending
};

class TTwThreadManager {
 public:
  explicit TTwThreadManager(TMainLoop& loop);
  // Cancels a thread that is still alive, resumes it so that it sees the request, waits
  // for it (running the main loop meanwhile) and frees it. Its notice does not run.
  ~TTwThreadManager();

  TTwThreadManager(const TTwThreadManager&) = delete;
  TTwThreadManager& operator=(const TTwThreadManager&) = delete;

  // Takes a thread that has not been started yet; state 1. A previous thread still held
  // is ended and freed first.
  void Attach(std::unique_ptr<TSuspdSafeThread> thread);

  // Requests that do not fit the current state are ignored.
  void SetState(uint8_t state);
  uint8_t State() const;
  bool HasThread() const;

  void Pause() { SetState(tmsPaused); }
  void Run() { SetState(tmsRunning); }
  void Cancel() { SetState(tmsCancelRequested); }
  void AcknowledgeEnd() { SetState(tmsNone); }

 private:
  struct TAnchor {
    TTwThreadManager* Manager;
  };

  void ThreadEnded(uint64_t serial);
  std::unique_ptr<TSuspdSafeThread> DetachThread();
  void EndAndFree(std::unique_ptr<TSuspdSafeThread> thread);

  TMainLoop& loop_;
  mutable std::mutex mutex_;
  uint8_t state_ = tmsNone;
  std::unique_ptr<TSuspdSafeThread> thread_;
  uint64_t serial_ = 0;  // tells the end notice of an earlier thread from the current one
  // Pending end notices hold it weakly: once the manager is gone they do nothing.
  std::shared_ptr<TAnchor> anchor_;
};

}  // namespace tw
