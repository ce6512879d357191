#include "engine/filters.h"

#include <algorithm>
#include <initializer_list>

namespace tw {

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

std::optional<TMaskList> MaskListFromCheckList(std::span<const TCheckListLine> lines) {
  TMaskList list;
  for (const TCheckListLine& line : lines) {
    if (line.Checked) list.Add(TMask(line.Text));
  }
  if (list.Count() == 0) return std::nullopt;
  return list;
}

TAttribFilter BuildAttribFilter(const TAttribControls& controls) {
  TAttribFilter filter;
  if (controls.Mode != fmExclude && controls.Mode != fmLimitTo) return filter;
  uint32_t mask = 0;
  if (controls.CheckBoxReadOnly) mask |= faReadOnly;
  if (controls.CheckBoxHidden) mask |= faHidden;
  if (controls.CheckBoxSystem) mask |= faSystem;
  if (controls.CheckBoxArchive) mask |= faArchive;
  if (mask == 0) mask = faNormal;
  if (controls.Mode == fmExclude) {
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
    default:
      break;
  }
}

TSizeFilterBuild BuildSizeFilter(const TSizeControls& controls, const TContentCriterion* content, TSizeFilter& out) {
  if (controls.Mode > fmLimitTo) return TSizeFilterBuild::BadMode;
  TSizeFilter filter;
  filter.Mode = controls.Mode;
  if (filter.Mode != fmIgnore) {
    const TUnitValue low = ConvertNumberWithUnit(controls.ELimitSize1, controls.ComboBoxLimitSizeUnit1, 0);
    if (low.Status == TUnitConversion::NotANumber || low.Status == TUnitConversion::BadUnit) {
      return TSizeFilterBuild::BadLowerBound;
    }
    const TUnitValue high = ConvertNumberWithUnit(controls.ELimitSize2, controls.ComboBoxLimitSizeUnit2, 0);
    if (high.Status == TUnitConversion::NotANumber || high.Status == TUnitConversion::BadUnit) {
      return TSizeFilterBuild::BadUpperBound;
    }
    filter.Min = low.Bytes;
    filter.Max = high.Bytes;
  }
  if (content != nullptr) RequireSizeForContent(filter, content->RequiredSize());
  out = filter;
  return TSizeFilterBuild::Ok;
}

bool BuildNameFilter(std::span<const TCheckListLine> limitMasks, std::span<const TCheckListLine> excludeMasks,
                     const TNameCriterion* name, TNameFilter& out, std::string& badMask) {
  TNameFilter filter;
  for (const auto* lines : {&limitMasks, &excludeMasks}) {
    for (const TCheckListLine& line : *lines) {
      if (line.Checked && !IsValidMask(line.Text)) {
        badMask = line.Text;
        return false;
      }
    }
  }
  filter.LimitMasks = MaskListFromCheckList(limitMasks);
  filter.ExcludeMasks = MaskListFromCheckList(excludeMasks);
  // Mode 2 is unused but keeps its old meaning of a character range.
  if (name != nullptr && (name->Mode == nmCharsNToN || name->Mode == 2)) filter.MinLength = std::max(name->N1, 0);
  out = std::move(filter);
  return true;
}

}  // namespace tw
