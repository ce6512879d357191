/*
 * Declares the date dialog. It holds a reference to the date criterion record and a TFrmAdvDate
 * model built from it. OK calls the model's OkClick with the record; after a refusal the focus
 * goes to the model's FocusedControl.
 */
#pragma once
// The advanced date comparison dialog on screen; TFrmAdvDate holds its rules.
#include "engine/criteria.h"
#include "ui/frm_adv_date.h"
#include "qt/adv_dialog_base.h"

namespace tw {

class TAdvDateDialog : public TAdvDialogBase {
  Q_OBJECT
 public:
  TAdvDateDialog(TDateCriterion& record, QWidget* parent = nullptr);
  TFrmAdvDate& Model() { return model_; }

 protected:
  bool Confirm() override { return model_.OkClick(record_); }
  std::string FocusTarget() const override { return model_.FocusedControl; }
  void Refresh() override;

 private:
  TDateCriterion& record_;
  TFrmAdvDate model_;
  QRadioButton *rbComplete_, *rbPartly_;
  QCheckBox *cbMayDiffer_, *cbTime_, *cbDay_, *cbMonth_, *cbYear_;
  QLabel* lblMayDiffer2_;
};

}  // namespace tw
