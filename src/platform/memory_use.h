#pragma once

namespace tw {

// Makes the allocator hand freed memory back to the system as it goes. A scan builds a
// record per file, then frees most of them set by set while it allocates buffers and the
// result list; by default glibc raises its trimming threshold whenever a large block is
// freed and from then on keeps everything, so the peak would be the sum of the waves, not
// their largest. Call once at start, before threads are made.
void ReturnFreedMemoryPromptly();

}  // namespace tw
