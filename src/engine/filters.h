#pragma once
// The attribute, size and name filters of the enumeration, and their building from the
// states of the scan options page.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/criteria.h"
#include "engine/size_units.h"
#include "platform/file_attributes.h"
#include "platform/mask.h"

namespace tw {

// Modes of the attribute and the size group: ignore, exclude, limit to.
enum : uint8_t { fmIgnore = 0, fmExclude = 1, fmLimitTo = 2 };

struct TAttribFilter {
  uint32_t ExcludeMask = 0;
  uint32_t RequireMask = 0;

  bool Passes(uint32_t attributes) const {
    return (attributes & ExcludeMask) == 0 && (attributes & RequireMask) == RequireMask;
  }
};

struct TSizeFilter {
  uint8_t Mode = fmIgnore;
  uint64_t Min = 0;
  uint64_t Max = 0;
  // Smallest size that passes whatever the mode: a file must hold the whole compared
  // content range, and the single excluded range cannot always say so.
  uint64_t Floor = 0;

  bool Passes(uint64_t size) const {
    if (size < Floor) return false;
    if (Mode == fmIgnore) return true;
    const bool inRange = Min <= size && size <= Max;
    return Mode == fmLimitTo ? inRange : !inRange;
  }
};

class TMaskList {
 public:
  void Add(TMask mask) { masks_.push_back(std::move(mask)); }
  size_t Count() const { return masks_.size(); }
  const TMask& operator[](size_t i) const { return masks_[i]; }
  // Tries the masks in order and stops at the first that matches.
  bool Matches(std::string_view name) const;

 private:
  std::vector<TMask> masks_;
};

struct TNameFilter {
  std::optional<TMaskList> LimitMasks;
  std::optional<TMaskList> ExcludeMasks;
  int32_t MinLength = 0;  // in characters

  bool Passes(std::string_view name) const;
};

// One line of a check list box.
struct TCheckListLine {
  std::string Text;
  bool Checked = false;
};

// One mask per checked line, in list order; no checked line gives no list.
// Throws EMaskError for a malformed checked line.
std::optional<TMaskList> MaskListFromCheckList(std::span<const TCheckListLine> lines);

// The attribute group of the scan options page.
struct TAttribControls {
  uint8_t Mode = fmExclude;  // RBIgnoreAttributes, RBExcludeAttributes, RBLimitToAttributes
  bool CheckBoxReadOnly = false;
  bool CheckBoxHidden = false;
  bool CheckBoxSystem = true;
  bool CheckBoxArchive = false;
};

// The size group of the scan options page.
struct TSizeControls {
  uint8_t Mode = fmIgnore;  // RBIgnoreFilesize, RBExcludeFilesize, RBLimitToFilesize
  std::string ELimitSize1;
  int ComboBoxLimitSizeUnit1 = 0;
  std::string ELimitSize2;
  int ComboBoxLimitSizeUnit2 = 0;
};

TAttribFilter BuildAttribFilter(const TAttribControls& controls);

enum class TSizeFilterBuild {
  Ok,
  BadLowerBound,  // ELimitSize1 is not a number or its unit is unknown
  BadUpperBound,  // the same for ELimitSize2
  BadMode,
};

// Builds the size filter; content is the content criterion when it is on, else nullptr.
// A bound out of its unit's range is clamped, as the input checks do. Fails without
// touching out when a bound is not a number; bounds are not read in ignore mode.
TSizeFilterBuild BuildSizeFilter(const TSizeControls& controls, const TContentCriterion* content, TSizeFilter& out);

// Makes every size that passes hold a partial content range of required bytes.
void RequireSizeForContent(TSizeFilter& filter, uint64_t required);

// Builds the name filter; name is the name criterion when it is on, else nullptr.
// False, with the offending text in badMask and out untouched, when a checked mask is malformed.
bool BuildNameFilter(std::span<const TCheckListLine> limitMasks, std::span<const TCheckListLine> excludeMasks,
                     const TNameCriterion* name, TNameFilter& out, std::string& badMask);

}  // namespace tw
