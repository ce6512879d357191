// Feeds arbitrary bytes to the catalogue reader, once through the raw callback with
// answers taken from the input and once through the decoded entries. Every entry handed
// out must survive decoding and encoding unchanged.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/tw_catfile.h"

namespace {

std::unique_ptr<tw::TByteSource> SourceOf(const uint8_t* data, size_t size) {
  return std::make_unique<tw::TMemorySource>(std::string(reinterpret_cast<const char*>(data), size));
}

void CheckRoundTrip(const uint8_t* bytes, size_t length) {
  tw::TCatEntry entry;
  if (!tw::DecodeCatEntry(bytes, length, entry)) __builtin_trap();
  std::string encoded;
  if (!tw::EncodeCatEntry(entry, encoded)) __builtin_trap();
  if (encoded.size() != length + 1 || encoded.compare(0, length, reinterpret_cast<const char*>(bytes), length) != 0)
    __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::TTwCatfile cat;
  if (cat.OpenRead(SourceOf(data, size)) != tw::csReady) return 0;
  (void)cat.DirectorySlotCount();
  uint32_t answers = size > 0 ? data[0] : 0;
  const tw::TTwCatfile::TCallback callback = [&](uint32_t, int kind, const uint8_t* bytes, size_t length) {
    if (kind == tw::ckFileEntry || kind == tw::ckDirEntry) CheckRoundTrip(bytes, length);
    answers = (answers >> 1) | ((answers & 1) << 7);
    return (answers & 1) != 0;
  };
  while (cat.ReadEntry(callback)) {
  }

  if (cat.OpenRead(SourceOf(data, size)) != tw::csReady) __builtin_trap();
  tw::TCatEntry entry;
  while (cat.NextEntry(entry)) {
  }
  return 0;
}
