/*
 * Converts FILETIME tick counts to and from Unix seconds, local time, calendar fields and MS-DOS
 * date and time. Calendar work runs on day counts since 1970 (DaysFromCivil and CivilFromDays), so
 * localtime_r is the only C library call used, and only for the UTC offset. Local conversions
 * shift by the offset in force at an instant, and ShiftFileTime clamps to the uint64_t range
 * instead of wrapping. The DOS conversions go through TSystemTime and so share its range checks.
 */
#include "platform/file_time.h"

#include <time.h>

#include <initializer_list>
#include <limits>

namespace tw {
namespace {

// 134774 days of 86400 seconds; multiplied by kTicksPerSecond it equals kUnixEpochFileTime.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;
// A signed copy of kFileTimeTicksPerSecond, so offsets in seconds are scaled in int64_t
// arithmetic.
constexpr int64_t kTicksPerSecond = 10000000LL;
constexpr int64_t kSecondsPerDay = 86400;
// The largest year that FileTimeToSystemTime reports and SystemTimeToFileTime accepts.
constexpr uint16_t kMaxYear = 30827;

// Days since 1970-01-01 of a proleptic Gregorian date (valid far beyond our range).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so February 29 ends a year and needs no special case; era is a
  // 400-year cycle of 146097 days, floored for negative years. Example 1970-01-01: y=1969, era=4,
  // yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  // The inverse of DaysFromCivil: adding 719468 moves day 0 to 0000-03-01, and month and year are
  // taken back to January-based counting at the end.
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<unsigned>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<unsigned>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2 ? 1 : 0);
}

bool IsLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(unsigned year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && IsLeapYear(year)) return 29;
  return kDays[month - 1];
}

// Offset of local time from UTC, in seconds, in force at the given UTC second.
int64_t OffsetAt(int64_t unixSeconds) {
  const time_t t = static_cast<time_t>(unixSeconds);
  struct tm local {};
  // If localtime_r fails, the offset is taken as 0 and the time is read as UTC.
  if (localtime_r(&t, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

// A shift that would go below 0 gives 0, and one past the uint64_t maximum gives the maximum.
uint64_t ShiftFileTime(uint64_t ft, int64_t seconds) {
  const int64_t ticks = seconds * kTicksPerSecond;
  if (ticks < 0) {
    const uint64_t back = static_cast<uint64_t>(-ticks);
    return ft < back ? 0 : ft - back;
  }
  const uint64_t forward = static_cast<uint64_t>(ticks);
  return ft > std::numeric_limits<uint64_t>::max() - forward ? std::numeric_limits<uint64_t>::max()
                                                             : ft + forward;
}

// ft is unsigned, so this division rounds down; ft = 0 gives -11644473600.
int64_t UnixSecondsOf(uint64_t ft) {
  return static_cast<int64_t>(ft / kFileTimeTicksPerSecond) - kSecondsFrom1601To1970;
}

}  // namespace

uint64_t FileTimeFromUnix(int64_t seconds, int64_t nanoseconds) {
  // Normalise so that the nanoseconds lie in [0, 1e9).
  seconds += nanoseconds / 1000000000;
  nanoseconds %= 1000000000;
  // Example: seconds=5, nanoseconds=-1 becomes seconds=4, nanoseconds=999999999, and then 9999999
  // ticks (below 100 ns is cut).
  if (nanoseconds < 0) {
    nanoseconds += 1000000000;
    --seconds;
  }
  if (seconds < -kSecondsFrom1601To1970) return 0;
  const uint64_t since1601 = static_cast<uint64_t>(seconds + kSecondsFrom1601To1970);
  constexpr uint64_t kMaxSeconds = std::numeric_limits<uint64_t>::max() / kFileTimeTicksPerSecond;
  // The >= also saturates exactly kMaxSeconds, because adding the sub-second ticks could then
  // wrap.
  if (since1601 >= kMaxSeconds) return std::numeric_limits<uint64_t>::max();
  return since1601 * kFileTimeTicksPerSecond + static_cast<uint64_t>(nanoseconds / 100);
}

void UnixFromFileTime(uint64_t ft, int64_t& seconds, int64_t& nanoseconds) {
  seconds = UnixSecondsOf(ft);
  nanoseconds = static_cast<int64_t>(ft % kFileTimeTicksPerSecond) * 100;
}

uint64_t FileTimeToLocalFileTime(uint64_t utc) {
  // The offset is taken at the UTC instant itself, so it is always unambiguous in this direction.
  return ShiftFileTime(utc, OffsetAt(UnixSecondsOf(utc)));
}

uint64_t LocalFileTimeToFileTime(uint64_t local) {
  const int64_t localSeconds = UnixSecondsOf(local);
  // The offset in force at the answer is not known before the answer; try the offsets in force
  // a day before and after, which cover both sides of any change of the offset near this time.
  const int64_t before = OffsetAt(localSeconds - kSecondsPerDay);
  const int64_t after = OffsetAt(localSeconds + kSecondsPerDay);
  const int64_t first = before >= after ? before : after;  // the larger offset: earlier instant
  const int64_t second = before >= after ? after : before;
  // When the clocks are set back (offset +2h before, +1h after), local 02:30 fits both 00:30 UTC
  // and 01:30 UTC; trying +2h first returns 00:30, the earlier instant.
  for (const int64_t offset : {first, second}) {
    if (OffsetAt(localSeconds - offset) == offset) return ShiftFileTime(local, -offset);
  }
  // A local time skipped by the change: read with the offset in force before it.
  return ShiftFileTime(local, -before);
}

bool FileTimeToSystemTime(uint64_t ft, TSystemTime& st) {
  const uint64_t totalSeconds = ft / kFileTimeTicksPerSecond;
  // days counts from 1601-01-01; subtracting 134774 gives the day number CivilFromDays expects.
  const int64_t days = static_cast<int64_t>(totalSeconds / kSecondsPerDay);
  const int64_t secondOfDay = static_cast<int64_t>(totalSeconds % kSecondsPerDay);
  const int64_t unixDays = days - kSecondsFrom1601To1970 / kSecondsPerDay;
  int64_t year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(unixDays, year, month, day);
  if (year > kMaxYear) return false;
  st.Year = static_cast<uint16_t>(year);
  st.Month = static_cast<uint16_t>(month);
  st.Day = static_cast<uint16_t>(day);
  // 1601-01-01 was a Monday.
  st.DayOfWeek = static_cast<uint16_t>((days + 1) % 7);
  st.Hour = static_cast<uint16_t>(secondOfDay / 3600);
  st.Minute = static_cast<uint16_t>(secondOfDay / 60 % 60);
  st.Second = static_cast<uint16_t>(secondOfDay % 60);
  // The remaining ticks divided by 10000 give whole milliseconds; finer parts are cut.
  st.Milliseconds = static_cast<uint16_t>(ft % kFileTimeTicksPerSecond / 10000);
  return true;
}

bool SystemTimeToFileTime(const TSystemTime& st, uint64_t& ft) {
  if (st.Year < 1601 || st.Year > kMaxYear) return false;
  if (st.Month < 1 || st.Month > 12) return false;
  if (st.Day < 1 || st.Day > DaysInMonth(st.Year, st.Month)) return false;
  if (st.Hour > 23 || st.Minute > 59 || st.Second > 59 || st.Milliseconds > 999) return false;
  // Adding 134774 turns days since 1970 into days since 1601; the range checks above keep the
  // product within uint64_t.
  const int64_t days = DaysFromCivil(st.Year, st.Month, st.Day) + kSecondsFrom1601To1970 / kSecondsPerDay;
  const int64_t seconds = days * kSecondsPerDay + st.Hour * 3600 + st.Minute * 60 + st.Second;
  ft = static_cast<uint64_t>(seconds) * kFileTimeTicksPerSecond +
       static_cast<uint64_t>(st.Milliseconds) * 10000;
  return true;
}

bool FileTimeToDosDateTime(uint64_t ft, uint16_t& dosDate, uint16_t& dosTime) {
  TSystemTime st;
  if (!FileTimeToSystemTime(ft, st)) return false;
  if (st.Year < 1980 || st.Year > 2107) return false;
  // The date packs year-1980 in bits 9..15, month in 5..8 and day in 0..4. Example 2024-03-15:
  // (44<<9)|(3<<5)|15 = 22639.
  dosDate = static_cast<uint16_t>(((st.Year - 1980) << 9) | (st.Month << 5) | st.Day);
  dosTime = static_cast<uint16_t>((st.Hour << 11) | (st.Minute << 5) | (st.Second / 2));
  return true;
}

bool DosDateTimeToFileTime(uint16_t dosDate, uint16_t dosTime, uint64_t& ft) {
  TSystemTime st;
  st.Year = static_cast<uint16_t>(1980 + (dosDate >> 9));
  // Fields are not checked here; a zero month or day, or a minute of 60..63, is rejected by
  // SystemTimeToFileTime, which makes this return false.
  st.Month = static_cast<uint16_t>((dosDate >> 5) & 0x0F);
  st.Day = static_cast<uint16_t>(dosDate & 0x1F);
  st.Hour = static_cast<uint16_t>(dosTime >> 11);
  st.Minute = static_cast<uint16_t>((dosTime >> 5) & 0x3F);
  st.Second = static_cast<uint16_t>((dosTime & 0x1F) * 2);
  return SystemTimeToFileTime(st, ft);
}

uint64_t CurrentFileTime() {
  struct timespec now {};
  clock_gettime(CLOCK_REALTIME, &now);
  // Nanoseconds below 100 are cut by FileTimeFromUnix.
  return FileTimeFromUnix(now.tv_sec, now.tv_nsec);
}

}  // namespace tw
