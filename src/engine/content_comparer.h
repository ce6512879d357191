#pragma once
// Splits candidate sets by content. Each candidate set (files equal by name, size and
// date, as the pool decided) is cut into groups whose compared byte ranges are identical;
// every group of two or more goes on to the receiver, every other record is freed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/content_range.h"
#include "engine/criteria.h"
#include "engine/file_infos.h"
#include "engine/result_manager.h"
#include "platform/file_io.h"

namespace tw {

class TContentReadAhead;
struct TReadAheadResult;
class TSuspdSafeThread;
class TTwStatusServer;

class TContentComparer : public TResultManager {
 public:
  // thread and status may be null (no pause/cancel checks, no progress or status texts).
  TContentComparer(TResultManager& receiver, TSuspdSafeThread* thread,
                   const TContentWork& criterion, TTwStatusServer* status);
  ~TContentComparer() override;

  TContentComparer(const TContentComparer&) = delete;
  TContentComparer& operator=(const TContentComparer&) = delete;

  // Takes ownership of the chain. Groups leave in the order of their first records and
  // keep the chain order inside; library records never start a group.
  void AddSet(TFileInfos* chain) override;
  // The same for a stream of sets: they are split in batches, their files read ahead on
  // several threads, and handed on in the order they came. Flush splits what is waiting.
  void Queue(TFileInfos* chain);
  void Flush();

  // Threads that read files ahead, the calling one included; 0 compares pair by pair as
  // the files come, reading nothing ahead and walking every pair of a large set (the plain
  // form the faster ones must match). The outcome is the same for every number.
  void SetReaders(unsigned readers);
  static unsigned DefaultReaders();

  // Whether two records have identical content over the compared range. Fills in the
  // samples and CRCs it learns, and marks a file that cannot be opened or read with
  // fiIoError (it then differs from everything).
  bool Compare(TFileInfos& a, TFileInfos& b);

  // Bytes read from each file per step of a byte-by-byte pass; large, so that two files on
  // one rotating disk are not read in small alternating pieces. A multiple of 2,048.
  static constexpr size_t kCompareBlock = 4u << 20;
  static constexpr size_t kCrcBlock = kContentCrcBlock;

 private:
  struct TSide {
    TSide(TFileInfos* rec, TContentRange range) : Rec(rec), Range(range) {}

    TFileInfos* Rec = nullptr;
    TFileHandle File;
    TContentRange Range;
    const TReadAheadResult* Ahead = nullptr;  // what was read ahead for this file
    bool AheadLooked = false;                 // Ahead has been looked up
    bool AheadOpen = false;  // opened as far as the read-ahead goes; File may still be closed

    // Built when first needed: most comparisons end at the samples and never name a file.
    const std::string& FullPath() {
      if (fullPath_.empty()) fullPath_ = Rec->Path + Rec->Name;
      return fullPath_;
    }

   private:
    std::string fullPath_;
  };

  // Files of queued sets before a batch is split.
  static constexpr size_t kBatchFiles = 4096;
  // Status texts name the file at hand; a person reads a few a second, so more are dropped.
  static constexpr std::chrono::milliseconds kStatusInterval{50};

  // Sets from this many files on are split with an index of their samples.
  static constexpr size_t kIndexedSplitFiles = 32;

  void Split(TFileChain rest);
  void SplitPairwise(TFileChain rest);
  void SplitIndexed(TFileChain rest);
  // A record whose comparison with any other of non-zero size fails before anything is read.
  bool NeverMatches(const TFileInfos& rec) const;

  bool CheckStop();
  void Advance(int32_t n);
  void PostStatus(int index, TSide* side);

  // A record from a catalogue or archive carries only stored values, and those describe
  // the whole file: usable only when the compared range is the whole file.
  bool StoredValuesUsable(const TFileInfos& rec) const;
  TContentRange RangeOfRecord(const TFileInfos& rec) const;

  bool Open(TSide& side);
  bool OpenFile(TSide& side);
  bool ReplayOpen(TSide& side);
  bool ReadSample(TSide& side);
  bool ComputeCrc(TSide& side);
  bool CompareFingerprints(TSide& a, TSide& b);
  bool CompareBytes(TSide& a, TSide& b);
  // Reads exactly count bytes of the side's range from at; a short read is a failure.
  bool ReadRange(TSide& side, uint8_t* buffer, size_t count, uint64_t at);
  void FailRead(TSide& side, uint32_t error);

  uint8_t* CrcBuffer();
  uint8_t* CompareBufferA();
  uint8_t* CompareBufferB();

  TResultManager& receiver_;
  TSuspdSafeThread* thread_;
  TContentWork criterion_;
  TTwStatusServer* status_;
  std::unique_ptr<uint8_t[]> crcBuffer_;
  std::unique_ptr<uint8_t[]> blockA_;
  std::unique_ptr<uint8_t[]> blockB_;
  unsigned readers_;
  std::unique_ptr<TContentReadAhead> readAhead_;
  std::vector<TFileChain> queued_;
  size_t queuedFiles_ = 0;
  std::chrono::steady_clock::time_point lastStatus_{};
};

}  // namespace tw
