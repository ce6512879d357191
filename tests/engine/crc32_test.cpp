/*
 * Checks the CRC-32 routines against the standard check value, a few fixed strings and the
 * byte-wise routine, which is taken as the definition. Data comes from seeded generators, so every
 * run uses the same bytes. The checks cover every short length at every misalignment, large
 * buffers fed in fixed pieces, and random splits. The register runs from kCrc32Preset through
 * chained updates and is complemented only at the end.
 */
#include "engine/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace tw {
namespace {

// A given seed always gives the same bytes: each byte is the low 8 bits of one mt19937 output.
std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// The byte-wise routine is the reference that the fast and portable paths must match bit for bit.
uint32_t Reference(const uint8_t* p, size_t n) {
  return ~Crc32UpdateBytewise(kCrc32Preset, p, n);
}

TEST(Crc32, CheckValueOfTheStandard) {
  const char* text = "123456789";
  EXPECT_EQ(Crc32(text, 9), 0xCBF43926u);
  EXPECT_EQ(~Crc32UpdateBytewise(kCrc32Preset, text, 9), 0xCBF43926u);
  EXPECT_EQ(~Crc32UpdatePortable(kCrc32Preset, text, 9), 0xCBF43926u);
}

TEST(Crc32, KnownValues) {
  struct Case {
    std::string data;
    uint32_t crc;
  };
  const std::vector<Case> cases = {
      {"", 0x00000000u},
      {"a", 0xE8B7BE43u},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
      {std::string(32, '\0'), 0x190A55ADu},
      {std::string(32, '\xFF'), 0xFF6CAB0Bu},
  };
  for (const auto& c : cases) {
    // The data may hold NUL or 0xFF bytes that print badly, so the trace names the case by its
    // length.
    SCOPED_TRACE(c.data.size());
    EXPECT_EQ(Crc32(c.data.data(), c.data.size()), c.crc);
  }
}

// A zero length must leave the register untouched and must not read through the null pointer.
TEST(Crc32, EmptyUpdateLeavesRegister) {
  EXPECT_EQ(Crc32Update(0x12345678u, nullptr, 0), 0x12345678u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
}

// Every length and misalignment the fast paths split differently (head, 16-byte folds,
// 64-byte folds, tail) must agree with the byte-wise definition.
TEST(Crc32, MatchesBytewiseForAllShortLengthsAndAlignments) {
  // There are 16 spare bytes, so the largest offset plus the largest length (15 + 300 = 315) still
  // fits.
  const auto data = RandomBytes(300 + 16, 1);
  for (size_t offset = 0; offset < 16; ++offset) {
    for (size_t len = 0; len <= 300; ++len) {
      const uint8_t* p = data.data() + offset;
      uint32_t want = Reference(p, len);
      // ASSERT stops at the first mismatch rather than reporting thousands of them.
      ASSERT_EQ(Crc32(p, len), want) << "offset " << offset << " length " << len;
      ASSERT_EQ(~Crc32UpdatePortable(kCrc32Preset, p, len), want)
          << "offset " << offset << " length " << len;
    }
  }
}

TEST(Crc32, LargeBuffersFedInPiecesMatchBytewise) {
  // The odd remainders (+13, +7, +61) leave tails that no fold size divides evenly.
  const std::vector<size_t> sizes = {4096, 65536 + 13, (1u << 20) + 7, (3u << 20) + 61};
  // A piece of 1 << 22 is larger than every size, so that round hashes the buffer in one call.
  const std::vector<size_t> pieces = {1, 7, 64, 100, 2048, 65535, 1u << 22};
  for (size_t size : sizes) {
    const auto data = RandomBytes(size, static_cast<uint32_t>(size));
    const uint32_t want = Reference(data.data(), size);
    EXPECT_EQ(Crc32(data.data(), size), want) << size;
    for (size_t piece : pieces) {
      uint32_t reg = kCrc32Preset;
      // The register is carried from call to call without complementing, and only the final value
      // is inverted.
      for (size_t at = 0; at < size; at += piece) {
        reg = Crc32Update(reg, data.data() + at, std::min(piece, size - at));
      }
      EXPECT_EQ(~reg, want) << "size " << size << " piece " << piece;
    }
  }
}

TEST(Crc32, RandomSplitsMatchBytewise) {
  std::mt19937 rng(7);
  const auto data = RandomBytes(200000, 3);
  const uint32_t want = Reference(data.data(), data.size());
  for (int round = 0; round < 20; ++round) {
    uint32_t reg = kCrc32Preset;
    uint32_t portable = kCrc32Preset;
    size_t at = 0;
    while (at < data.size()) {
      // A piece can be 0, so zero-length updates are mixed in and must leave both registers
      // unchanged.
      size_t piece = std::min<size_t>(rng() % 5000, data.size() - at);
      reg = Crc32Update(reg, data.data() + at, piece);
      portable = Crc32UpdatePortable(portable, data.data() + at, piece);
      at += piece;
    }
    ASSERT_EQ(~reg, want) << "round " << round;
    ASSERT_EQ(~portable, want) << "round " << round;
  }
}

}  // namespace
}  // namespace tw
