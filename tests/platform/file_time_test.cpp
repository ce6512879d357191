/*
 * Checks the conversions between file times and four other forms: calendar fields, Unix seconds
 * with nanoseconds, packed DOS date and time words, and local time. A file time here is an
 * unsigned count of 100-nanosecond ticks from 1601-01-01 UTC. Utc builds expected values through
 * SystemTimeToFileTime, so most tests also rely on that conversion. Local-time tests install a
 * POSIX TZ rule with TScopedTimeZone. It sets TZ, calls tzset and restores the old value when its
 * scope ends, so each zone holds only inside its block.
 */
#include "platform/file_time.h"

#include <gtest/gtest.h>

#include "common/file_times.h"

namespace tw {
namespace {

using testing::TScopedTimeZone;

// Berlin's rules written out, so the tests need no time-zone database.
constexpr const char* kBerlin = "CET-1CEST,M3.5.0,M10.5.0/3";
// In these POSIX TZ rules the offset is in hours west of UTC, so CET-1 is UTC+1 and EST5 is UTC-5.
// M3.2.0 means the second Sunday of March and M3.5.0 the last one. Each change falls at 02:00
// local time unless a /hour follows, as /3 does.
constexpr const char* kNewYork = "EST5EDT,M3.2.0,M11.1.0";
// With 10,000,000 ticks a second (half a second is 5,000,000 ticks below), an hour is
// 36,000,000,000 ticks.
constexpr uint64_t kHour = 3600 * kFileTimeTicksPerSecond;

uint64_t Utc(uint16_t y, uint16_t mo, uint16_t d, uint16_t h = 0, uint16_t mi = 0, uint16_t s = 0) {
  TSystemTime st;
  st.Year = y, st.Month = mo, st.Day = d, st.Hour = h, st.Minute = mi, st.Second = s;
  uint64_t ft = 0;
  EXPECT_TRUE(SystemTimeToFileTime(st, ft));
  return ft;
}

struct TKnownTime {
  uint64_t Ft;
  TSystemTime St;
};

TEST(FileTime, KnownMomentsInBothDirections) {
  // Fields run Year, Month, DayOfWeek (Sunday is 0), Day, Hour, Minute, Second, Milliseconds. The
  // fourth row adds 59 days to 2000-01-01, reaching Tuesday 2000-02-29, plus 1234 * 10000 ticks =
  // 1.234 s. The last row is half a second before 1970, so it falls back into Wednesday
  // 1969-12-31.
  const TKnownTime known[] = {
      {0, {1601, 1, 1, 1, 0, 0, 0, 0}},
      {kUnixEpochFileTime, {1970, 1, 4, 1, 0, 0, 0, 0}},
      {125911584000000000ULL, {2000, 1, 6, 1, 0, 0, 0, 0}},
      {125911584000000000ULL + 59 * 86400 * kFileTimeTicksPerSecond + 1234 * 10000,
       {2000, 2, 2, 29, 0, 0, 1, 234}},
      {kUnixEpochFileTime - 5000000, {1969, 12, 3, 31, 23, 59, 59, 500}},
  };
  for (const TKnownTime& k : known) {
    TSystemTime st;
    ASSERT_TRUE(FileTimeToSystemTime(k.Ft, st));
    EXPECT_EQ(st.Year, k.St.Year);
    EXPECT_EQ(st.Month, k.St.Month);
    EXPECT_EQ(st.Day, k.St.Day);
    EXPECT_EQ(st.DayOfWeek, k.St.DayOfWeek) << k.St.Year;
    EXPECT_EQ(st.Hour, k.St.Hour);
    EXPECT_EQ(st.Minute, k.St.Minute);
    EXPECT_EQ(st.Second, k.St.Second);
    EXPECT_EQ(st.Milliseconds, k.St.Milliseconds);
    uint64_t back = 0;
    ASSERT_TRUE(SystemTimeToFileTime(st, back));
    EXPECT_EQ(back, k.Ft);
  }
}

TEST(FileTime, UnixConversionAroundAndBefore1970) {
  EXPECT_EQ(FileTimeFromUnix(0, 0), kUnixEpochFileTime);
  // Negative seconds and negative nanoseconds both count backwards, so -1 s + 0.5 s and 0 s - 0.5
  // s are the same instant.
  EXPECT_EQ(FileTimeFromUnix(-1, 500000000), kUnixEpochFileTime - 5000000);
  EXPECT_EQ(FileTimeFromUnix(0, -500000000), kUnixEpochFileTime - 5000000);
  EXPECT_EQ(FileTimeFromUnix(-11644473600LL, 0), 0u);
  // Tick 0 is -11644473600 s. Earlier instants clamp to it, and instants past the range saturate
  // rather than wrap.
  EXPECT_EQ(FileTimeFromUnix(-11644473601LL, 0), 0u) << "before 1601 clamps to 0";
  EXPECT_EQ(FileTimeFromUnix(INT64_MAX / 2, 0), UINT64_MAX) << "past the range saturates";

  // The split must keep nanoseconds in [0, 1e9) even before 1970, so -0.5 s comes back as -1 s and
  // 500,000,000 ns. Joining the parts again must give the same ticks.
  for (const uint64_t ft : {uint64_t{0}, kUnixEpochFileTime - 5000000, kUnixEpochFileTime + 1234567,
                            uint64_t{133000000001234500}}) {
    int64_t seconds = 0;
    int64_t nanoseconds = 0;
    UnixFromFileTime(ft, seconds, nanoseconds);
    EXPECT_GE(nanoseconds, 0);
    EXPECT_LT(nanoseconds, 1000000000);
    EXPECT_EQ(FileTimeFromUnix(seconds, nanoseconds), ft);
  }
}

TEST(FileTime, SystemTimeRejectsFieldsOutOfRange) {
  const TSystemTime bad[] = {
      {1600, 12, 0, 31, 0, 0, 0, 0}, {30828, 1, 0, 1, 0, 0, 0, 0}, {2001, 0, 0, 1, 0, 0, 0, 0},
      {2001, 13, 0, 1, 0, 0, 0, 0},  {2001, 2, 0, 29, 0, 0, 0, 0},  {1900, 2, 0, 29, 0, 0, 0, 0},
      {2001, 4, 0, 31, 0, 0, 0, 0},  {2001, 1, 0, 0, 0, 0, 0, 0},   {2001, 1, 0, 1, 24, 0, 0, 0},
      {2001, 1, 0, 1, 0, 60, 0, 0},  {2001, 1, 0, 1, 0, 0, 60, 0},  {2001, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const TSystemTime& st : bad) {
    uint64_t ft = 42;
    EXPECT_FALSE(SystemTimeToFileTime(st, ft)) << st.Year << "-" << st.Month << "-" << st.Day;
    EXPECT_EQ(ft, 42u);
  }
  uint64_t ft = 0;
  // 30827-12-31 23:59:59.999 is the last accepted instant. UINT64_MAX ticks lies about 58,000
  // years after 1601 and is refused.
  EXPECT_TRUE(SystemTimeToFileTime({30827, 12, 0, 31, 23, 59, 59, 999}, ft));
  TSystemTime st;
  EXPECT_TRUE(FileTimeToSystemTime(ft, st));
  EXPECT_FALSE(FileTimeToSystemTime(UINT64_MAX, st));
}

TEST(FileTime, DosDateTimeKnownValueAndRoundTrip) {
  const uint64_t ft = Utc(2004, 3, 18, 21, 39, 42);
  uint16_t date = 0;
  uint16_t time = 0;
  ASSERT_TRUE(FileTimeToDosDateTime(ft, date, time));
  // The date word holds year - 1980 in bits 9-15, month in bits 5-8 and day in bits 0-4. The time
  // word holds hour in bits 11-15, minute in bits 5-10 and seconds / 2 in bits 0-4, so 42 s is
  // stored as 21.
  EXPECT_EQ(date, (24 << 9) | (3 << 5) | 18);
  EXPECT_EQ(time, (21 << 11) | (39 << 5) | 21);
  uint64_t back = 0;
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, back));
  EXPECT_EQ(back, ft);

  // Two-second resolution: an odd second and any fraction are dropped.
  ASSERT_TRUE(FileTimeToDosDateTime(Utc(2004, 3, 18, 21, 39, 43) + 9999999, date, time));
  ASSERT_TRUE(DosDateTimeToFileTime(date, time, back));
  EXPECT_EQ(back, ft);

  ASSERT_TRUE(FileTimeToDosDateTime(Utc(1980, 1, 1), date, time));
  EXPECT_EQ(date, (0 << 9) | (1 << 5) | 1);
  // The 7-bit year field ends at 1980 + 127 = 2107, and the last storable second is even: 58.
  ASSERT_TRUE(FileTimeToDosDateTime(Utc(2107, 12, 31, 23, 59, 58), date, time));
  EXPECT_FALSE(FileTimeToDosDateTime(Utc(1979, 12, 31, 23, 59, 59), date, time));
  EXPECT_FALSE(FileTimeToDosDateTime(Utc(2108, 1, 1), date, time));
}

TEST(FileTime, DosDateTimeRejectsImpossibleFields) {
  const uint16_t goodDate = (24 << 9) | (3 << 5) | 18;
  const uint16_t goodTime = (21 << 11) | (39 << 5) | 21;
  const struct {
    uint16_t Date;
    uint16_t Time;
  } bad[] = {
      {(24 << 9) | (0 << 5) | 18, goodTime},   // month 0
      {(24 << 9) | (13 << 5) | 18, goodTime},  // month 13
      {(24 << 9) | (3 << 5) | 0, goodTime},    // day 0
      {(25 << 9) | (2 << 5) | 29, goodTime},   // 2005-02-29
      {goodDate, (24 << 11)},                  // hour 24
      {goodDate, (60 << 5)},                   // minute 60
      {goodDate, 30},                          // second 60
  };
  for (const auto& b : bad) {
    uint64_t ft = 7;
    EXPECT_FALSE(DosDateTimeToFileTime(b.Date, b.Time, ft)) << b.Date << " " << b.Time;
    EXPECT_EQ(ft, 7u);
  }
}

TEST(FileTime, LocalTimeUsesTheOffsetInForceAtThatInstant) {
  TScopedTimeZone zone(kBerlin);
  EXPECT_EQ(FileTimeToLocalFileTime(Utc(2021, 1, 15, 12)), Utc(2021, 1, 15, 13));
  EXPECT_EQ(FileTimeToLocalFileTime(Utc(2021, 7, 15, 12)), Utc(2021, 7, 15, 14));
  EXPECT_EQ(FileTimeToLocalFileTime(Utc(1960, 1, 1, 23, 30)), Utc(1960, 1, 2, 0, 30));
  EXPECT_EQ(LocalFileTimeToFileTime(Utc(2021, 7, 15, 14)), Utc(2021, 7, 15, 12));
  EXPECT_EQ(LocalFileTimeToFileTime(Utc(1960, 1, 1, 0, 30)), Utc(1959, 12, 31, 23, 30));
  // Local times are exact to the tick, not only to the second.
  EXPECT_EQ(FileTimeToLocalFileTime(Utc(2021, 1, 15) + 1234567), Utc(2021, 1, 15, 1) + 1234567);
}

// Every quarter hour of two days around each change must come back to itself, except the
// second pass through the repeated hour, which reads as the first.
void ExpectRoundTripAround(uint64_t changeUtc, uint64_t repeatedFrom, uint64_t repeatedTo) {
  // Quarter-hour steps over 48 hours give 193 instants, covering both sides of the change.
  const uint64_t step = kHour / 4;
  for (uint64_t utc = changeUtc - 24 * kHour; utc <= changeUtc + 24 * kHour; utc += step) {
    const uint64_t back = LocalFileTimeToFileTime(FileTimeToLocalFileTime(utc));
    if (utc >= repeatedFrom && utc < repeatedTo) {
      EXPECT_EQ(back, utc - kHour) << utc;
    } else {
      EXPECT_EQ(back, utc) << utc;
    }
  }
}

TEST(FileTime, LocalRoundTripAcrossDaylightSavingChanges) {
  {
    TScopedTimeZone zone(kBerlin);
    // Here 02:00 CET jumps to 03:00 CEST, so no local time repeats. The range 0, 0 is empty, and
    // every instant must come back unchanged.
    ExpectRoundTripAround(Utc(2021, 3, 28, 1), 0, 0);
    // 2021-10-31 01:00 UTC: 03:00 CEST becomes 02:00 CET; 01:00-02:00 UTC repeats local 02:xx.
    ExpectRoundTripAround(Utc(2021, 10, 31, 1), Utc(2021, 10, 31, 1), Utc(2021, 10, 31, 2));
  }
  {
    TScopedTimeZone zone(kNewYork);
    // New York jumps forward at 07:00 UTC and falls back at 06:00 UTC, when local 01:xx repeats
    // for one UTC hour.
    ExpectRoundTripAround(Utc(2021, 3, 14, 7), 0, 0);
    ExpectRoundTripAround(Utc(2021, 11, 7, 6), Utc(2021, 11, 7, 6), Utc(2021, 11, 7, 7));
  }
}

TEST(FileTime, SkippedLocalTimeReadsWithTheOffsetBeforeTheChange) {
  TScopedTimeZone zone(kBerlin);
  // 02:30 on 2021-03-28 never happened in Berlin; read as CET it is 01:30 UTC (03:30 CEST).
  EXPECT_EQ(LocalFileTimeToFileTime(Utc(2021, 3, 28, 2, 30)), Utc(2021, 3, 28, 1, 30));
}

TEST(FileTime, CurrentFileTimeIsAfter2020) { EXPECT_GT(CurrentFileTime(), Utc(2020, 1, 1)); }

}  // namespace
}  // namespace tw
