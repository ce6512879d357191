#pragma once
// The dialog that checks or unchecks every listed file meeting a set of conditions. It shows
// and edits TCheckByCriteriaModel (ui/check_by_criteria_model.h) through the window's
// TFormCheckByCriteria; the checks and the check itself live there.
#include <QDialog>
#include <array>

#include "results/check_criteria.h"
#include "ui/check_by_criteria_model.h"
#include "ui/form_check_by_criteria.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tw {

class TFrmCheckByCriteria : public QDialog {
  Q_OBJECT
 public:
  // The help topic F1 opens while the dialog has the focus.
  static constexpr int kHelpContext = 221;

  TFrmCheckByCriteria(TFormCheckByCriteria& session, QWidget* parent);

  // Shows what the model holds (before every use; the model keeps the values in between).
  void Load();
  // The field widget that a check names.
  QWidget* FieldWidget(TCriteriaField field) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct TSizeWidgets {
    QLineEdit* Edit = nullptr;
    QComboBox* Unit = nullptr;
    QToolButton* Up = nullptr;
    QToolButton* Down = nullptr;
  };

  void Build();
  QWidget* MakeSizeRow(TCriteriaField field, const char* edit, const char* unit, const char* spin);
  void CriterionClicked(uint8_t bit, bool on);
  void RefreshEnabling();
  void ShowSize(TCriteriaField field);
  void ShowDate(TCriteriaField field);
  // The typed texts into the model.
  void TakeTexts();
  void SizeLeft(TCriteriaField field);
  void DateLeft(TCriteriaField field);
  void StepSize(TCriteriaField field, bool up, uint64_t units);
  void UnitChanged(TCriteriaField field, int unit);
  void PointAt(TCriteriaField field);
  void OkClicked();
  const TSizeWidgets& Size(TCriteriaField field) const {
    return field == TCriteriaField::Size2 ? size2_ : size1_;
  }
  QLineEdit* DateEdit(TCriteriaField field) const { return field == TCriteriaField::Date2 ? date2_ : date1_; }

  TFormCheckByCriteria& session_;
  TCheckByCriteriaModel& model_;
  TFormCriteriaChecks checks_;
  QRadioButton* rbCheck_ = nullptr;
  QRadioButton* rbUncheck_ = nullptr;
  QCheckBox* cbSelectedOnly_ = nullptr;
  QCheckBox* cbFilename_ = nullptr;
  QCheckBox* cbPath_ = nullptr;
  QCheckBox* cbDate_ = nullptr;
  QCheckBox* cbSize_ = nullptr;
  QComboBox* maskFilename_ = nullptr;
  QComboBox* maskPath_ = nullptr;
  QLineEdit* date1_ = nullptr;
  QLineEdit* date2_ = nullptr;
  QLabel* lblDateTo_ = nullptr;
  QLabel* lblSizeTo_ = nullptr;
  TSizeWidgets size1_;
  TSizeWidgets size2_;
  QPushButton* ok_ = nullptr;
};

}  // namespace tw
