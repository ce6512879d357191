#pragma once
// While the walk still runs, the grouping thread mostly waits for records. When sets are
// made by size alone, any two fresh files of one size will be compared by content, so it
// spends that waiting time taking the first look at them (TContentReadAhead::ReadEarly):
// the second core reads while the first one walks. It never makes the walk's records wait:
// what is not read when the walk ends is read by the comparison's read-ahead on every
// core. The outcome waits in the records and is replayed by the comparison in its usual
// order, so nothing observable changes.
#include <cstdint>
#include <cstddef>
#include <unordered_map>
#include <vector>

#include "engine/criteria.h"
#include "engine/file_infos.h"

namespace tw {

class TEarlyReads {
 public:
  explicit TEarlyReads(const TContentWork& criterion) : criterion_(criterion) {}

  // Whether sets under these criteria are made by the exact size alone, with content.
  static bool Worthwhile(const TWorkingCriteria& criteria);

  // A fresh record in arrival order; it must stay alive (in the pool) until the comparison.
  void Add(TFileInfos& record);
  // Takes the first look at the oldest record still waiting for one; false when none waits.
  bool ReadNext();

 private:
  TContentWork criterion_;
  std::vector<TFileInfos*> waiting_;  // records to read, oldest first, from next_ on
  size_t next_ = 0;
  // The first record of each size, until a second one came and both were read (null).
  std::unordered_map<uint64_t, TFileInfos*> firstOfSize_;
};

}  // namespace tw
