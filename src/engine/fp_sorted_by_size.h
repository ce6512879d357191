#pragma once
// Pool sorted by file size, in half-octave buckets.
#include "engine/file_pool.h"

namespace tw {

// Sizes 0 and 1 have buckets of their own; above, with k the highest set bit, the bucket is
// 2k plus the bit below it: two buckets per power of two, increasing with the size.
size_t SizeBucket(uint64_t size);

class TFPSortedBySize : public TFPSorted {
 public:
  static constexpr size_t kBuckets = 128;
  TFPSortedBySize(const TWorkingCriteria& criteria, TSuspdSafeThread* thread, TTwStatusServer* status)
      : TFPSorted(kBuckets, criteria, thread, status) {}
  size_t BucketOf(TFileInfos& record) override { return SizeBucket(record.Size); }
};

}  // namespace tw
