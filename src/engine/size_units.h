#pragma once
// Byte counts entered as a number with a unit: 0 B, 1 KB, 2 MB, 3 GB, 4 TB, 5 PB, 6 EB.
// The stored value is always in bytes; the unit index is kept only for display.
#include <cstdint>
#include <string_view>

namespace tw {

inline constexpr int kSizeUnitCount = 7;
inline constexpr uint64_t kMaxByteCount = 0x7FFFFFFFFFFFFFFFull;

constexpr bool IsValidSizeUnit(int unit) { return unit >= 0 && unit < kSizeUnitCount; }

// The largest number accepted in the unit: the largest byte count shifted right by 10 per unit step.
constexpr uint64_t MaxNumberForUnit(int unit) { return kMaxByteCount >> (10 * unit); }

// Number of bytes of n units; n must not exceed MaxNumberForUnit(unit).
constexpr uint64_t UnitToBytes(uint64_t n, int unit) { return n << (10 * unit); }

// A byte count shown in a unit (no rounding).
constexpr uint64_t BytesToUnit(uint64_t bytes, int unit) { return bytes >> (10 * unit); }

enum class TUnitConversion {
  Ok,
  NotANumber,  // not a whole decimal number; the byte value is left unchanged
  AboveMax,    // replaced by the unit's largest number
  BelowMin,    // replaced by the lower bound
  BadUnit,     // the unit index is not 0..6; the byte value is left unchanged
};

struct TUnitValue {
  TUnitConversion Status = TUnitConversion::NotANumber;
  int64_t Typed = 0;   // the number as read (saturated at the 64-bit limits), for messages
  int64_t Number = 0;  // the number used, after clamping
  uint64_t Bytes = 0;  // Number shifted left by 10 per unit step
};

// Reads text as a signed decimal 64-bit number (spaces around it allowed) and converts it
// to bytes in the given unit, clamping it to lowerBound..MaxNumberForUnit(unit).
// A negative lower bound counts as 0: a byte count is never negative.
TUnitValue ConvertNumberWithUnit(std::string_view text, int unit, int64_t lowerBound);

// Parses a signed decimal 64-bit number. Too many digits saturate at the limit and
// set overflowed; anything other than an optional sign and digits fails.
[[nodiscard]] bool ParseInt64(std::string_view text, int64_t& value, bool& overflowed);

}  // namespace tw
