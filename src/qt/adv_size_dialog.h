#pragma once
// The advanced size comparison dialog on screen; TFrmAdvSize holds its rules.
#include "engine/criteria.h"
#include "ui/frm_adv_size.h"
#include "qt/adv_dialog_base.h"

namespace tw {

class TAdvSizeDialog : public TAdvDialogBase {
  Q_OBJECT
 public:
  TAdvSizeDialog(TSizeCriterion& record, QWidget* parent = nullptr);
  TFrmAdvSize& Model() { return model_; }

 protected:
  bool Confirm() override { return model_.OkClick(record_); }
  std::string FocusTarget() const override { return model_.FocusedControl; }
  void Refresh() override;

 private:
  TSizeCriterion& record_;
  TFrmAdvSize model_;
  QRadioButton *rbExactly_, *rbTolerant_;
  QComboBox* cbToleranceUnit_;
};

}  // namespace tw
