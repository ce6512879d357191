#pragma once
// The state of the result page's controls, kept private: every change goes through a
// setter that announces it (fcState for enablings and the list's flags, fcResultPage for
// the group-by buttons and the criteria of the list), so no caller has to remember a
// notice. Which control can be used in which window state is one table, in the source.
// What the controls do when used (sorting, checking, the file actions) is TResultPage's.
#include <array>
#include <cstddef>
#include <cstdint>

#include "ui/form_changes.h"
#include "ui/form_state.h"

namespace tw {

// The result page's controls that can be enabled, by their window names. The group-by
// radio buttons come in the order of the group keys they show (rkName .. rkDupeSet).
enum class TResultControl : uint8_t {
  ListView1,
  lblGroupBy,
  RBFilename,
  RBPath,
  RBSize,
  RBDate,
  RBCRC32,
  RBDupeSets,
  TabControlCheck,
  ToolBarCheck,
  ButtonCheckAll,
  ButtonCheckSelected,
  ButtonCheckFirst,
  ButtonCheckLast,
  ButtonCheckByCriteria,
  ToolBarAction,
  ButtonMove,
  ButtonRecycle,
  ButtonDelete,
  ButtonReplace,
  popImport,
};
inline constexpr size_t kResultControlCount = static_cast<size_t>(TResultControl::popImport) + 1;

// The group-by radio button that shows a group key (rkName .. rkDupeSet, without the
// direction bit).
constexpr TResultControl GroupRadioOf(uint8_t groupKey) {
  return static_cast<TResultControl>(static_cast<uint8_t>(TResultControl::RBFilename) + groupKey);
}

class TResultPageControls {
 public:
  // notifier must outlive this.
  explicit TResultPageControls(TFormNotifier& notifier) : notifier_(notifier) { enabled_.fill(true); }
  TResultPageControls(const TResultPageControls&) = delete;
  TResultPageControls& operator=(const TResultPageControls&) = delete;

  bool Enabled(TResultControl control) const { return enabled_[Index(control)]; }
  void SetEnabled(TResultControl control, bool enabled);

  // Whether control is the checked group-by radio button; false for any other control.
  bool Checked(TResultControl control) const;
  // Checks the radio button that shows key (GroupRadioKey's part of a sort key), the others
  // cleared; none is checked for a key no button shows.
  void CheckGroupRadio(uint8_t key);

  // ListView1 takes dropped files; it shows its hint while it has no rows.
  bool AcceptsDrops() const { return acceptsDrops_; }
  bool ShowEmptyHint() const { return showEmptyHint_; }
  // Whether the list's pop-up menu opens at all.
  bool PopupMenuEnabled() const { return popupMenuEnabled_; }

  // ScanCriteria of the current result list: built when a scan starts or read from a
  // loaded list, kept until the next. The CRC32 radio button follows its fingerprint bit.
  uint8_t ScanCriteria() const { return scanCriteria_; }
  void SetScanCriteria(uint8_t criteria);

  // Every control and flag as the table has it for state; hasRows: the result list has
  // entries.
  void ApplyState(TFormState state, bool hasRows);

 private:
  static size_t Index(TResultControl control) { return static_cast<size_t>(control); }

  TFormNotifier& notifier_;
  std::array<bool, kResultControlCount> enabled_{};
  // The group key of the checked radio button; a new window groups by duplicate sets.
  uint8_t groupRadio_ = static_cast<uint8_t>(TResultControl::RBDupeSets) - static_cast<uint8_t>(TResultControl::RBFilename);
  bool acceptsDrops_ = true;
  bool showEmptyHint_ = true;
  bool popupMenuEnabled_ = false;
  uint8_t scanCriteria_ = 0;
};

}  // namespace tw
