#pragma once
// File times from calendar dates, as the tests write the dates they expect, and a time zone
// of the test's choosing for the length of a test.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <optional>
#include <string>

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

// A file's last-write time as a scan records it: a local file time.
inline uint64_t LocalWriteTime(const struct stat& st) {
  return FileTimeToLocalFileTime(FileTimeFromUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
}

// Sets the process's time zone (TZ) and puts the old one back.
class TScopedTimeZone {
 public:
  explicit TScopedTimeZone(const char* zone) {
    if (const char* old = getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TScopedTimeZone() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  TScopedTimeZone(const TScopedTimeZone&) = delete;
  TScopedTimeZone& operator=(const TScopedTimeZone&) = delete;

 private:
  std::optional<std::string> saved_;
};

}  // namespace tw::testing
