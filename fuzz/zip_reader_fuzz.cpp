// Feeds arbitrary bytes to the ZIP directory reader as a whole archive.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "catalogue/zip_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  tw::TZipReader reader;
  auto source = std::make_unique<tw::TMemorySource>(std::string(reinterpret_cast<const char*>(data), size));
  if (!reader.Open(std::move(source))) return 0;
  tw::TZipEntry entry;
  // Every entry is visited until ReadEntry fails; each accessor is called so any fault in it
  // shows, and its result is discarded.
  while (reader.ReadEntry(entry)) {
    uint64_t fileTime = 0;
    (void)entry.LocalFileTime(fileTime);
    // An entry's folder and file name parts must together be exactly as long as its full Name.
    if (entry.InnerFolder().size() + entry.FileName().size() != entry.Name.size()) __builtin_trap();
    (void)entry.IsDirectory();
    (void)entry.FileAttributes();
  }
  return 0;
}
