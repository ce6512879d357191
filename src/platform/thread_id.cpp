/*
 * Gets the calling thread's number from the kernel through the raw gettid system call, widened to
 * an unsigned 64-bit value.
 */
#include "platform/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace tw {

uint64_t CurrentThreadId() { return static_cast<uint64_t>(syscall(SYS_gettid)); }

}  // namespace tw
