#pragma once
// A request to write a catalogue from the result list.
#include <cstdint>
#include <string>

namespace tw {

// EntrySelection
enum : uint8_t { ceAllEntries = 0, ceSelectedEntries = 1, ceCheckedEntries = 2 };
// DataFlags
enum : uint8_t { cdfDirAttributes = 0x01, cdfChecksums = 0x02 };
// PathMode
enum : uint8_t { cpmComplete = 0, cpmNeeded = 1, cpmBelowBase = 2 };

struct TCatFileOptions {
  std::string FileName;
  uint8_t EntrySelection = ceAllEntries;
  uint8_t DataFlags = cdfDirAttributes | cdfChecksums;
  uint8_t PathMode = cpmNeeded;
  std::string BasePath;  // for cpmBelowBase
};

}  // namespace tw
