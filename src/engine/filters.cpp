#include "engine/filters.h"

#include <algorithm>

#include "engine/size_units.h"

namespace tw {

TMaskList::TMaskList(std::initializer_list<std::string_view> masks) {
  for (std::string_view mask : masks) masks_.emplace_back(mask);
}

bool TMaskList::Matches(std::string_view name) const {
  return std::any_of(masks_.begin(), masks_.end(), [name](const TMask& mask) { return mask.Matches(name); });
}

namespace {

// Counts characters only as far as the minimum needs, so long names cost nothing extra.
bool HasAtLeastChars(std::string_view name, int32_t minimum) {
  if (minimum <= 0) return true;
  if (name.size() < static_cast<size_t>(minimum)) return false;
  int32_t count = 0;
  size_t pos = 0;
  while (pos < name.size()) {
    DecodeUtf8(name, pos);
    if (++count >= minimum) return true;
  }
  return false;
}

}  // namespace

bool TNameFilter::Passes(std::string_view name) const {
  if (!HasAtLeastChars(name, MinLength)) return false;
  if (LimitMasks && !LimitMasks->Matches(name)) return false;
  if (ExcludeMasks && ExcludeMasks->Matches(name)) return false;
  return true;
}

TAttribFilter BuildAttribFilter(const TAttribSelection& selection) {
  TAttribFilter filter;
  if (selection.Mode != fmExclude && selection.Mode != fmLimitTo) return filter;
  uint32_t mask = selection.Attributes & (faReadOnly | faHidden | faSystem | faArchive);
  if (mask == 0) mask = faNormal;
  if (selection.Mode == fmExclude) {
    filter.ExcludeMask = mask;
  } else {
    filter.RequireMask = mask;
  }
  return filter;
}

void RequireSizeForContent(TSizeFilter& filter, uint64_t required) {
  if (required == 0) return;
  filter.Floor = std::max(filter.Floor, required);
  switch (filter.Mode) {
    case fmIgnore:
      filter.Mode = fmLimitTo;
      filter.Min = required;
      filter.Max = kMaxByteCount;
      break;
    case fmLimitTo:
      filter.Min = std::max(filter.Min, required);
      break;
    case fmExclude:
      // Stretch the excluded range down to 0 where it reaches below the required size; an
      // excluded range wholly above it is left alone and the floor keeps small files out.
      if (filter.Min < required) filter.Min = 0;
      if (filter.Max < required) filter.Max = required - 1;
      break;
  }
}

TSizeFilter BuildSizeFilter(const TSizeSelection& selection, const TContentCriterion* content) {
  TSizeFilter filter;
  filter.Mode = selection.Mode;
  if (filter.Mode != fmIgnore) {
    filter.Min = selection.Min;
    filter.Max = selection.Max;
  }
  if (content != nullptr) RequireSizeForContent(filter, content->RequiredSize());
  return filter;
}

TNameFilter BuildNameFilter(const TMaskList& limitMasks, const TMaskList& excludeMasks, const TNameCriterion* name) {
  TNameFilter filter;
  if (limitMasks.Count() > 0) filter.LimitMasks = limitMasks;
  if (excludeMasks.Count() > 0) filter.ExcludeMasks = excludeMasks;
  // Mode 2 is unused but keeps its old meaning of a character range.
  if (name != nullptr && (name->Mode == nmCharsNToN || name->Mode == 2)) filter.MinLength = std::max(name->N1, 0);
  return filter;
}

}  // namespace tw
