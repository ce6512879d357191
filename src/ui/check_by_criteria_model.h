#pragma once
// The model behind the dialog that collects the conditions of checking by criteria: the
// texts of its fields, the lists of recent masks, and the reading of them into a
// TCheckCriteria once its input checks have passed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/check_criteria.h"

namespace tw {

// The item list of an editable mask box: most recent first, at most kMaxItems, items told
// apart without regard to letter case.
class TRecentMasks {
 public:
  static constexpr size_t kMaxItems = 10;

  const std::vector<std::string>& Items() const { return items_; }
  // One item per line, as the settings store keeps it; empty lines are skipped and only the
  // first kMaxItems are kept.
  void SetText(std::string_view text);
  std::string Text() const;
  int IndexOf(std::string_view text) const;
  // A known text moves its item to the front; a new one is put there, pushing the oldest
  // item out of a full list.
  void MoveToTop(std::string_view text);

 private:
  std::vector<std::string> items_;
};

// The dialog's fields that a check can fail on (and that the window then focuses).
enum class TCriteriaField : uint8_t { NameMask, PathMask, Size1, Size2, Date1, Date2 };

// A size bound: the text shows Bytes in the unit (0 B .. 6 EB).
struct TSizeField {
  std::string Text;
  int Unit = 1;
  uint64_t Bytes = 0;
};

// A date bound: the text as typed and the local FILETIME it was last read as.
struct TDateField {
  std::string Text;
  uint64_t Time = 0;
};

// The shared input checks, reached through this port so that the model knows nothing of
// message boxes and focus (and its tests can script them). Each check shows its field and
// its message itself unless silent.
class TCriteriaInputChecks {
 public:
  virtual ~TCriteriaInputChecks() = default;
  // Empty texts fail without a message.
  virtual bool CheckMask(TCriteriaField field, std::string_view text, bool silent) = 0;
  // Reads the text as a number in the field's unit (lower limit 0) into Bytes, possibly
  // after offering the unit's largest number for a larger one.
  virtual bool CheckSize(TCriteriaField field, TSizeField& value, bool silent) = 0;
  // Reads the text as a date into Time; on failure Time stays as it was.
  virtual bool CheckDate(TCriteriaField field, TDateField& value, bool silent) = 0;
  // The question whether to swap bounds in the wrong order; true for OK.
  virtual bool AskSwapRange(TCriteriaField lowerField, std::string_view lowerText,
                            std::string_view upperText) = 0;
};

class TCheckByCriteriaModel {
 public:
  // Defaults: name mask "*.bak", path mask "/mnt/*", sizes 4 KB to 10 KB, dates from
  // yesterday at this time to now.
  TCheckByCriteriaModel();
  explicit TCheckByCriteriaModel(uint64_t nowLocal);

  // The stored item lists of the two mask boxes; each box then shows its first item.
  void LoadRecent(std::string_view nameMasks, std::string_view pathMasks);

  // Before the dialog shows: check or uncheck as the check tab says, and the selected-only
  // box enabled for one selected row and ticked for more.
  void Prepare(bool checkTab, int selectedRows);

  // A criterion box ticked or cleared (its fields follow it).
  void SetCriterion(uint8_t bit, bool on);
  bool HasCriterion(uint8_t bit) const { return (Criteria & bit) != 0; }
  bool OkEnabled() const { return (Criteria & (ccNameMask | ccPathMask | ccDateRange | ccSizeRange)) != 0; }

  // The OK button's checks in their order; the first field that fails, or none. Bounds in
  // the wrong order are swapped when the user agrees (units of sizes included).
  std::optional<TCriteriaField> Validate(TCriteriaInputChecks& checks);
  // After a successful Validate: the record for CheckByCriteria; the mask texts go to the
  // top of their lists. False when a ticked mask does not compile.
  bool Accept(TCheckCriteria& out);

  // Field behaviour. A changed unit keeps the number, so the byte count changes; leaving a
  // field re-reads it without messages (a date that does not read keeps its old value).
  void SetSizeUnit(TCriteriaField field, int unit, TCriteriaInputChecks& checks);
  void ReReadSize(TCriteriaField field, TCriteriaInputChecks& checks);
  void ReReadDate(TCriteriaField field, TCriteriaInputChecks& checks);
  // Up and Down keys step by 1 unit, Page Up and Page Down and the spin buttons by 10; the
  // text is re-read first. Stops at the largest byte count and at 0.
  void StepSize(TCriteriaField field, bool up, uint64_t units, TCriteriaInputChecks& checks);

  TSizeField& Size(TCriteriaField field) { return field == TCriteriaField::Size2 ? Size2 : Size1; }
  TDateField& Date(TCriteriaField field) { return field == TCriteriaField::Date2 ? Date2 : Date1; }
  // "4 KB": a size bound's text and its unit's name, as the swap question shows it.
  std::string SizeText(const TSizeField& field) const;

  bool Check = true;                // check the matching files; false: uncheck them
  bool SelectedOnlyEnabled = false;
  bool SelectedOnly = false;        // the box's tick; counts only while it is enabled
  uint8_t Criteria = 0;             // ticked criterion boxes
  std::string NameMaskText;
  std::string PathMaskText;
  TRecentMasks NameMasks;
  TRecentMasks PathMasks;
  TSizeField Size1;
  TSizeField Size2;
  TDateField Date1;
  TDateField Date2;
  // The unit lists' texts; a language file may replace them.
  std::vector<std::string> UnitNames{"B", "KB", "MB", "GB", "TB", "PB", "EB"};
};

}  // namespace tw
