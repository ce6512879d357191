/*
 * Picks a bucket for each record of a date-sorted pool. The constructor fixes the layout once from
 * the date criterion: with no criterion or a complete one, the bucket follows the record's age
 * from the construction-time now on a logarithmic scale; otherwise it follows the calendar parts
 * the criterion compares. BucketOf dispatches on that layout and packs the record's date in place
 * the first time a calendar layout needs it.
 */
#include "engine/fp_sorted_by_date.h"

#include "engine/packed_date.h"
#include "platform/file_time.h"

namespace tw {

namespace {

// No date criterion at all falls back to the complete-date layout.
TDateBuckets KindOf(const TWorkingCriteria& criteria) {
  return criteria.Date ? DateBucketsFor(*criteria.Date) : TDateBuckets::Complete;
}

struct TParts {
  unsigned Hour;
  unsigned Minute;
  unsigned Day0;    // day of month minus 1
  unsigned Month0;  // month minus 1
  int Year;
};

// Reads the fields back by the packed_date.h layout; no bucket here uses seconds or milliseconds.
TParts PartsOf(uint64_t packed) {
  const auto low = static_cast<uint32_t>(packed);
  const auto high = static_cast<uint32_t>(packed >> 32);
  return {low >> 24, (low >> 16) & 0xFF, high & 0xFF, (high >> 8) & 0xFF, static_cast<int>(high >> 16)};
}

// 0 when the time cannot be converted.
int YearOf(uint64_t localFileTime) {
  TSystemTime st;
  if (!FileTimeToSystemTime(localFileTime, st)) return 0;
  return st.Year;
}

}  // namespace

// Example with s = 4: h = 100 halves twice to 25 (e = 2), giving 6 * 16 + 9 = 105.
uint32_t LogStep(uint32_t h, unsigned s) {
  const uint32_t b = 1u << s;
  if (h <= b) return h;
  uint32_t e = 0;
  while (h > 2 * b - 1) {
    h >>= 1;
    ++e;
  }
  return (s + e) * b + (h - b);
}

TDateBuckets DateBucketsFor(const TDateWork& criterion) {
  if (criterion.Complete) return TDateBuckets::Complete;
  if (criterion.Parts & dpYear) return TDateBuckets::Year;
  if (criterion.Parts & dpMonth) return TDateBuckets::Month;
  if (criterion.Parts & dpDay) return TDateBuckets::Day;
  return TDateBuckets::TimeOfDay;
}

// Each count is one past the largest bucket its function returns, e.g. Day: 30 * 6 + 5 = 185,
// Month: 11 * 31 + 30 = 371.
size_t DateBucketCount(TDateBuckets kind) {
  switch (kind) {
    case TDateBuckets::Complete:
      return 593;
    case TDateBuckets::TimeOfDay:
      return 1440;
    case TDateBuckets::Day:
      return 186;
    case TDateBuckets::Month:
      return 372;
    case TDateBuckets::Year:
      return 454;
  }
  return 1;
}

size_t CompleteDateBucket(uint64_t date, uint64_t now) {
  if (date == now) return 400;
  const bool older = now > date;
  const uint64_t age = older ? now - date : date - now;
  // With FILETIME ticks of 100 ns, h counts steps of 2^32 ticks, about 7 minutes; any age below
  // one step maps to 400 like the present itself.
  const auto h = static_cast<uint32_t>(age >> 32);
  // The caps fall exactly on the ends: an older h of 0x2000000 gives LogStep 400 and bucket 0; a
  // newer h of 0x1000000 gives 192 and bucket 592.
  if (older) return h > 0x2000000 ? 0 : 400 - LogStep(h, 4);
  return h > 0x1000000 ? 592 : 400 + LogStep(h, 3);
}

size_t TimeOfDayBucket(uint64_t packed) {
  const TParts p = PartsOf(packed);
  return p.Hour * 60 + p.Minute;
}

size_t DayBucket(uint64_t packed, bool withTime) {
  const TParts p = PartsOf(packed);
  return p.Day0 * 6 + (withTime ? p.Hour / 4 : 0);
}

size_t MonthBucket(uint64_t packed, bool withDay) {
  const TParts p = PartsOf(packed);
  return p.Month0 * 31 + (withDay ? p.Day0 : 0);
}

size_t YearBucket(uint64_t packed, int currentYear, bool withMonth, bool withDay) {
  const TParts p = PartsOf(packed);
  // The year distance sets the resolution: four-month steps (m / 4) beyond ten years, months from
  // 2 to 10 years, four-day steps (t / 4) in the current and last year; the bands rise in order,
  // so the bucket grows with the date. Example: 2023-03-10 seen in 2024 gives d = 1, m = 2, t = 9,
  // bucket 230 + 16 + 2 = 248.
  const int d = currentYear - p.Year;
  const int m = withMonth ? static_cast<int>(p.Month0) : 0;
  const int t = withDay ? static_cast<int>(p.Day0) : 0;
  int bucket = 0;
  if (d > 50) {
    bucket = 0;
  } else if (d >= 11) {
    bucket = 151 - 3 * d + m / 4;
  } else if (d >= 2) {
    bucket = 242 - 12 * d + m;
  } else if (d == 1) {
    bucket = 230 + 8 * m + t / 4;
  } else if (d == 0) {
    bucket = 326 + 8 * m + t / 4;
  } else if (d >= -10) {
    bucket = 419 - 3 * d + m / 4;
  } else {
    bucket = 453;
  }
  return bucket < 0 ? 0 : static_cast<size_t>(bucket);
}

TFPSortedByDate::TFPSortedByDate(const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
                                 TTwStatusServer* status)
    : TFPSortedByDate(criteria, thread, status, FileTimeToLocalFileTime(CurrentFileTime())) {}

TFPSortedByDate::TFPSortedByDate(const TWorkingCriteria& criteria, TSuspdSafeThread* thread,
                                 TTwStatusServer* status, uint64_t nowLocal)
    : TFPSorted(DateBucketCount(KindOf(criteria)), criteria, thread, status),
      kind_(KindOf(criteria)),
      parts_(criteria.Date ? criteria.Date->Parts : 0),
      now_(nowLocal),
      currentYear_(YearOf(nowLocal)) {}

size_t TFPSortedByDate::BucketOf(TFileInfos& record) {
  if (kind_ == TDateBuckets::Complete) {
    uint64_t date = 0;
    // Converts back if the record was packed earlier; a date that fails to convert counts as 0,
    // the earliest FILETIME.
    if (!RecordFileTime(record, date)) date = 0;
    return CompleteDateBucket(date, now_);
  }
  // Rewrites record.Date to the packed form once; the flag keeps a later call from packing it
  // again.
  EnsureDatePacked(record);
  switch (kind_) {
    case TDateBuckets::TimeOfDay:
      return TimeOfDayBucket(record.Date);
    case TDateBuckets::Day:
      return DayBucket(record.Date, (parts_ & dpTime) != 0);
    case TDateBuckets::Month:
      return MonthBucket(record.Date, (parts_ & dpDay) != 0);
    default:
      // Only the Year layout is left here.
      return YearBucket(record.Date, currentYear_, (parts_ & dpMonth) != 0, (parts_ & dpDay) != 0);
  }
}

}  // namespace tw
