#pragma once
// Proves that an archive still holds a member with given bytes, right before a file whose
// only other copy is that member goes. The central directory alone proves nothing: a
// member can have been taken out, or its data damaged, since the scan read the directory.
// So the member's data is read through its local header and unpacked, and its CRC32
// worked out from what came out.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "catalogue/byte_source.h"

namespace tw {

enum class TZipProof {
  Proved,             // a member of that name and size whose unpacked data has the CRC32
  Unreadable,         // the archive could not be opened or is no archive
  NoSuchMember,       // no member of that name with that size
  Encrypted,          // the member's data cannot be read without a password
  UnsupportedMethod,  // neither stored nor deflated
  Damaged,            // the local header or the data do not hold together
  CrcDiffers,         // the data unpacked whole, to another CRC32
};

// memberName is the member's name as the directory reader gives it (UTF-8, "/" between
// folders). Every member of that name and size is tried; the first that proves wins, else
// the answer of the last one tried.
[[nodiscard]] TZipProof ProveZipMember(const std::string& archivePath, std::string_view memberName, uint64_t size,
                                       uint32_t crc);
[[nodiscard]] TZipProof ProveZipMember(std::unique_ptr<TByteSource> archive, std::string_view memberName,
                                       uint64_t size, uint32_t crc);

}  // namespace tw
