/*
 * Implements the check-by-criteria dialog's model and its lists of recent masks. Field texts and
 * bounds live in public members. Validate runs the checks through the TCriteriaInputChecks port in
 * a fixed order and can swap bounds that are reversed. Accept then builds the TCheckCriteria
 * record and moves the masks it used to the front of their lists. Field events go through
 * ReReadSize, ReReadDate, SetSizeUnit and StepSize, which keep each size field's text, unit and
 * byte count consistent.
 */
#include "ui/check_by_criteria_model.h"

#include <algorithm>
#include <utility>

#include "engine/size_units.h"
#include "platform/file_time.h"
#include "platform/locale_info.h"
#include "platform/mask.h"

namespace tw {

namespace {

// 24 × 3600 seconds × 10,000,000 ticks per second = 864,000,000,000.
constexpr uint64_t kOneDay = 864000000000ull;  // 100-ns units
// SetCriterion masks with this, so no other bit ever enters Criteria.
constexpr uint8_t kAllCriteria = ccNameMask | ccPathMask | ccDateRange | ccSizeRange;

std::string DateTimeText(uint64_t localTime) {
  return FormatShortDate(localTime) + " " + FormatLongTime(localTime);
}

TSizeField MakeSizeField(uint64_t number, int unit) {
  return {std::to_string(number), unit, UnitToBytes(number, unit)};
}

uint64_t SteppedBytes(uint64_t bytes, uint64_t step, bool up) {
  // Saturates instead of wrapping: a step that would reach or pass kMaxByteCount gives
  // kMaxByteCount, and going down stops at 0.
  if (up) return step < kMaxByteCount && bytes < kMaxByteCount - step ? bytes + step : kMaxByteCount;
  return step > 0 && step < bytes ? bytes - step : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Recent masks

void TRecentMasks::SetText(std::string_view text) {
  items_.clear();
  // Either CR or LF ends a line, so "a\r\nb" gives "a" and "b" with the empty piece between them
  // skipped; reading stops once kMaxItems items are kept.
  while (!text.empty() && items_.size() < kMaxItems) {
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (!line.empty()) items_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

std::string TRecentMasks::Text() const {
  std::string out;
  for (const std::string& item : items_) out.append(item).append("\n");
  return out;
}

int TRecentMasks::IndexOf(std::string_view text) const {
  // Both sides are compared after case folding, so "*.BAK" finds "*.bak"; the first match wins.
  const std::string folded = FoldCaseUtf8(text);
  for (size_t i = 0; i < items_.size(); ++i) {
    if (FoldCaseUtf8(items_[i]) == folded) return static_cast<int>(i);
  }
  return -1;
}

void TRecentMasks::MoveToTop(std::string_view text) {
  const int found = IndexOf(text);
  if (found >= 0) {
    // Rotating the range [0, found+1) brings the item to the front and moves those before it down
    // by one; the stored spelling is kept, not the new one.
    std::rotate(items_.begin(), items_.begin() + found, items_.begin() + found + 1);
    return;
  }
  items_.insert(items_.begin(), std::string(text));
  // A new item in a full list of ten drops the last, oldest item.
  if (items_.size() > kMaxItems) items_.resize(kMaxItems);
}

// ---------------------------------------------------------------------------------------
// The dialog's model

TCheckByCriteriaModel::TCheckByCriteriaModel()
    : TCheckByCriteriaModel(FileTimeToLocalFileTime(CurrentFileTime())) {}

TCheckByCriteriaModel::TCheckByCriteriaModel(uint64_t nowLocal)
    : NameMaskText("*.bak"), PathMaskText("/mnt/*"), Size1(MakeSizeField(4, 1)), Size2(MakeSizeField(10, 1)) {
  // Clamps at 0 instead of wrapping when now is within a day of the FILETIME epoch.
  const uint64_t yesterday = nowLocal > kOneDay ? nowLocal - kOneDay : 0;
  Date1 = {DateTimeText(yesterday), yesterday};
  Date2 = {DateTimeText(nowLocal), nowLocal};
}

void TCheckByCriteriaModel::LoadRecent(std::string_view nameMasks, std::string_view pathMasks) {
  NameMasks.SetText(nameMasks);
  PathMasks.SetText(pathMasks);
  // Each box shows its newest stored mask; without a stored list the defaults stay.
  if (!NameMasks.Items().empty()) NameMaskText = NameMasks.Items().front();
  if (!PathMasks.Items().empty()) PathMaskText = PathMasks.Items().front();
}

void TCheckByCriteriaModel::Prepare(bool checkTab, int selectedRows) {
  Check = checkTab;
  SelectedOnlyEnabled = selectedRows > 0;
  // Enabled for any selection, but ticked at the start only for more than one row.
  SelectedOnly = selectedRows > 1;
}

void TCheckByCriteriaModel::SetCriterion(uint8_t bit, bool on) {
  bit &= kAllCriteria;
  Criteria = static_cast<uint8_t>(on ? (Criteria | bit) : (Criteria & ~bit));
}

std::optional<TCriteriaField> TCheckByCriteriaModel::Validate(TCriteriaInputChecks& checks) {
  using F = TCriteriaField;
  // The first failing field is returned and no later check runs, so the user sees at most one
  // message.
  if (HasCriterion(ccNameMask) && !checks.CheckMask(F::NameMask, NameMaskText, false)) return F::NameMask;
  if (HasCriterion(ccPathMask) && !checks.CheckMask(F::PathMask, PathMaskText, false)) return F::PathMask;
  if (HasCriterion(ccSizeRange)) {
    if (!checks.CheckSize(F::Size1, Size1, false)) return F::Size1;
    if (!checks.CheckSize(F::Size2, Size2, false)) return F::Size2;
    // Byte counts are compared, not texts, so 2 MB against 900 KB swaps; whole fields swap, so
    // each text keeps its unit.
    if (Size1.Bytes > Size2.Bytes) {
      if (!checks.AskSwapRange(F::Size1, SizeText(Size1), SizeText(Size2))) return F::Size1;
      std::swap(Size1, Size2);
    }
  }
  if (HasCriterion(ccDateRange)) {
    if (!checks.CheckDate(F::Date1, Date1, false)) return F::Date1;
    if (!checks.CheckDate(F::Date2, Date2, false)) return F::Date2;
    // A refused swap returns Date1 and leaves the order as it was.
    if (Date1.Time > Date2.Time) {
      if (!checks.AskSwapRange(F::Date1, Date1.Text, Date2.Text)) return F::Date1;
      std::swap(Date1, Date2);
    }
  }
  return std::nullopt;
}

bool TCheckByCriteriaModel::Accept(TCheckCriteria& out) {
  TCheckCriteria criteria;
  // A tick left over while the box was disabled does not count.
  criteria.SelectedOnly = SelectedOnlyEnabled && SelectedOnly;
  if (HasCriterion(ccNameMask)) {
    if (!criteria.SetNameMask(NameMaskText)) return false;
    NameMasks.MoveToTop(NameMaskText);
    // Takes back the stored spelling, which differs in letter case when the mask matched an older
    // item.
    NameMaskText = NameMasks.Items().front();
  }
  if (HasCriterion(ccPathMask)) {
    if (!criteria.SetPathMask(PathMaskText)) return false;
    PathMasks.MoveToTop(PathMaskText);
    PathMaskText = PathMasks.Items().front();
  }
  // Validate has put the bounds in order; what the fields hold is what the user agreed to.
  if (HasCriterion(ccDateRange)) {
    criteria.Criteria |= ccDateRange;
    criteria.DateFrom = Date1.Time;
    criteria.DateTo = Date2.Time;
  }
  if (HasCriterion(ccSizeRange)) {
    criteria.Criteria |= ccSizeRange;
    criteria.MinSize = Size1.Bytes;
    criteria.MaxSize = Size2.Bytes;
  }
  // out changes only on success; a path mask that fails to compile leaves it untouched, though the
  // name mask may already have moved to the top of its list.
  out = std::move(criteria);
  return true;
}

void TCheckByCriteriaModel::SetSizeUnit(TCriteriaField field, int unit, TCriteriaInputChecks& checks) {
  // A valid unit keeps the text, and the silent re-read recomputes Bytes in the new unit.
  if (!IsValidSizeUnit(unit)) return;
  Size(field).Unit = unit;
  ReReadSize(field, checks);
}

void TCheckByCriteriaModel::ReReadSize(TCriteriaField field, TCriteriaInputChecks& checks) {
  checks.CheckSize(field, Size(field), true);
}

void TCheckByCriteriaModel::ReReadDate(TCriteriaField field, TCriteriaInputChecks& checks) {
  TDateField& date = Date(field);
  const uint64_t before = date.Time;
  // Puts the old time back even though the port keeps it on failure.
  if (!checks.CheckDate(field, date, true)) date.Time = before;
}

void TCheckByCriteriaModel::StepSize(TCriteriaField field, bool up, uint64_t units,
                                     TCriteriaInputChecks& checks) {
  ReReadSize(field, checks);
  TSizeField& size = Size(field);
  // An invalid unit falls back to unit 0.
  const int unit = IsValidSizeUnit(size.Unit) ? size.Unit : 0;
  // A unit count above the unit's largest number jumps straight to the top byte count, so
  // UnitToBytes never gets a count too large for it.
  const uint64_t step = units > MaxNumberForUnit(unit) ? kMaxByteCount : UnitToBytes(units, unit);
  size.Bytes = SteppedBytes(size.Bytes, step, up);
  // The text is rewritten from the new byte count, which replaces whatever was typed.
  size.Text = std::to_string(BytesToUnit(size.Bytes, unit));
}

std::string TCheckByCriteriaModel::SizeText(const TSizeField& field) const {
  // A unit that UnitNames does not cover, for example with a short language list, gives the number
  // followed by a lone space.
  const bool known = field.Unit >= 0 && static_cast<size_t>(field.Unit) < UnitNames.size();
  return field.Text + " " + (known ? UnitNames[static_cast<size_t>(field.Unit)] : std::string());
}

}  // namespace tw
