#pragma once
// Pool sorted by name key, bucketed by the key's first byte.
#include "engine/file_pool.h"

namespace tw {

class TFPSortedByFilename : public TFPSorted {
 public:
  static constexpr size_t kBuckets = 256;
  TFPSortedByFilename(const TWorkingCriteria& criteria, TSuspdSafeThread* thread, TTwStatusServer* status)
      : TFPSorted(kBuckets, criteria, thread, status) {}
  // The first byte of the name key; 0 for an empty key.
  size_t BucketOf(TFileInfos& record) override;
};

}  // namespace tw
