#pragma once
// File times from calendar dates, as the tests write the dates they expect.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/file_time.h"

namespace tw::testing {

// The file time of that calendar moment, taken as it stands (no time-zone shift).
inline uint64_t FileTimeOf(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                           uint16_t second, uint16_t milliseconds = 0) {
  TSystemTime st{};
  st.Year = year;
  st.Month = month;
  st.Day = day;
  st.Hour = hour;
  st.Minute = minute;
  st.Second = second;
  st.Milliseconds = milliseconds;
  uint64_t ft = 0;
  EXPECT_TRUE(SystemTimeToFileTime(st, ft)) << year << "-" << month << "-" << day;
  return ft;
}

}  // namespace tw::testing
