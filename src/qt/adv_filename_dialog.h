#pragma once
// The advanced file-name comparison dialog on screen; TFrmAdvFilename holds its rules.
#include "engine/criteria.h"
#include "ui/frm_adv_filename.h"
#include "qt/adv_dialog_base.h"

namespace tw {

class TAdvFilenameDialog : public TAdvDialogBase {
  Q_OBJECT
 public:
  // OK writes record (through the model); Cancel leaves it.
  TAdvFilenameDialog(TNameCriterion& record, QWidget* parent = nullptr);
  TFrmAdvFilename& Model() { return model_; }

 protected:
  bool Confirm() override { return model_.OkClick(record_); }
  std::string FocusTarget() const override { return model_.FocusedControl; }
  void Refresh() override;

 private:
  TNameCriterion& record_;
  TFrmAdvFilename model_;
  QRadioButton *rbComplete_, *rbNToN_, *rbFirstLast_, *rbOcc_;
  QLabel *lblNToN_, *lblFirstLast_, *lblOcc1_, *lblOcc2_;
  QComboBox *cbFirstLast_, *cbOccBeforeAfter_, *cbOccFirstLast_;
  QLineEdit* eOcc_;
  QCheckBox* cbIgnoreCase_;
};

}  // namespace tw
