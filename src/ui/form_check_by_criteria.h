#pragma once
// The window's side of checking by criteria: the dialog's model, made at its first use from
// the stored recent masks and kept while the program runs so that its fields keep their
// values, and the check it runs after OK.
#include <functional>
#include <optional>
#include <string_view>

#include "results/check_criteria.h"
#include "ui/check_by_criteria_model.h"

namespace tw {

class TForm1;

// The shared input checks for the dialog's fields. Before a message about a field, ShowField
// (when set) brings it into view, focused with its text selected.
class TFormCriteriaChecks : public TCriteriaInputChecks {
 public:
  std::function<void(TCriteriaField)> ShowField;

  bool CheckMask(TCriteriaField field, std::string_view text, bool silent) override;
  bool CheckSize(TCriteriaField field, TSizeField& value, bool silent) override;
  bool CheckDate(TCriteriaField field, TDateField& value, bool silent) override;
  bool AskSwapRange(TCriteriaField lowerField, std::string_view lowerText, std::string_view upperText) override;

 private:
  void Show(TCriteriaField field) const;
};

class TFormCheckByCriteria {
 public:
  // The stored item lists of both mask boxes go to the model, and the window will write them
  // back when it closes.
  explicit TFormCheckByCriteria(TForm1& form);

  TCheckByCriteriaModel& Model() { return model_; }

  // Before the dialog shows: check or uncheck as the check tab says; the selected-only box
  // follows the rows selected in the view.
  void Prepare(bool checkTab);
  // The OK button's checks; the field that failed (the dialog stays open) or none.
  std::optional<TCriteriaField> Validate(TCriteriaInputChecks& checks) { return model_.Validate(checks); }
  // After a validated OK: checks or unchecks the matching entries and keeps the masks used
  // at the top of their lists. False when a mask no longer compiles (nothing changed).
  bool Apply();
  // After OK and after Cancel alike: the status line shows the checked count again.
  void Finish();

 private:
  void StoreRecent();

  TForm1& form_;
  TCheckByCriteriaModel model_;
};

}  // namespace tw
