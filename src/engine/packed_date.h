#pragma once
// The packed calendar date that date-part criteria compare, kept in the record's Date field.
// Low half: ms | second << 10 | minute << 16 | hour << 24;
// high half: (day - 1) | (month - 1) << 8 | year << 16.
#include <cstdint>

#include "engine/file_infos.h"
#include "platform/file_time.h"

namespace tw {

uint64_t PackSystemTime(const TSystemTime& st);
TSystemTime UnpackSystemTime(uint64_t packed);  // DayOfWeek is left 0

// From a local FILETIME; false, leaving packed alone, when the time lies past year 30827.
[[nodiscard]] bool PackFileTime(uint64_t localFileTime, uint64_t& packed);
// Back to a FILETIME without any time-zone change; false for a packed value that is no real date.
[[nodiscard]] bool PackedDateToFileTime(uint64_t packed, uint64_t& fileTime);

// Packs the record's date once and sets fiDatePacked. A time past the last representable
// moment is packed as that moment (30827-12-31 23:59:59.999), so the record still groups.
void EnsureDatePacked(TFileInfos& record);

// The record's date as a local FILETIME, whether packed or not.
[[nodiscard]] bool RecordFileTime(const TFileInfos& record, uint64_t& fileTime);

}  // namespace tw
