#pragma once
// While the walk still runs, the grouping thread mostly waits for records. When sets are
// made by size alone, any two fresh files of one size will be compared by content, so it
// spends that time taking the first look at them (TContentReadAhead::ReadEarly): the
// second core reads while the first one walks. The outcome waits in the records and is
// replayed by the comparison in its usual order, so nothing observable changes.
#include <cstdint>
#include <unordered_map>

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

 private:
  TContentWork criterion_;
  // The first record of each size, until a second one came and both were read (null).
  std::unordered_map<uint64_t, TFileInfos*> firstOfSize_;
};

}  // namespace tw
