// Feeds arbitrary bytes to the settings hive reader. Whatever it keeps must be written
// back in a form it reads again without a fault and without change.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const tw::TRegHive hive = tw::TRegHive::Parse(text, "HKEY_CURRENT_USER");
  const std::string written = hive.Serialise("HKEY_CURRENT_USER");
  const tw::TRegHive again = tw::TRegHive::Parse(written, "HKEY_CURRENT_USER");
  if (again.Faults() != 0) __builtin_trap();
  if (again.Serialise("HKEY_CURRENT_USER") != written) __builtin_trap();
  return 0;
}
