/*
 * Converts record dates between local FILETIME and the packed calendar form, and keeps each
 * record's Date in one of the two, told apart by fiDatePacked.
 */
#include "engine/packed_date.h"

namespace tw {

uint64_t PackSystemTime(const TSystemTime& st) {
  // Year sits in the top bits, then month, day, hour, minute, second, milliseconds, so comparing
  // packed integers follows calendar order while each field is in range.
  const uint32_t low = static_cast<uint32_t>(st.Milliseconds & 0x3FF) | static_cast<uint32_t>(st.Second & 0x3F) << 10 |
                       static_cast<uint32_t>(st.Minute & 0xFF) << 16 | static_cast<uint32_t>(st.Hour & 0xFF) << 24;
  // Day and month are stored from 0; UnpackSystemTime adds the 1 back.
  const uint32_t high = static_cast<uint32_t>((st.Day - 1) & 0xFF) | static_cast<uint32_t>((st.Month - 1) & 0xFF) << 8 |
                        static_cast<uint32_t>(st.Year) << 16;
  return static_cast<uint64_t>(high) << 32 | low;
}

TSystemTime UnpackSystemTime(uint64_t packed) {
  const auto low = static_cast<uint32_t>(packed);
  const auto high = static_cast<uint32_t>(packed >> 32);
  TSystemTime st;
  st.Milliseconds = static_cast<uint16_t>(low & 0x3FF);
  st.Second = static_cast<uint16_t>((low >> 10) & 0x3F);
  st.Minute = static_cast<uint16_t>((low >> 16) & 0xFF);
  st.Hour = static_cast<uint16_t>(low >> 24);
  st.Day = static_cast<uint16_t>((high & 0xFF) + 1);
  st.Month = static_cast<uint16_t>(((high >> 8) & 0xFF) + 1);
  st.Year = static_cast<uint16_t>(high >> 16);
  return st;
}

bool PackFileTime(uint64_t localFileTime, uint64_t& packed) {
  TSystemTime st;
  if (!FileTimeToSystemTime(localFileTime, st)) return false;
  packed = PackSystemTime(st);
  return true;
}

bool PackedDateToFileTime(uint64_t packed, uint64_t& fileTime) {
  return SystemTimeToFileTime(UnpackSystemTime(packed), fileTime);
}

void EnsureDatePacked(TFileInfos& record) {
  if (record.Flags & fiDatePacked) return;
  // localFileTime is taken by value, so record.Date can be both source and target.
  if (!PackFileTime(record.Date, record.Date)) {
    const TSystemTime last{30827, 12, 0, 31, 23, 59, 59, 999};
    record.Date = PackSystemTime(last);
  }
  // Set on both paths so a packed value is never read as a FILETIME and packed again.
  record.Flags |= fiDatePacked;
}

bool RecordFileTime(const TFileInfos& record, uint64_t& fileTime) {
  // An unpacked Date already is the FILETIME, so this path cannot fail.
  if (!(record.Flags & fiDatePacked)) {
    fileTime = record.Date;
    return true;
  }
  return PackedDateToFileTime(record.Date, fileTime);
}

}  // namespace tw
