// Feeds arbitrary bytes to the proof of archive members: every member the directory lists
// is unpacked and checked against the CRC32 and size the directory gives for it.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/zip_member_proof.h"
#include "catalogue/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tw::TZipReader reader;
  if (!reader.Open(std::make_unique<tw::TMemorySource>(bytes))) return 0;
  std::vector<tw::TZipEntry> entries;
  tw::TZipEntry entry;
  while (reader.ReadEntry(entry) && entries.size() < 64) entries.push_back(entry);
  for (const tw::TZipEntry& member : entries) {
    (void)tw::ProveZipMember(std::make_unique<tw::TMemorySource>(bytes), member.Name, member.UncompressedSize,
                             member.Crc);
  }
  return 0;
}
