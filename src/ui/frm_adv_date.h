#pragma once
// The advanced date comparison dialog without widgets: the complete date, exactly or within
// a number of days, or only some of its parts; loaded from and written to the stored date
// criterion.
#include <string>

#include "engine/criteria.h"
#include "ui/adv_dialog_fields.h"
#include "ui/controls.h"
#include "ui/input_checks.h"

namespace tw {

class TFrmAdvDate {
 public:
  static constexpr int32_t kMinDays = 1;
  static constexpr int32_t kMaxDays = 10675199;

  explicit TFrmAdvDate(const TDateCriterion& record);

  TRadioButton RBComplete, RBPartly;
  TCheckBox CBMayDiffer;
  TIntEdit EMayDiffer;
  TButton SBMayDiffer;
  TLabel lblMayDiffer2;
  TCheckBox CBTime, CBDay, CBMonth, CBYear;
  std::string FocusedControl;

  void RBClick(TRadioButton& button);
  void FieldExit();
  void FieldKey(TStepKey key);
  void FieldSpin(bool up);

  // With only some parts chosen, none checked is refused and all four become the complete
  // date without tolerance. The day field is checked whenever the complete date is chosen.
  bool OkClick(TDateCriterion& record);

 private:
  void UpdateEnabling();
};

}  // namespace tw
