#pragma once
// The reflected CRC-32 of zlib and ISO 3309 (polynomial 0xEDB88320), used for content
// fingerprints, catalogues and the CRC32 column.
#include <cstddef>
#include <cstdint>

namespace tw {

inline constexpr uint32_t kCrc32Preset = 0xFFFFFFFFu;

// Feeds a buffer into a running register, so a range can be fed in pieces.
// The caller presets the register with kCrc32Preset and complements the final value.
uint32_t Crc32Update(uint32_t reg, const void* data, size_t size);

// CRC of one whole buffer, preset and final complement included.
uint32_t Crc32(const void* data, size_t size);

// The byte-at-a-time definition, kept as the yardstick for the fast paths.
uint32_t Crc32UpdateBytewise(uint32_t reg, const void* data, size_t size);

// The portable slicing path alone, so that it can be checked and measured on machines
// that would otherwise take the carry-less multiply path.
uint32_t Crc32UpdatePortable(uint32_t reg, const void* data, size_t size);

// True when Crc32Update uses the carry-less multiply folding on this CPU.
bool Crc32UsesClmul();

}  // namespace tw
