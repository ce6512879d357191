#include "platform/memory_use.h"

#include <malloc.h>

namespace tw {

void ReturnFreedMemoryPromptly() {
  // Glibc's own defaults, fixed: setting them turns off the raising described above.
  constexpr int kTrimThreshold = 128 * 1024;
  constexpr int kMmapThreshold = 128 * 1024;
  ::mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  ::mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
}

}  // namespace tw
