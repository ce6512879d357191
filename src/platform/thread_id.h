#pragma once
// The kernel's number of the calling thread, as debuggers and /proc show it.
#include <cstdint>

namespace tw {

uint64_t CurrentThreadId();

}  // namespace tw
