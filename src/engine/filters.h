#pragma once
// The attribute, size and name filters of the enumeration, and their building from the
// values a scan request carries.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/criteria.h"
#include "platform/file_attributes.h"
#include "platform/mask.h"

namespace tw {

// How the attribute and the size filter treat what they select: not at all, keep it out,
// or let nothing else in.
enum TFilterMode : uint8_t { fmIgnore = 0, fmExclude = 1, fmLimitTo = 2 };

struct TAttribFilter {
  uint32_t ExcludeMask = 0;
  uint32_t RequireMask = 0;

  bool Passes(uint32_t attributes) const {
    return (attributes & ExcludeMask) == 0 && (attributes & RequireMask) == RequireMask;
  }
};

struct TSizeFilter {
  TFilterMode Mode = fmIgnore;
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
  TMaskList() = default;
  // Throws EMaskError for a malformed mask.
  TMaskList(std::initializer_list<std::string_view> masks);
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

// The attributes a scan selects: faReadOnly, faHidden, faSystem and faArchive bits.
struct TAttribSelection {
  TFilterMode Mode = fmExclude;
  uint32_t Attributes = faSystem;
};

// The sizes a scan selects, in bytes, both bounds inclusive.
struct TSizeSelection {
  TFilterMode Mode = fmIgnore;
  uint64_t Min = 0;
  uint64_t Max = 0;
};

// With no attribute selected the filter acts on files that have none (faNormal).
TAttribFilter BuildAttribFilter(const TAttribSelection& selection);

// Builds the size filter; content is the content criterion when it is on, else nullptr.
// The bounds are not read in ignore mode.
TSizeFilter BuildSizeFilter(const TSizeSelection& selection, const TContentCriterion* content);

// Makes every size that passes hold a partial content range of required bytes.
void RequireSizeForContent(TSizeFilter& filter, uint64_t required);

// Builds the name filter; name is the name criterion when it is on, else nullptr. An empty
// mask list is no list at all: it limits nothing and excludes nothing.
TNameFilter BuildNameFilter(const TMaskList& limitMasks, const TMaskList& excludeMasks, const TNameCriterion* name);

}  // namespace tw
