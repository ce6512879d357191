#pragma once
// Pool sorted by date. The bucket layout depends on what the date criterion compares: the
// complete date by its age on a logarithmic scale, or the chosen calendar parts.
#include <cstdint>

#include "engine/file_pool.h"

namespace tw {

enum class TDateBuckets : uint8_t { Complete, TimeOfDay, Day, Month, Year };

// A logarithmic step with s mantissa bits: h itself up to 2^s, then 2^s steps per doubling.
uint32_t LogStep(uint32_t h, unsigned s);

TDateBuckets DateBucketsFor(const TDateWork& criterion);
size_t DateBucketCount(TDateBuckets kind);

// Age-based bucket of a complete local FILETIME, 0..592, increasing with the date.
size_t CompleteDateBucket(uint64_t date, uint64_t now);
// Buckets of a packed date (see packed_date.h) by the parts compared.
size_t TimeOfDayBucket(uint64_t packed);
size_t DayBucket(uint64_t packed, bool withTime);
size_t MonthBucket(uint64_t packed, bool withDay);
size_t YearBucket(uint64_t packed, int currentYear, bool withMonth, bool withDay);

class TFPSortedByDate : public TFPSorted {
 public:
  // Ages are measured from the local time when the pool is made.
  TFPSortedByDate(const TWorkingCriteria& criteria, TSuspdSafeThread* thread, TTwStatusServer* status);
  // The same from a given local FILETIME.
  TFPSortedByDate(const TWorkingCriteria& criteria, TSuspdSafeThread* thread, TTwStatusServer* status,
                  uint64_t nowLocal);

  size_t BucketOf(TFileInfos& record) override;
  TDateBuckets Kind() const { return kind_; }

 private:
  TDateBuckets kind_;
  uint8_t parts_ = 0;
  uint64_t now_ = 0;      // local FILETIME, for the complete-date buckets
  int currentYear_ = 0;   // for the year buckets
};

}  // namespace tw
