/*
 * Turns a content criterion and a file size into the compared byte range, finds the middle sample
 * inside that range, and packs sample bytes little-endian.
 */
#include "engine/content_range.h"

namespace tw {

bool ContentRangeOf(const TContentWork& criterion, uint64_t size, TContentRange& out) {
  const uint64_t n1 = criterion.N1;
  const uint64_t n2 = criterion.N2;
  switch (criterion.Range) {
    case crComplete:
      out = {0, size};
      return true;
    case crNToN:
      if (n1 > n2 || n2 >= size) return false;
      out = {n1, n2 - n1 + 1};
      return true;
    case crNToNFromEnd:
      if (n1 > n2 || n2 >= size) return false;
      // Counts from the last byte: N1=2, N2=5, size 10 gives offset 4, length 4, bytes 4..7.
      out = {size - n2 - 1, n2 - n1 + 1};
      return true;
    case crFirstBytes:
      if (n1 > size) return false;
      out = {0, n1};
      return true;
    case crLastBytes:
      if (n1 > size) return false;
      out = {size - n1, n1};
      return true;
    default:
      return false;
  }
}

TSamplePlace MiddleSamplePlace(const TContentRange& range) {
  // Offset 0, length 10 gives bytes 3..6, around the middle.
  if (range.Length >= 5) return {range.Offset + range.Length / 2 - 2, 4};
  return {range.Offset, static_cast<size_t>(range.Length)};
}

uint32_t SampleFromBytes(const uint8_t* bytes, size_t count) {
  uint32_t sample = 0;
  for (size_t i = 0; i < count && i < 4; ++i) sample |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return sample;
}

}  // namespace tw
