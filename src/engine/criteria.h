#pragma once
// The four comparison criteria: the packed records the option dialogs edit and the settings
// store keeps byte for byte, the working forms the grouping uses, and the ScanCriteria bits.
#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace tw {

// Name criterion modes (2 is not used).
enum : uint8_t {
  nmComplete = 0,
  nmCharsNToN = 1,
  nmFirstChars = 3,
  nmLastChars = 4,
  nmBeforeFirst = 5,
  nmAfterFirst = 6,
  nmBeforeLast = 7,
  nmAfterLast = 8,
};

// Date parts.
enum : uint8_t { dpTime = 0x01, dpDay = 0x02, dpMonth = 0x04, dpYear = 0x08 };

// Content ranges and methods.
enum : uint8_t {
  crComplete = 0,
  crNToN = 1,
  crNToNFromEnd = 2,
  crFirstBytes = 3,
  crLastBytes = 4,
};
enum : uint8_t { cmFingerprint = 0x01, cmByteByByte = 0x02 };

// Bits of ScanCriteria.
enum : uint8_t {
  scName = 0x01,
  scSize = 0x02,
  scDate = 0x04,
  scContent = 0x08,
  scContentCrc = 0x10,
  scContentPartial = 0x20,
};

struct TNameCriterion {
  static constexpr size_t kSize = 11;
  uint8_t Mode = nmComplete;
  int32_t N1 = 0;
  int32_t N2 = 0;
  uint8_t C = 0;
  uint8_t IgnoreCase = 1;

  std::array<uint8_t, kSize> Serialise() const;
  static TNameCriterion Parse(const std::array<uint8_t, kSize>& bytes);
  // False, leaving out alone, when bytes is not exactly kSize long.
  [[nodiscard]] static bool TryParse(std::span<const uint8_t> bytes, TNameCriterion& out);
  bool operator==(const TNameCriterion&) const = default;
};

struct TSizeCriterion {
  static constexpr size_t kSize = 10;
  uint8_t Tolerant = 0;
  uint64_t Tolerance = 0;  // bytes
  uint8_t Unit = 0;

  std::array<uint8_t, kSize> Serialise() const;
  static TSizeCriterion Parse(const std::array<uint8_t, kSize>& bytes);
  [[nodiscard]] static bool TryParse(std::span<const uint8_t> bytes, TSizeCriterion& out);
  bool operator==(const TSizeCriterion&) const = default;
};

struct TDateCriterion {
  static constexpr size_t kSize = 7;
  uint8_t Complete = 1;
  uint8_t Parts = 0;
  uint8_t MayDiffer = 0;
  int32_t ToleranceDays = 0;

  std::array<uint8_t, kSize> Serialise() const;
  static TDateCriterion Parse(const std::array<uint8_t, kSize>& bytes);
  [[nodiscard]] static bool TryParse(std::span<const uint8_t> bytes, TDateCriterion& out);
  bool operator==(const TDateCriterion&) const = default;
};

struct TContentCriterion {
  static constexpr size_t kSize = 19;
  uint8_t Range = crComplete;
  uint8_t Methods = cmFingerprint;
  uint64_t N1 = 0;  // first byte position, or byte count for the first/last ranges
  uint64_t N2 = 0;  // last byte position, inclusive
  uint8_t Unit = 0;

  // Size a file needs to hold the whole compared range (0 for the complete file).
  uint64_t RequiredSize() const;

  std::array<uint8_t, kSize> Serialise() const;
  static TContentCriterion Parse(const std::array<uint8_t, kSize>& bytes);
  [[nodiscard]] static bool TryParse(std::span<const uint8_t> bytes, TContentCriterion& out);
  bool operator==(const TContentCriterion&) const = default;
};

// Working forms, derived once when grouping starts.
struct TNameWork {
  uint8_t Mode = nmComplete;
  int32_t N1 = 0;
  int32_t N2 = 0;
  uint8_t C = 0;
  bool IgnoreCase = true;
};

struct TSizeWork {
  bool Tolerant = false;
  uint64_t Tolerance = 0;
};

// Bits of the packed date that each date part selects.
inline constexpr uint64_t kPartMaskTime = 0x00000000FFFFFFFFull;
inline constexpr uint64_t kPartMaskDay = 0x0000001F00000000ull;
inline constexpr uint64_t kPartMaskMonth = 0x00000F0000000000ull;
inline constexpr uint64_t kPartMaskYear = 0x7FFF000000000000ull;
inline constexpr int64_t kTicksPerDay = 864000000000;

struct TDateWork {
  bool Complete = true;
  uint8_t Parts = 0;
  uint64_t PartMask = 0;
  bool MayDiffer = false;
  int64_t ToleranceTicks = 0;
};

struct TContentWork {
  uint8_t Range = crComplete;
  uint8_t Methods = cmFingerprint;
  uint64_t N1 = 0;
  uint64_t N2 = 0;
  uint8_t Unit = 0;
};

struct TWorkingCriteria {
  std::optional<TNameWork> Name;
  std::optional<TSizeWork> Size;
  std::optional<TDateWork> Date;
  std::optional<TContentWork> Content;
};

uint64_t DatePartMask(uint8_t parts);

// Days to 100-ns ticks; a negative day count counts as 0 and the product saturates.
int64_t ToleranceDaysToTicks(int32_t days);

// Each argument is the stored record of a criterion that is on, or nullptr when it is off.
// Complete-file content needs equal sizes, so it forces an exact size criterion.
TWorkingCriteria MakeWorkingCriteria(const TNameCriterion* name, const TSizeCriterion* size,
                                     const TDateCriterion* date, const TContentCriterion* content);

// ScanCriteria from the four on/off switches and the content record.
uint8_t MakeScanCriteria(bool name, bool size, bool date, bool content, const TContentCriterion& contentCriterion);

}  // namespace tw
