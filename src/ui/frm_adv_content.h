#pragma once
// The advanced content comparison dialog without widgets: the complete file, a byte range
// (from the start or the end), or the first or last bytes, and the comparison methods;
// loaded from and written to the stored content criterion.
#include <string>

#include "engine/criteria.h"
#include "ui/adv_dialog_fields.h"
#include "ui/controls.h"
#include "ui/input_checks.h"

namespace tw {

class TFrmAdvContent {
 public:
  static constexpr uint64_t kDefaultN1 = 0;
  static constexpr uint64_t kDefaultN2 = 3072;
  static constexpr uint64_t kDefaultCount = 4096;

  explicit TFrmAdvContent(const TContentCriterion& record);

  TRadioButton RBComplete, RBNToN, RBFirstLast;
  TSizeEdit EBytesN1, EBytesN2;
  TButton SBBytesN1, SBBytesN2;
  TLabel lblNToN;
  TComboBox CBNToNUnit;
  TCheckBox CBNToNFromEnd;
  TComboBox CBFirstLast;  // first, last
  TSizeEdit EFirstLast;
  TButton SBFirstLast;
  TComboBox CBFirstLastUnit;
  TCheckBox CBFingerprint, CBBpB;
  std::string FocusedControl;

  void RBClick(TRadioButton& button);
  // field is EBytesN1, EBytesN2 or EFirstLast; each goes with its own unit box.
  void FieldExit(TSizeEdit& field);
  void FieldKey(TSizeEdit& field, TStepKey key);
  void FieldSpin(TSizeEdit& field, bool up);
  // unit is CBNToNUnit (both positions follow it) or CBFirstLastUnit.
  void UnitChange(TComboBox& unit, int index);

  bool OkClick(TContentCriterion& record);

 private:
  void UpdateEnabling();
  TComboBox& UnitOf(const TSizeEdit& field);
  TShowField ShowField();

  TFieldNames names_;
};

}  // namespace tw
