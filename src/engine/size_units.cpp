/*
 * Reads the text of a size field as a signed 64-bit number and clamps it into the byte range of a
 * unit. ParseInt64 saturates instead of failing on too many digits, and ConvertNumberWithUnit uses
 * its overflowed flag to pick the bound a saturated number lands on before shifting the number
 * into bytes.
 */
#include "engine/size_units.h"

#include <algorithm>
#include <limits>

namespace tw {

namespace {

// Only spaces and tabs are trimmed; other whitespace makes the number invalid.
std::string_view TrimSpaces(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool ParseInt64(std::string_view text, int64_t& value, bool& overflowed) {
  text = TrimSpaces(text);
  overflowed = false;
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return false;
  // Accumulated as a negative number so that the smallest value fits too.
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  int64_t acc = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return false;
    const int digit = ch - '0';
    // Digits after an overflow are still checked, so an over-long number followed by a letter
    // fails.
    if (overflowed) continue;
    // Exact bound: division truncates toward zero, which is a ceiling for negatives. With acc =
    // -922337203685477580, digit 8 still fits (giving the minimum) while digit 9 overflows.
    if (acc < (kMin + digit) / 10) {
      overflowed = true;
      continue;
    }
    acc = acc * 10 - digit;
  }
  if (overflowed) {
    value = negative ? kMin : std::numeric_limits<int64_t>::max();
    return true;
  }
  // "9223372036854775808" fits only as a negative number; unsigned, it saturates to the maximum.
  if (!negative && acc == kMin) {
    overflowed = true;
    value = std::numeric_limits<int64_t>::max();
    return true;
  }
  value = negative ? acc : -acc;
  return true;
}

TUnitValue ConvertNumberWithUnit(std::string_view text, int unit, int64_t lowerBound) {
  TUnitValue result;
  if (!IsValidSizeUnit(unit)) {
    result.Status = TUnitConversion::BadUnit;
    return result;
  }
  bool overflowed = false;
  if (!ParseInt64(text, result.Typed, overflowed)) {
    result.Status = TUnitConversion::NotANumber;
    return result;
  }
  const auto max = static_cast<int64_t>(MaxNumberForUnit(unit));
  // Example: unit 1 gives max = 9007199254740991; lowerBound -3 becomes 0, so "-5" ends as
  // BelowMin with Number 0.
  const int64_t min = std::clamp<int64_t>(lowerBound, 0, max);
  result.Status = TUnitConversion::Ok;
  result.Number = result.Typed;
  // A number too long for 64 bits lies beyond the limit on its side even when it saturated onto it.
  if (result.Typed > max || (overflowed && result.Typed > 0)) {
    result.Status = TUnitConversion::AboveMax;
    result.Number = max;
  } else if (result.Typed < min || overflowed) {
    result.Status = TUnitConversion::BelowMin;
    result.Number = min;
  }
  // Number lies within 0..max on every path here, so the cast and shift lose no bits; "2" in unit
  // 2 gives 2097152.
  result.Bytes = UnitToBytes(static_cast<uint64_t>(result.Number), unit);
  return result;
}

}  // namespace tw
