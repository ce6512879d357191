/*
 * Declares the content dialog. It holds a reference to the criterion record and its own
 * TFrmAdvContent model built from it. OK calls the model's OkClick with the record, and after a
 * refusal the focus goes to the model's FocusedControl.
 */
#pragma once
// The advanced content comparison dialog on screen; TFrmAdvContent holds its rules.
#include "engine/criteria.h"
#include "ui/frm_adv_content.h"
#include "qt/adv_dialog_base.h"

namespace tw {

class TAdvContentDialog : public TAdvDialogBase {
  Q_OBJECT
 public:
  TAdvContentDialog(TContentCriterion& record, QWidget* parent = nullptr);
  TFrmAdvContent& Model() { return model_; }

 protected:
  bool Confirm() override { return model_.OkClick(record_); }
  std::string FocusTarget() const override { return model_.FocusedControl; }
  void Refresh() override;

 private:
  TContentCriterion& record_;
  TFrmAdvContent model_;
  QRadioButton *rbComplete_, *rbNToN_, *rbFirstLast_;
  QLabel* lblNToN_;
  QComboBox *cbNToNUnit_, *cbFirstLast_, *cbFirstLastUnit_;
  QCheckBox *cbNToNFromEnd_, *cbFingerprint_, *cbBpB_;
};

}  // namespace tw
