#pragma once
// Reads the files of a batch of candidate sets ahead of their pairwise comparison, on
// several threads: each file's open, middle sample and, where another file of its set
// shares the sample, its CRC. Nothing is written into the records and nothing is logged
// here: every outcome waits in the file's own slot until the comparison, running alone in
// its usual order, asks for it. So sets, their order, the values stored in the records and
// the log lines do not depend on how many threads read or in which order they finished.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/criteria.h"
#include "engine/file_infos.h"

namespace tw {

class TSuspdSafeThread;

// What reading one file ahead found out. rsNone: nothing usable, the comparison reads the
// file itself.
struct TReadAheadResult {
  enum TState : uint8_t { rsNone, rsOpenFailed, rsTooSmall, rsSampleFailed, rsSampled };
  TState State = rsNone;
  bool CrcDone = false;    // Crc or CrcError holds the outcome of reading the whole range
  uint32_t Error = 0;      // of the open (rsOpenFailed) or of the sample read (rsSampleFailed)
  uint32_t Sample = 0;
  uint32_t CrcError = 0;
  uint32_t Crc = 0;
};

class TContentReadAhead {
 public:
  // threads counts the calling thread: 1 reads ahead on the caller alone.
  TContentReadAhead(const TContentWork& criterion, unsigned threads);
  ~TContentReadAhead();

  TContentReadAhead(const TContentReadAhead&) = delete;
  TContentReadAhead& operator=(const TContentReadAhead&) = delete;

  // Forgets the previous batch and reads ahead for the records of these sets (heads of
  // chains the caller keeps). Stops early when thread is cancelled.
  void Read(const std::vector<TFileInfos*>& sets, const TSuspdSafeThread* thread);
  // The outcome for a record of the current batch, or null.
  const TReadAheadResult* Find(const TFileInfos* record) const;
  void Clear();

  // The first look at one record (open, middle sample and, for a range read whole, its
  // CRC), taken at once on the calling thread while the walk still delivers records, and
  // kept in the record itself (fiEarly) until Read moves it into the record's slot. A
  // failure keeps nothing: the slot then reads the file again and meets it there.
  static void ReadEarly(const TContentWork& criterion, TFileInfos& record);
  // Leaves the records of a chain as the walk made them, dropping what ReadEarly kept.
  static void ForgetEarly(TFileInfos* chain);

  // Ranges up to this length are read whole at the first look: for a small file one read
  // costs what the sample alone costs, and it saves opening the file a second time.
  static constexpr uint64_t kWholeRead = 128u << 10;

 private:
  void ReadSample(size_t slot);
  static bool WholeReadOf(const TContentWork& criterion);
  static void ReadFirstLook(const TContentWork& criterion, const TFileInfos& rec, TReadAheadResult& out);
  // Moves what ReadEarly kept in the record into out; false when it kept nothing.
  bool TakeEarly(TFileInfos& rec, TReadAheadResult& out) const;
  void ReadCrc(size_t slot);
  std::vector<size_t> SlotsNeedingCrc(const std::vector<TFileInfos*>& sets) const;
  // Runs job(0..count-1) on every thread, the caller's included; returns when all are done.
  void RunEverywhere(size_t count, const std::function<void(size_t)>& job, const TSuspdSafeThread* thread);
  void Work();
  void HelperLoop(uint64_t seen);

  TContentWork criterion_;
  bool wholeRead_;  // the CRC is what decides, so a small file's whole range is worth reading
  unsigned threads_;
  std::vector<TFileInfos*> records_;
  std::vector<TReadAheadResult> results_;  // one slot per record, written by one thread each
  std::unordered_map<const TFileInfos*, size_t> slotOf_;

  // The job the threads share while RunEverywhere runs.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  const std::function<void(size_t)>* job_ = nullptr;
  const TSuspdSafeThread* jobThread_ = nullptr;
  size_t jobCount_ = 0;
  std::atomic<size_t> next_{0};
  uint64_t generation_ = 0;
  unsigned busy_ = 0;
  bool stop_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace tw
