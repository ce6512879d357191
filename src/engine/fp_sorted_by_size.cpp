/*
 * Half-octave bucket of a size: 6 (110) has top bit k = 2 and next bit 1, so bucket 5.
 */
#include "engine/fp_sorted_by_size.h"

#include <bit>

namespace tw {

size_t SizeBucket(uint64_t size) {
  if (size < 2) return static_cast<size_t>(size);
  const int k = 63 - std::countl_zero(size);
  return static_cast<size_t>(2 * k) + static_cast<size_t>((size >> (k - 1)) & 1);
}

}  // namespace tw
