#pragma once
// The advanced file-name comparison dialog without widgets: loaded from the stored name
// criterion, it holds every control's state and enabling, checks its fields, and on OK
// writes the record back; Cancel leaves the record alone.
#include <string>
#include <string_view>

#include "engine/criteria.h"
#include "ui/adv_dialog_fields.h"
#include "ui/controls.h"
#include "ui/input_checks.h"

namespace tw {

class TFrmAdvFilename {
 public:
  static constexpr int kMinChars = 1;
  static constexpr int kMaxChars = 260;

  // The dialog's defaults, then what the record's mode uses.
  explicit TFrmAdvFilename(const TNameCriterion& record);

  TRadioButton RBComplete, RBNToN, RBFirstLast, RBOcc;
  TIntEdit ECharsN1, ECharsN2;
  TButton SBCharsN1, SBCharsN2;
  TLabel lblNToN;
  TComboBox CBFirstLast;  // first, last
  TIntEdit EFirstLast;
  TButton SBFirstLast;
  TLabel lblFirstLast;
  TComboBox CBOccBeforeAfter;  // before, after
  TLabel lblOcc1;
  TComboBox CBOccFirstLast;  // first, last occurrence
  TLabel lblOcc2;
  TEdit EOcc;
  TCheckBox CBIgnoreCase;
  // The control the last refused check pointed at; the view moves the focus there.
  std::string FocusedControl;

  // A radio button clicked, or chosen from code: its controls follow.
  void RBClick(TRadioButton& button);
  void CBIgnoreCaseClick(bool checked);
  // The occurrence field takes one printable ASCII character (the record keeps one byte);
  // with ignore case on, a letter is lowered. Anything else leaves the field as it was.
  void EOccChange(std::string_view text);

  // A character field: left, stepped by a key (checked silently first) or by its spin button.
  void FieldExit(TIntEdit& field);
  void FieldKey(TIntEdit& field, TStepKey key);
  void FieldSpin(TIntEdit& field, bool up);

  // OK: checks the chosen choice's fields with messages; false keeps the dialog open and
  // leaves record alone. True when the record was written.
  bool OkClick(TNameCriterion& record);

 private:
  void UpdateEnabling();
  TShowField ShowField();
  bool CheckChosenFields();

  TFieldNames names_;
};

}  // namespace tw
