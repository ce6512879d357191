#pragma once
// The state of the common options page's check boxes and of the settings store's presence,
// kept private: every change goes through a setter that announces it (fcCommon for marks,
// fcState for enablings), so no caller has to remember a notice. What follows from a click
// (the status line, the store's sub-options, file-type registration) is in common_options.h.
#include <array>

#include "ui/controls.h"
#include "ui/form_changes.h"
#include "ui/option_table.h"

namespace tw {

class TCommonOptions {
 public:
  // notifier must outlive this.
  explicit TCommonOptions(TFormNotifier& notifier) : notifier_(notifier) {}
  TCommonOptions(const TCommonOptions&) = delete;
  TCommonOptions& operator=(const TCommonOptions&) = delete;

  bool Checked(TCommonBox box) const { return Box(box).Checked; }
  bool Enabled(TCommonBox box) const { return Box(box).Enabled; }
  void SetChecked(TCommonBox box, bool checked);
  void SetEnabled(TCommonBox box, bool enabled);

  // The defaults of the rows, before a store is read; CBRegFiletypes is checked where the
  // user may register file types.
  void SetDefaults(bool mayRegisterFiletypes);
  // After a state change: each box usable in the states its row names.
  void ApplyState(bool busy);
  // When idle: each box that depends on another is usable while that one is checked.
  void ApplyDependencies();

  // Whether the program's key exists in the store (the delete button follows it).
  bool SettingsExist() const { return settingsExist_; }
  void SetSettingsExist(bool exist);

 private:
  const TCheckBox& Box(TCommonBox box) const { return boxes_[static_cast<size_t>(box)]; }
  TCheckBox& Box(TCommonBox box) { return boxes_[static_cast<size_t>(box)]; }

  TFormNotifier& notifier_;
  std::array<TCheckBox, kCommonBoxCount> boxes_{};
  bool settingsExist_ = false;
};

}  // namespace tw
