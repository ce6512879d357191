#pragma once
// The advanced size comparison dialog without widgets: exact sizes or a tolerance of at
// least one unit, loaded from and written to the stored size criterion.
#include <string>

#include "engine/criteria.h"
#include "ui/adv_dialog_fields.h"
#include "ui/controls.h"
#include "ui/input_checks.h"

namespace tw {

class TFrmAdvSize {
 public:
  static constexpr int64_t kMinUnits = 1;
  static constexpr uint64_t kDefaultTolerance = 4096;

  explicit TFrmAdvSize(const TSizeCriterion& record);

  TRadioButton RBExactly, RBTolerant;
  TSizeEdit ETolerance;
  TButton SBTolerance;
  TComboBox CBToleranceUnit;
  std::string FocusedControl;

  void RBClick(TRadioButton& button);
  // Leaving the field, changing its unit, a key step (checked silently first), the spin button.
  void FieldExit();
  void UnitChange(int index);
  void FieldKey(TStepKey key);
  void FieldSpin(bool up);

  bool OkClick(TSizeCriterion& record);

 private:
  void UpdateEnabling();
};

}  // namespace tw
