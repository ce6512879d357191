#pragma once
// Windows-style file attribute bits, as the platform derives them from a file's mode and
// name and as the filters and records keep them.
#include <cstdint>

namespace tw {

enum : uint32_t {
  faReadOnly = 0x01,
  faHidden = 0x02,
  faSysFile = 0x04,
  faSystem = faSysFile,
  faDirectory = 0x10,
  faArchive = 0x20,
  faNormal = 0x80,
};

}  // namespace tw
