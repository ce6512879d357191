#pragma once
// FILETIME values: 100-ns ticks since 1601-01-01 00:00, held in uint64_t.
// Local FILETIMEs are UTC plus the offset in force at that instant.
#include <cstdint>

namespace tw {

// Ticks between 1601-01-01 and 1970-01-01.
inline constexpr uint64_t kUnixEpochFileTime = 116444736000000000ULL;
inline constexpr uint64_t kFileTimeTicksPerSecond = 10000000ULL;

struct TSystemTime {
  uint16_t Year = 0;
  uint16_t Month = 0;
  uint16_t DayOfWeek = 0;  // 0 = Sunday
  uint16_t Day = 0;
  uint16_t Hour = 0;
  uint16_t Minute = 0;
  uint16_t Second = 0;
  uint16_t Milliseconds = 0;
};

// Moments before 1601 give 0; moments past the range of uint64_t saturate.
uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds);
// nanoseconds is always in [0, 999999900], also for moments before 1970.
void UnixFromFileTime(uint64_t ft, int64_t& seconds, int64_t& nanoseconds);

uint64_t FileTimeToLocalFileTime(uint64_t utc);
// A local time that occurs twice (clocks set back) gives the earlier instant; one that
// never occurs (clocks set forward) is read with the offset in force before the change.
uint64_t LocalFileTimeToFileTime(uint64_t local);

// Calendar form; false when the year would exceed 30827.
[[nodiscard]] bool FileTimeToSystemTime(uint64_t ft, TSystemTime& st);
// False for any field out of range (year 1601..30827, real month days, ...); DayOfWeek is ignored.
[[nodiscard]] bool SystemTimeToFileTime(const TSystemTime& st, uint64_t& ft);

// MS-DOS date and time: years 1980..2107, two-second resolution (odd seconds round down).
[[nodiscard]] bool FileTimeToDosDateTime(uint64_t ft, uint16_t& dosDate, uint16_t& dosTime);
[[nodiscard]] bool DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime, uint64_t& ft);

// UTC now.
uint64_t CurrentFileTime();

}  // namespace tw
