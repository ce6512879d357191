#pragma once
// The byte range of a file that the content criterion compares, and where its middle
// sample lies: what the comparer and the reads ahead of it agree on.
#include <cstddef>
#include <cstdint>

#include "engine/criteria.h"

namespace tw {

// Windows' code for a read that met the end of the file, logged when a file turns out
// shorter than its record says or than the compared range needs.
inline constexpr uint32_t kErrorHandleEof = 38;

struct TContentRange {
  uint64_t Offset = 0;
  uint64_t Length = 0;
};

// The byte range of a file of this size that the criterion compares. False when the file
// is too small to hold it (only possible when the size filter let such a file through).
[[nodiscard]] bool ContentRangeOf(const TContentWork& criterion, uint64_t size, TContentRange& out);

// Where the four-byte middle sample of a range lies: the four bytes around the middle, or
// the whole range when it is shorter than five bytes. With offset 0 and the file size as
// length this is also the sample catalogues store.
struct TSamplePlace {
  uint64_t Offset = 0;
  size_t Count = 0;
};
TSamplePlace MiddleSamplePlace(const TContentRange& range);
// The sample bytes as stored (little-endian), zero-padded when fewer than four.
uint32_t SampleFromBytes(const uint8_t* bytes, size_t count);

// Bytes read per step of a fingerprint pass (one file, so small blocks that stay in the
// cache do best).
inline constexpr size_t kContentCrcBlock = 128u << 10;

}  // namespace tw
