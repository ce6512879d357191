#pragma once
// The first-in first-out queue of file records between the enumeration (producer) and
// the grouping (consumer). The producer pushes every fresh record before any library
// record and ends with the end marker; Pop blocks until a record or the end is there.
//
// Ownership: the scan control creates the queue with std::make_shared and gives one
// reference to each worker. After a cancel the grouping may end while the enumeration is
// still reading a catalogue and has yet to push its end marker, so the queue lives until
// the last of the two has dropped its reference; records still queued then are freed here.
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stop_token>

#include "engine/file_infos.h"

namespace tw {

class TJobQueue {
 public:
  TJobQueue() = default;
  ~TJobQueue() = default;  // the chain frees every record still queued

  TJobQueue(const TJobQueue&) = delete;
  TJobQueue& operator=(const TJobQueue&) = delete;

  // Appends a record; a null record is the end marker.
  void Push(TFileInfosPtr record);
  void PushEnd() { Push(nullptr); }
  // Appends every record of chain, in its order, with one lock and at most one wake-up;
  // the chain is empty afterwards. An empty chain changes nothing.
  void PushChain(TFileChain&& chain);

  // The oldest record; null once the queue is empty and finished (the end). Never null
  // before the end.
  TFileInfosPtr Pop();
  // The same, but also null as soon as stop is requested while waiting, so that a
  // cancelled consumer is not held up by a producer that has not reached a stop check.
  TFileInfosPtr Pop(std::stop_token stop);

  bool Finished() const;
  size_t Count() const;
  // Whether Pop would wait now: nothing queued and the end not pushed yet.
  bool WouldWait() const;

 private:
  bool Available() const;
  // Under the lock: whether the consumer waits, which it then no longer does.
  bool TakeWaiter();
  TFileInfosPtr TakeHead();

  mutable std::mutex mutex_;
  std::condition_variable_any available_;  // a record or the end is there
  TFileChain chain_;
  bool finished_ = false;
  bool consumerWaiting_ = false;
};

}  // namespace tw
