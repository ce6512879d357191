#pragma once
// File pools: where the grouping thread keeps the records of a scan until the input has
// ended, and how it then cuts them into candidate sets.
//
//   TFilePool        the shared part: counts, sink, progress, secondary comparators
//   TFPSorted        records bucketed by a primary criterion, grouped by equal primary key
//   TFPUnsorted      one list, for scans that compare content alone over a partial range
//   TFPPassThru      no criterion: every record is a set of its own, handed on at once
//
// Library records only ever join a set together with a fresh record; all fresh records
// arrive before the first library record.
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/criteria.h"
#include "engine/file_infos.h"
#include "engine/result_manager.h"

namespace tw {

class TContentComparer;
class TSuspdSafeThread;
class TTwStatusServer;

// How the thread describes each active name, size and date criterion.
enum : uint8_t {
  ccNone = 0,
  ccSizeExact = 1,
  ccSizeTolerant = 2,
  ccDateExact = 3,
  ccDateTolerant = 4,  // complete date, may differ by the tolerance
  ccDateParts = 5,
  ccName = 6,
};

// Comparator modes.
enum : int { cmOrder = 0, cmMatch = 1 };

// One criterion as a comparison of two records: negative, 0 or positive. Ordering (cmOrder)
// is a strict weak order; matching (cmMatch) differs from it only for the tolerant codes,
// where records within the tolerance match. Date parts are packed and name keys computed
// on first use, which is why records are not const.
class TComparator {
 public:
  TComparator() = default;
  // criteria must outlive the comparator and hold the record the code refers to.
  TComparator(uint8_t code, const TWorkingCriteria& criteria);

  uint8_t Code() const { return code_; }
  explicit operator bool() const { return code_ != ccNone; }
  // Matching is the same as ordering, so a sorted sequence can be searched by halves.
  bool MatchesAsOrdered() const { return code_ != ccSizeTolerant && code_ != ccDateTolerant; }

  int Compare(TFileInfos& a, TFileInfos& b, int mode) const;

  // A key whose plain order is the ordering of this comparator: Number first, then Text.
  struct TKey {
    uint64_t Number = 0;
    std::string_view Text;  // valid while the record lives and keeps its name key
  };
  TKey KeyOf(TFileInfos& record) const;
  static int CompareKeys(const TKey& a, const TKey& b);

 private:
  uint8_t code_ = ccNone;
  uint64_t tolerance_ = 0;  // bytes or 100-ns ticks
  uint64_t partsHigh_ = 0;  // date part mask, high half
  bool partsTime_ = false;
  const TNameWork* name_ = nullptr;
};

// Up to three comparators asked in slot order; the first empty slot ends the chain, and
// the first result that is not 0 is the answer.
class TComparatorChain {
 public:
  static constexpr size_t kSlots = 3;
  void Set(size_t slot, TComparator comparator) { slots_.at(slot) = comparator; }
  const TComparator& Slot(size_t slot) const { return slots_.at(slot); }
  bool Empty() const { return !slots_[0]; }
  int Compare(TFileInfos& a, TFileInfos& b, int mode) const;

 private:
  std::array<TComparator, kSlots> slots_{};
};

class TFilePool {
 public:
  // thread and status may be null (no pause and cancel checks, no progress).
  TFilePool(const TWorkingCriteria& criteria, TSuspdSafeThread* thread, TTwStatusServer* status);
  virtual ~TFilePool();

  TFilePool(const TFilePool&) = delete;
  TFilePool& operator=(const TFilePool&) = delete;

  virtual void AddFresh(TFileInfosPtr record) = 0;
  virtual void AddLibrary(TFileInfosPtr record) = 0;
  // Cuts the pool into sets and hands them on; what the pool still holds afterwards (after
  // a cancel) is freed with it. The base part chooses the sink and the progress range.
  virtual void Finish(TResultManager& resultList);

  void SetSecondary(size_t slot, TComparator comparator) { secondary_.Set(slot, comparator); }
  const TComparatorChain& Secondary() const { return secondary_; }

  // Fresh and library records the pool took in.
  int32_t FileCount() const { return fileCount_; }
  // Groups created: the progress range without content comparison. A sorted pool forms its
  // groups once the fresh records are all in (first library record, or Finish).
  int32_t GroupCount() const { return groupCount_; }
  void SetHasLibraryFiles(bool has) { hasLibraryFiles_ = has; }
  bool HasLibraryFiles() const { return hasLibraryFiles_; }
  bool ContentMode() const { return contentMode_; }
  const TWorkingCriteria& Criteria() const { return criteria_; }

 protected:
  bool CheckStop();
  void Advance(int32_t n);
  void CountRecord() { ++fileCount_; }
  void CountGroup() { ++groupCount_; }
  void SetGroupCount(int32_t n) { groupCount_ = n; }
  TResultManager& Sink() { return *sink_; }
  // Splits the sets still queued at the content comparer (nothing without one).
  void FlushContent();
  TSuspdSafeThread* Thread() const { return thread_; }
  TTwStatusServer* Status() const { return status_; }
  // A set of one record has no partner: it is freed (and counted as done when content is
  // compared, where every record is one step of the progress); a larger one goes on.
  void HandOn(TFileInfos* chain);

  TComparatorChain secondary_;

 private:
  TWorkingCriteria criteria_;
  TSuspdSafeThread* thread_;
  TResultManager* sink_ = nullptr;
  TTwStatusServer* status_;
  int32_t fileCount_ = 0;
  int32_t groupCount_ = 0;
  bool hasLibraryFiles_ = false;
  bool contentMode_ = false;
  std::unique_ptr<TContentComparer> comparer_;
};

// Records bucketed by a primary criterion; inside a bucket, groups of equal primary key in
// increasing key order; inside a group, records in the order the secondary chain gives.
//
// Records of equal key are chained as: the first one in arrival order, then the later ones
// in reverse arrival order. Rather than walking a linked group for every arriving record
// (quadratic for big groups), the fresh records are kept in arrival order and sorted once
// when the last of them is in, into exactly that arrangement.
class TFPSorted : public TFilePool {
 public:
  TFPSorted(size_t bucketCount, const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
            TTwStatusServer* status);
  ~TFPSorted() override;

  // tolerant: the primary criterion matches with a tolerance.
  void SetPrimary(TComparator primary, bool tolerant);
  const TComparator& Primary() const { return primary_; }
  bool Tolerant() const { return tolerant_; }

  void AddFresh(TFileInfosPtr record) override;
  void AddLibrary(TFileInfosPtr record) override;
  void Finish(TResultManager& resultList) override;

  size_t BucketCount() const { return bucketCount_; }
  // Bucket index of a record, below BucketCount().
  virtual size_t BucketOf(TFileInfos& record) = 0;

  // The groups as they stand, each in chain order: for inspection by tests.
  std::vector<std::vector<const TFileInfos*>> Groups();

 private:
  struct TEntry;
  enum class TWalk { Inserted, Stop, GoOn };

  size_t SafeBucketOf(TFileInfos& record);
  // Forms the groups from the fresh records; once, before the first library record.
  void Seal();
  void ArrangeGroup(TEntry* first, TEntry* last, const std::vector<TFileInfos*>& byArrival, TFileInfos** out);
  void IndexBuckets(const std::vector<uint32_t>& groupBucket);

  size_t GroupCountHeld() const { return groupStart_.empty() ? 0 : groupStart_.size() - 1; }
  TFileInfos* FirstOf(size_t group) const { return fresh_[groupStart_[group]]; }
  // The fresh record a library record is to follow, or nil when it matches none.
  TFileInfos* FindPartner(TFileInfos& record);
  size_t FirstGroupToTry(TFileInfos& record, size_t bucket);
  TWalk TryGroup(size_t group, TFileInfos& record, TFileInfos*& partner);
  static void InsertAfter(TFileInfos& fresh, TFileInfos& record);
  // Takes the next group's chain out of the pool's hands.
  TFileInfos* TakeNextGroup();
  void FinishExact();
  void FinishTolerant();
  // Cuts an owned chain into runs of records that match its first one.
  void CutIntoRuns(TFileInfos* chain);
  TFileInfos* RunEnd(TFileInfos& head);
  TFileInfos* RunEndWithLibrary(TFileInfos& head);

  const size_t bucketCount_;
  TComparator primary_;
  bool tolerant_ = false;
  bool sealed_ = false;
  TFileChain pending_;  // fresh records in arrival order, until sealed
  // After sealing: the fresh records group by group, each group in chain order. Group g is
  // fresh_[groupStart_[g] .. groupStart_[g + 1]); its chain (library records included)
  // starts at its first fresh record. Groups below handedOn_ are no longer the pool's.
  std::vector<TFileInfos*> fresh_;
  std::vector<uint32_t> groupStart_;
  size_t handedOn_ = 0;
  std::vector<uint32_t> bucketStart_;  // groups of bucket b: [bucketStart_[b], bucketStart_[b + 1])
  std::vector<int32_t> prevFilled_;    // nearest non-empty bucket below b, or -1
  std::vector<int32_t> nextFilled_;    // nearest non-empty bucket above b, or -1
};

// One list of all records, handed to the content comparer as one set.
class TFPUnsorted : public TFilePool {
 public:
  using TFilePool::TFilePool;
  void AddFresh(TFileInfosPtr record) override;
  void AddLibrary(TFileInfosPtr record) override;
  void Finish(TResultManager& resultList) override;

 private:
  void Add(TFileInfosPtr record);
  TFileChain list_;
};

// No criterion at all: each record goes to the result list at once as a set of its own.
class TFPPassThru : public TFilePool {
 public:
  TFPPassThru(TResultManager& resultList, const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
              TTwStatusServer* status);
  void AddFresh(TFileInfosPtr record) override;
  void AddLibrary(TFileInfosPtr record) override;
  void Finish(TResultManager& resultList) override;

 private:
  void Add(TFileInfosPtr record);
  TResultManager& resultList_;
};

}  // namespace tw
