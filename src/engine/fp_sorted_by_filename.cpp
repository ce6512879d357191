/*
 * Buckets by the name key's first byte read as unsigned, so every bucket lies in 0..255; an empty
 * key shares bucket 0.
 */
#include "engine/fp_sorted_by_filename.h"

#include "engine/name_key.h"

namespace tw {

size_t TFPSortedByFilename::BucketOf(TFileInfos& record) {
  const std::string_view key =
      Criteria().Name ? EnsureNameKey(record, *Criteria().Name) : std::string_view(record.Name);
  return key.empty() ? 0 : static_cast<unsigned char>(key.front());
}

}  // namespace tw
